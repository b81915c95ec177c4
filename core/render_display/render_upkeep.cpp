#include "core/render_display/render_upkeep.hpp"

#include <limits>

#include "base/log.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_render_display {

namespace {
constexpr const char* kRenderUpkeepTarget = "pennon_core::player";
constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

void RenderUpkeep::drop_parked(pennon_render::CachePolicy& renderer) {
    // Only the last holder hands the texture back for reuse.
    removed_.drop_parked([&](const pennon_render::BitmapHandle& t) { renderer.retire_cache_texture(t); });
}

void RenderUpkeep::take(const pennon_render::RenderBackend& renderer, std::vector<pennon_display::CacheSlotRef> slots,
                        bool joining, std::uint64_t renders) {
    // After a join, one viewport picture's bytes a call move on to be let go.
    const auto view = renderer.viewport_dimensions();
    const std::uint64_t allowance = std::uint64_t{view.width} * view.height * 4;
    removed_.take(
        std::move(slots), joining,
        [&](const pennon_render::BitmapHandle& t) { return renderer.keeps_cache_texture(t); }, allowance, renders);
}

void RenderUpkeep::before_draw(pennon_render::CachePolicy& renderer, std::uint64_t renders) {
    if (renders > removed_.parked_at()) drop_parked(renderer);
}

void RenderUpkeep::after_draw(pennon_core::UpdateContext& ctx, std::uint32_t render_number, bool joining,
                              std::uint64_t renders) {
    removed_mark_ = 0;
    if (auto stage = pennon_display::stage_record(ctx)) {
        // Objects leaving the list are listed from the first picture on.
        if (!stage->track_removed) stage.write(ctx.mc).track_removed = true;
        if (!stage->removed_objects.empty()) {
            std::vector<pennon_display::CacheSlotRef> slots;
            auto& removed = stage.write(ctx.mc).removed_objects;
            const auto released = pennon_display::release_removed_caches(
                removed, std::numeric_limits<std::size_t>::max(), render_number, slots);
            take(ctx.renderer, std::move(slots), joining, renders);
            if (released.textures != 0)
                PENNON_TRACE(kRenderUpkeepTarget,
                             "Bitmap caches of {} objects that left the display list let go of: {} MB",
                             released.textures, static_cast<double>(released.bytes) / kMiB);
        } else if (removed_.held() != 0 && !joining) {
            // Slots kept through a join move on a viewport at a time even
            // when nothing else leaves the list.
            take(ctx.renderer, {}, joining, renders);
        }
    }
    // Short of GPU memory: cache textures not drawn in the 60 renders before this one go.
    if (ctx.renderer.is_short_of_memory()) {
        const std::uint32_t before = render_number - 1;
        const auto bytes = caches_.release_idle_caches(before >= 60 ? before - 60 : 0);
        if (bytes != 0)
            PENNON_DEBUG(kRenderUpkeepTarget, "Short of GPU memory: let go of {} MB of caches not drawn lately",
                         bytes / (1024 * 1024));
    }
    tracking_.source_pixels.look(ctx.renderer, render_number, pennon_platform::now());
    tracking_.idle_textures.release(ctx.renderer, render_number);
}

std::uint32_t RenderUpkeep::periodic_release(const LibraryCaches::Keep& keep) {
    const auto released = caches_.release_left_caches(last_sweep_, {}, keep);
    last_sweep_ = tracking_.render_frame;
    return released.textures;
}

void RenderUpkeep::frame_started(pennon_core::UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before,
                                 bool joining, std::uint64_t renders) {
    auto stage = pennon_display::stage_record(ctx);
    if (!stage) return;
    bool released_now = false;
    if (drawn_since_frame || removed_mark_ == 0) {
        removed_mark_ = stage->removed_objects.size();
        if (drawn_since_frame) return;
    } else {
        std::vector<pennon_display::CacheSlotRef> slots;
        auto& removed = stage.write(ctx.mc).removed_objects;
        pennon_display::release_removed_caches(removed, removed_mark_, std::nullopt, slots);
        removed_mark_ = removed.size();
        released_now = !slots.empty();
        take(ctx.renderer, std::move(slots), joining, renders);
    }
    // Two frames without a picture between them: nothing will draw the
    // parked textures again.
    if (removed_.parked() != 0 && (released_now || no_picture_before)) {
        ctx.renderer.finish_frame_in_flight();
        drop_parked(ctx.renderer);
    }
}

}  // namespace pennon_render_display
