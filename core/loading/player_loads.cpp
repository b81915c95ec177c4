/*
 * Connects the player's frame to its load manager. The manager lives in the player's arena and
 * hangs from the root, and the service made here looks it up on each call instead of keeping it.
 * Preloading takes two steps: the loaders are listed first, then asked for by their index in that
 * list. Loads that wait for the end of a frame are completed by the post-frame callbacks.
 */
#include "core/loading/player_loads.hpp"

#include "base/log.hpp"
#include "core/display/ops.hpp"
#include "core/loading/asset_load.hpp"
#include "core/loading/movie_events.hpp"
#include "core/loading/movie_preload.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_loading {
namespace {

// Holds no loader itself, only handles, so a loader that goes away between two calls is simply not
// found.
class ManagerLoads final : public pennon_core::LoadService {
public:
    void movie_clip_on_load(pennon_core::UpdateContext& ctx) override {
        load_manager(ctx).write(ctx.mc).movie_clip_on_load(ctx);
    }
    void run_exit_frame(pennon_core::UpdateContext& ctx) override {
        load_manager(ctx).write(ctx.mc).run_exit_frame(ctx);
    }
    void post_frame_callbacks(pennon_core::UpdateContext& ctx) override {
        for (auto& f : load_manager(ctx).write(ctx.mc).take_finishing()) {
            if (f.image && !f.waited) {
                // An image completes one frame after the frame it was given in.
                f.waited = true;
                load_manager(ctx).write(ctx.mc).finish_after_frame(std::move(f));
                continue;
            }
            // An error is logged and the loop goes on, so one failed completion does not hold back
            // the others.
            if (auto done = movie_loader_complete(ctx, f.handle, f.content, f.status); !done)
                PENNON_ERROR("pennon_core::loader", "Error finishing loading of Loader.loadBytes {} {}: {}",
                             f.image ? "image" : "movie", pennon_display::debug_text(f.content, false),
                             done.error().display());
        }
    }
    std::size_t list_loaders(pennon_core::UpdateContext& ctx) override {
        // A snapshot: loaders registered while the preloading runs are not reached until the next
        // listing, and the indexes stay valid meanwhile.
        listed_ = load_manager(ctx)->handles();
        return listed_.size();
    }
    std::optional<std::expected<bool, pennon_core::PreloadError>> preload_loader(
        pennon_core::UpdateContext& ctx, std::size_t index, pennon_core::ExecutionLimit& limit) override {
        if (index >= listed_.size()) return std::nullopt;
        const MovieLoader* l = load_manager(ctx)->get(listed_[index]);
        // No value means there was nothing to preload at this index, which differs from false, a
        // step that did not finish. Only loaders in the parsing state are stepped.
        if (!l || l->state != LoaderState::Parsing) return std::nullopt;
        // Completions reached here carry no status.
        auto done = movie_preload_tick(ctx, listed_[index], limit, 0);
        if (!done) return std::unexpected(pennon_core::PreloadError{done.error().display()});
        return *done;
    }

private:
    // Filled by list_loaders; until then preload_loader has no value for any index.
    std::vector<LoaderHandle> listed_;
};

}  // namespace

pennon_gc::Gc<LoadManager> load_manager(pennon_core::UpdateContext& ctx) {
    // Stored in the root at once, so later calls get the same manager and the collector can reach
    // it.
    if (!ctx.root.load_manager) ctx.root.load_manager = ctx.mc.alloc<LoadManager>();
    return ctx.root.load_manager;
}

std::unique_ptr<pennon_core::LoadService> make_load_service() {
    // Imports read while this player's clips preload load through it.
    pennon_timeline::set_asset_movie_load(&load_asset_movie);
    return std::make_unique<ManagerLoads>();
}

}  // namespace pennon_loading
