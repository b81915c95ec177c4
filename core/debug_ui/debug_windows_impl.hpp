#pragma once
// The debug windows drawn with Dear ImGui, for Player::set_debug_windows.
#include <memory>

#include "core/debug/debug_windows.hpp"
#include "core/debug_ui/gui_textures.hpp"

namespace pennon_debug_ui {

// The windows' images go through `textures` (the GUI renderer's); with none,
// through plain copies of their own.
std::unique_ptr<pennon_core::DebugWindows> make_debug_windows(std::shared_ptr<GuiTextures> textures = nullptr);

}  // namespace pennon_debug_ui
