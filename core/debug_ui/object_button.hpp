#pragma once
// The pieces every debug window shares: the button naming a display object
// (hovering it outlines the object, clicking opens its window) and the
// label of a rectangle in twips.
#include <optional>
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/display_object_window_state.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void open_display_object_button(pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages,
                                const pennon_display::DisplayObject& object,
                                std::optional<pennon_core::DisplayObjectHandle>& hovered);
// Writes `hovered` (the rectangle while the pointer rests on it, else none)
// only when the rectangle is not the empty one.
void bounds_label(const pennon_core::TwipsRect& rect, std::optional<pennon_core::TwipsRect>& hovered);

}  // namespace pennon_debug_ui
