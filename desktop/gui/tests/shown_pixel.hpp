#pragma once
// A window's pixel as the X server shows it. Xlib's macros (None, Bool,
// Status) stay in shown_pixel.cpp, out of the units of the tests that read it.
#include <array>

struct SDL_Window;

namespace pennon_gui::testing {

// (r, g, b) at (x, y) of the window; {-1, -1, -1} when it is no X11 window or
// the server gives no image.
std::array<int, 3> shown_pixel(SDL_Window* window, int x, int y);

}  // namespace pennon_gui::testing
