#pragma once
// The render handle of a displacement map's BitmapData object.
#include <optional>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "render/bitmap_handle.hpp"

namespace pennon_avm2_flash {

// None for an object that is no BitmapData, a disposed one, or one the
// renderer can't make a texture of.
std::optional<pennon_render::BitmapHandle> map_bitmap_handle(pennon_core::avm2::Context& cx,
                                                             pennon_core::avm2::Object bitmap_data);

}  // namespace pennon_avm2_flash
