#pragma once
// The AVM1 object windows of one GUI frame, each body given an activation
// named "Debug" on the stage, made again for every window in every frame;
// closed windows are dropped with their handles.
#include <vector>

#include "core/debug/debug_ui.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void show_avm1_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                       std::vector<pennon_core::Message>& messages);
// The name the toolkit knows an AVM1 object's window by: its object name,
// then "###" and the object's identity text.
std::string avm1_window_name(pennon_core::UpdateContext& ctx, const pennon_core::AVM1ObjectHandle& handle);

}  // namespace pennon_debug_ui
