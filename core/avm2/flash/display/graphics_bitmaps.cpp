/*
 * Makes a bitmap fill in two steps: pending_bitmap_fill collects the texture, size and flags while
 * the machine is at hand, and place_bitmap_fill later registers the bitmap with one drawing and
 * builds the style. The id in that style belongs to that drawing alone.
 */
#include "core/avm2/flash/display/graphics_bitmaps.hpp"

#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"

namespace pennon_avm2_flash {

std::optional<PendingBitmapFill> pending_bitmap_fill(pennon_core::avm2::Context& cx,
                                                     pennon_core::avm2::Object bitmap_data,
                                                     std::optional<pennon_render::Matrix> matrix, bool repeat,
                                                     bool smooth) {
    const auto store = bitmap_data_of(pennon_core::avm2::Value::object(bitmap_data));
    // A wrong object and a disposed bitmap give the same empty result, and the renderer isn't
    // asked for a texture in either case.
    if (!store || (*store)->disposed()) return std::nullopt;
    auto handle = (*store)->bitmap_handle(bitmap_renderer(cx));
    if (!handle) return std::nullopt;
    return PendingBitmapFill{
        {std::move(handle), (*store)->width(), (*store)->height(), store->weak()}, matrix, repeat, smooth};
}

std::optional<swf::types::FillStyle> place_bitmap_fill(pennon_display::Drawing& drawing,
                                                       const PendingBitmapFill& fill) {
    const auto id = drawing.add_bitmap(fill.bitmap);
    if (!id) return std::nullopt;
    return bitmap_fill(BitmapFillArgs{*id, fill.matrix, fill.repeat, fill.smooth});
}

}  // namespace pennon_avm2_flash
