#include "core/avm2/flash/filters/map_bitmap.hpp"

namespace pennon_avm2_flash {

std::optional<pennon_render::BitmapHandle> map_bitmap_handle(pennon_core::avm2::Context&, pennon_core::avm2::Object) {
    return std::nullopt;
}

}  // namespace pennon_avm2_flash
