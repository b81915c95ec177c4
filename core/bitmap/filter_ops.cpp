/*
 * Runs a display filter on the renderer from a rectangle of the source into the target, and falls
 * back to a plain clipped copy on the CPU. On the renderer path both textures must be had before
 * the filter is run. The sync handle that comes back is handed to the target together with the
 * region it covers.
 */
#include "core/bitmap/filter_ops.hpp"

#include <algorithm>

#include "base/log.hpp"

namespace pennon_bitmap {

void apply_filter(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                  std::int32_t dest_x, std::int32_t dest_y, const pennon_render::Filter& filter) {
    if (src.width == 0 || src.height == 0) return;
    if (!renderer.is_filter_supported(filter)) {
        PixelRegion from, to;
        if (clip_copy(source->width(), source->height(), target->width(), target->height(), src, dest_x, dest_y, from,
                      to))
            copy_on_cpu(renderer, source, target, from, to, false);
        return;
    }
    // The renderer takes the rectangle unclipped, as unsigned numbers: a
    // negative start or size reaches nothing.
    auto as_u32 = [](std::int32_t v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
    auto from = source->bitmap_handle(renderer);
    if (!from) return;
    target->cancel_gpu_sync();
    auto to = target->bitmap_handle(renderer);
    if (!to) return;
    auto sync = renderer.apply_filter(from, {as_u32(src.x), as_u32(src.y)}, {as_u32(src.width), as_u32(src.height)}, to,
                                      {static_cast<std::uint32_t>(dest_x), static_cast<std::uint32_t>(dest_y)}, filter);
    if (!sync) {
        PENNON_WARN("bitmap", "BitmapData.apply_filter: Renderer not yet implemented");
        return;
    }
    // The mark covers the whole target, since the area the filter wrote isn't worked out here.
    target->set_gpu_dirty(std::move(sync), PixelRegion{0, 0, target->width(), target->height()});
}

}  // namespace pennon_bitmap
