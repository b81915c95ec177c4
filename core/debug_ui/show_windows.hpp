#pragma once
// One GUI frame of the debug windows: every open window drawn, then the
// frame's requests applied (those queued before it first, then those the
// windows pushed), so a window opened now is first drawn next frame.
#include <string>

#include "core/debug/debug_ui.hpp"
#include "core/display/display_object.hpp"

struct ImGuiContext;

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void show_debug_windows(ImGuiContext* gui, pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                        double movie_offset);
// The name the toolkit knows a display object's window by: its summary name,
// then "###" and the object's identity text.
std::string display_window_name(const pennon_display::DisplayObject& object);

}  // namespace pennon_debug_ui
