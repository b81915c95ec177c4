/*
 * Draws a Bitmap object's pixels into the context's command list, using the record's own smoothing
 * and snapping.
 */
#include "core/render_display/bitmap_object_render.hpp"

#include "core/bitmap/bitmap_render.hpp"
#include "core/display/bitmap_object.hpp"

namespace pennon_render_display {

void render_bitmap_object(const pennon_display::DisplayObject& bitmap, RenderContext& ctx) {
    // The object must be a Bitmap: the record is dereferenced without a test.
    const auto& rec = *bitmap.as<pennon_display::BitmapRecord>();
    // Without the library's bookkeeping the draw is not remembered.
    pennon_bitmap::BitmapTracking unkept;
    pennon_bitmap::BitmapRenderTarget target{ctx.renderer, ctx.commands,
                                             ctx.bitmap_tracking ? *ctx.bitmap_tracking : unkept, ctx.is_offscreen};
    pennon_bitmap::render_bitmap_data(rec.bitmap_data, target, ctx.transform_stack.transform(), rec.smoothing,
                                      rec.pixel_snapping);
}

}  // namespace pennon_render_display
