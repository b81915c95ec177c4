#pragma once
// Graphics objects: the script face of a Shape's or a Sprite's drawing.
#include "core/avm2/error.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core::avm2 {
struct Context;
}

namespace pennon_avm2_flash {

// A new Graphics object bound to `owner`, whose drawing its members change.
pennon_core::avm2::Result<pennon_core::avm2::Object> new_graphics_object(pennon_core::avm2::Context& cx,
                                                                         const pennon_display::DisplayObject& owner);

}  // namespace pennon_avm2_flash
