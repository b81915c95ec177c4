#pragma once
// The debug windows drawn with Dear ImGui, for Player::set_debug_windows.
#include <memory>

#include "core/debug/debug_windows.hpp"

namespace pennon_debug_ui {

std::unique_ptr<pennon_core::DebugWindows> make_debug_windows();

}  // namespace pennon_debug_ui
