/*
 * Looks up the bitmap store behind a script object and asks it for a handle from the player's
 * renderer, testing for disposal first and giving none at each step that fails.
 */
#include "core/avm2/flash/filters/map_bitmap.hpp"

#include "core/avm2/flash/display/bitmap_data.hpp"

namespace pennon_avm2_flash {

std::optional<pennon_render::BitmapHandle> map_bitmap_handle(pennon_core::avm2::Context& cx,
                                                             pennon_core::avm2::Object bitmap_data) {
    const auto store = bitmap_data_of(pennon_core::avm2::Value::object(bitmap_data));
    if (!store || (*store)->disposed()) return std::nullopt;
    auto handle = (*store)->bitmap_handle(bitmap_renderer(cx));
    if (!handle) return std::nullopt;
    return handle;
}

}  // namespace pennon_avm2_flash
