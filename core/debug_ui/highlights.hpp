#pragma once
// The outlines over the stage that the display object windows ask for: an
// object's debug rectangle in its window's colour, the object or rectangle
// under the pointer in red.
#include "core/debug/debug_ui.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_render {
class CommandList;
}

namespace pennon_debug_ui {

// Stage twips: the object's bounds on the stage joined with its focus
// highlight for interactive objects; the empty rectangle when it has none.
pennon_core::TwipsRect debug_rect_bounds(const pennon_display::DisplayObject& object);

void draw_debug_highlights(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                           pennon_render::CommandList& commands);

}  // namespace pennon_debug_ui
