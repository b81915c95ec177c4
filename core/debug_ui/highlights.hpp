#pragma once
// The outlines over the stage that the display object windows ask for: an
// object's debug rectangle in its window's colour, the object or rectangle
// under the pointer in red.
#include "core/debug/debug_ui.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_render {
class CommandList;
}

namespace pennon_debug_ui {

void draw_debug_highlights(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                           pennon_render::CommandList& commands);

}  // namespace pennon_debug_ui
