#pragma once
// The window's two shortcuts, which the GUI root takes out of every frame's
// input before any widget sees it: Ctrl+Q (Command+Q on a Mac) and F11.
#include "desktop/gui/imgui/gui_input.hpp"

#include <cstdint>

namespace pennon_gui {

struct ShortcutPresses {
    std::uint32_t quit = 0;
    std::uint32_t full_screen = 0;
};

ShortcutPresses take_shortcuts(GuiInput& input);

}  // namespace pennon_gui
