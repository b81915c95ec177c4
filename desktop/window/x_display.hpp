#pragma once
// Questions to the X server behind a window, kept apart because Xlib's
// headers define macros that clash with ordinary names.
#include <optional>

struct SDL_Window;

namespace pennon_window {

// Whether the window's X server offers direct rendering (DRI3, DRI2 or
// NV-GLX), through which a GPU could draw; empty when the window is not on X.
std::optional<bool> x_direct_rendering(SDL_Window* window);

}  // namespace pennon_window
