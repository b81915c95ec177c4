// The player's preload step: the root clip on the stage through the display
// list, then the movies loaders bring in, through the load service.
#include "core/frame/preload.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/load_service.hpp"

namespace pennon_core {
namespace {

// Lets the free preload function work on the player. Each answer is copied out of its own update
// into a local, whose starting value is the answer when the display list or load service is
// missing.
class PlayerPreload final : public PreloadServices {
public:
    explicit PlayerPreload(Player& p) : p_(p) {}
    bool has_root_clip() override {
        bool has = false;
        with_display([&](DisplayListService& d, UpdateContext& ctx) { has = d.has_root_clip(ctx); });
        return has;
    }
    RootBytes root_bytes() override {
        RootBytes b;
        with_display([&](DisplayListService& d, UpdateContext& ctx) { d.root_bytes(ctx, b); });
        return b;
    }
    // Starts from true, so without a display list the root counts as finished and doesn't hold up
    // the preload.
    bool preload_root(ExecutionLimit& limit) override {
        bool done = true;
        with_display([&](DisplayListService& d, UpdateContext& ctx) { done = d.preload_root(ctx, limit); });
        return done;
    }
    bool root_has_loader_info() override {
        bool has = false;
        p_.mutate_with_update_context([&](UpdateContext& ctx) { has = ctx.avm2.has_root_loader_info(ctx); });
        return has;
    }
    void dispatch_progress(std::uint32_t bytes_loaded, std::uint32_t bytes_total) override {
        p_.mutate_with_update_context(
            [&](UpdateContext& ctx) { ctx.avm2.dispatch_root_progress(ctx, bytes_loaded, bytes_total); });
    }
    // Without a load service the count is 0, which leaves no loader to step through.
    std::size_t loader_count() override {
        std::size_t n = 0;
        if (auto* loads = p_.load_service())
            p_.mutate_with_update_context([&](UpdateContext& ctx) { n = loads->list_loaders(ctx); });
        return n;
    }
    // Empty without a load service. Otherwise it passes on the service's answer, which may itself
    // be empty, a bool or a PreloadError.
    std::optional<std::expected<bool, PreloadError>> preload_loader(std::size_t index, ExecutionLimit& limit) override {
        std::optional<std::expected<bool, PreloadError>> result;
        if (auto* loads = p_.load_service())
            p_.mutate_with_update_context(
                [&](UpdateContext& ctx) { result = loads->preload_loader(ctx, index, limit); });
        return result;
    }
    void run_actions() override { p_.run_actions(); }

private:
    // The update is opened only for a display list that exists; otherwise f is not called and the
    // caller's local keeps its starting value.
    template <class F>
    void with_display(F&& f) {
        if (auto* display = p_.display_list())
            p_.mutate_with_update_context([&](UpdateContext& ctx) { f(*display, ctx); });
    }
    Player& p_;
};

}  // namespace

// The caller's limit is passed by reference through the root and loader steps, so they all draw on
// the same one. The qualified call avoids finding this member again.
bool Player::preload(ExecutionLimit& limit) {
    PlayerPreload services(*this);
    return pennon_core::preload(services, limit);
}

}  // namespace pennon_core
