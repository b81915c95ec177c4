#pragma once
// A focus change from the debug windows: the focus tracker moves the focus
// (with its events); a text field of an ActionScript 1/2 movie that takes it
// has its whole text selected.
#include <optional>

#include "core/display/interactive.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void change_focus(pennon_core::UpdateContext& ctx, std::optional<pennon_display::InteractiveObject> to);
// None, then the object: the focus events run again even when it had focus.
void refocus(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object);

}  // namespace pennon_debug_ui
