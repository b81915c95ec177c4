#pragma once
// Carrying out one request after the frame's windows are drawn.
#include "core/debug/debug_message.hpp"
#include "core/debug/debug_ui.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

void apply_message(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui, pennon_core::Message message);

}  // namespace pennon_debug_ui
