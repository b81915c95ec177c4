#include "core/render_display/render_upkeep.hpp"

#include <limits>

#include "base/log.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_render_display {

namespace {
constexpr const char* kTarget = "pennon_core::player";
constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

void RenderUpkeep::drop_parked(pennon_core::UpdateContext& ctx) {
    for (auto& slot : parked_) {
        // Only the last holder hands the texture back for reuse.
        if (slot.use_count() == 1 && slot->texture) ctx.renderer.retire_cache_texture(slot->texture);
    }
    parked_.clear();
}

void RenderUpkeep::after_draw(pennon_core::UpdateContext& ctx, std::uint32_t render_number) {
    if (!parked_.empty() && render_number != parked_at_) drop_parked(ctx);
    removed_mark_ = 0;
    if (auto stage = pennon_display::stage_record(ctx)) {
        // Objects leaving the list are listed from the first picture on.
        if (!stage->track_removed) stage.write(ctx.mc).track_removed = true;
        if (!stage->removed_objects.empty()) {
            const std::size_t before = parked_.size();
            auto& removed = stage.write(ctx.mc).removed_objects;
            const auto released = pennon_display::release_removed_caches(
                removed, std::numeric_limits<std::size_t>::max(), render_number, parked_);
            if (parked_.size() != before) parked_at_ = render_number;
            if (released.textures != 0)
                PENNON_TRACE(kTarget, "Bitmap caches of {} objects that left the display list let go of: {} MB",
                             released.textures, static_cast<double>(released.bytes) / kMiB);
        }
    }
    // Short of memory: cache textures not drawn in the last 60 renders go.
    if (ctx.renderer.is_short_of_memory()) {
        const auto bytes = caches_.release_idle_caches(render_number >= 60 ? render_number - 60 : 0);
        if (bytes != 0)
            PENNON_DEBUG(kTarget, "Short of memory: bitmap caches not drawn lately let go of: {} MB",
                         static_cast<double>(bytes) / kMiB);
    }
    tracking_.source_pixels.look(ctx.renderer, render_number, pennon_platform::now());
    tracking_.idle_textures.release(ctx.renderer, render_number);
}

std::uint32_t RenderUpkeep::periodic_release() {
    // Nothing is spared: no texture is held through a room join here.
    const auto released = caches_.release_left_caches(last_sweep_, {}, {});
    last_sweep_ = tracking_.render_frame;
    return released.textures;
}

void RenderUpkeep::frame_started(pennon_core::UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before) {
    auto stage = pennon_display::stage_record(ctx);
    if (!stage) return;
    bool released_now = false;
    if (drawn_since_frame || removed_mark_ == 0) {
        removed_mark_ = stage->removed_objects.size();
        if (drawn_since_frame) return;
    } else {
        const std::size_t before = parked_.size();
        auto& removed = stage.write(ctx.mc).removed_objects;
        pennon_display::release_removed_caches(removed, removed_mark_, std::nullopt, parked_);
        removed_mark_ = removed.size();
        released_now = parked_.size() != before;
        // They stay through the next picture at least.
        if (released_now) parked_at_ = tracking_.render_frame + 1;
    }
    // Two frames without a picture between them: nothing will draw the
    // parked textures again.
    if (!parked_.empty() && (released_now || no_picture_before)) {
        ctx.renderer.finish_frame_in_flight();
        drop_parked(ctx);
    }
}

}  // namespace pennon_render_display
