#pragma once
// One GUI frame's input: the window events gathered since the last frame, in
// order, and the screen they fall on. Shortcuts are taken out of it before the
// toolkit sees it.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

namespace pennon_gui {

struct GuiInput {
    std::vector<SDL_Event> events;
    // The screen in physical pixels, and how many of them make one GUI point.
    std::uint32_t width = 0, height = 0;
    float pixels_per_point = 1.0f;
    // Seconds since the glue was made (the GUI clock).
    double time = 0.0;
    bool focused = true;
};

// Whether the event is a key press (a repeat counts) of the key with exactly
// the given modifiers among Ctrl, Shift, Alt and Gui.
bool is_key_press(const SDL_Event& event, SDL_Keycode key, std::uint16_t modifiers);

// Takes every press of the key with the modifiers out of the input; gives how many there were.
std::uint32_t take_key_presses(GuiInput& input, SDL_Keycode key, std::uint16_t modifiers);

}  // namespace pennon_gui
