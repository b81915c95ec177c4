#pragma once
// The manager's part for font windows: each open one drawn in a frame, and
// a request to open one carried out.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/debug_ui.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// Draws every font window; a closed one goes with its handle.
void show_font_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                       std::vector<pennon_core::Message>& messages);
// A fresh window; a font that has one keeps its key, and the window its place.
void open_font_window(pennon_core::DebugUi& ui, pennon_core::FontHandle handle);

}  // namespace pennon_debug_ui
