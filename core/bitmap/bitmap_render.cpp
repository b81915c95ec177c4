/*
 * Queues a draw of a whole bitmap and books it for later memory release. The texture is fetched
 * and brought up to date first, then the bitmap is stamped with the render frame and listed with
 * the trackers, and last the draw command is added.
 */
#include "core/bitmap/bitmap_render.hpp"

namespace pennon_bitmap {

void render_bitmap_data(const BitmapData& bd, BitmapRenderTarget& target, const pennon_render::Transform& transform,
                        bool smoothing, pennon_render::PixelSnapping snapping) {
    BitmapRawData& raw = bd.raw();
    const std::uint32_t frame = target.tracking.render_frame;
    if (target.renderer.memory_saving().first) raw.memory_saving_read_back(target.renderer, frame);
    if (raw.disposed()) return;
    // Pixels shown before are always decoded again, whatever the ceiling says.
    const bool quiet = !target.offscreen && !raw.decoded_once();
    auto handle = raw.texture_handle(target.renderer, quiet);
    if (!handle) return;
    raw.update_dirty_texture(target.renderer);
    raw.set_last_used_frame(frame);
    // track() appends without looking for duplicates, so these two flag tests keep repeated draws
    // from listing the bitmap again.
    if (raw.source() && !raw.tracked()) target.tracking.source_pixels.track(bd);
    if (!raw.in_idle_list()) target.tracking.idle_textures.track(bd);
    target.commands.render_bitmap(*handle, transform, smoothing, snapping,
                                  PixelRegion{0, 0, raw.width(), raw.height()});
}

}  // namespace pennon_bitmap
