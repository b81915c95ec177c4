/*
 * Takes both shortcuts' presses out of the frame's input and returns them as separate counts.
 */
#include "desktop/gui/root/shortcuts.hpp"

namespace pennon_gui {

ShortcutPresses take_shortcuts(GuiInput& input) {
    ShortcutPresses presses;
    presses.quit = take_key_presses(input, SDLK_q, KMOD_CTRL);
    presses.full_screen = take_key_presses(input, SDLK_F11, KMOD_NONE);
    return presses;
}

}  // namespace pennon_gui
