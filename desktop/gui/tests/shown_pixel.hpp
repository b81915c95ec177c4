#pragma once
// A window's pixel as the X server shows it. Xlib's macros (None, Bool,
// Status) stay in shown_pixel.cpp, out of the units of the tests that read it.
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace pennon_gui::testing {

// (r, g, b) at (x, y) of the window; {-1, -1, -1} when it is no X11 window or
// the server gives no image.
std::array<int, 3> shown_pixel(SDL_Window* window, int x, int y);
// The pixel once it is no longer `before`: read again each time the server
// reports the window drawn (its damage), for at most `most`; the last read
// when it stays.
std::array<int, 3> shown_pixel_past(SDL_Window* window, int x, int y, std::array<int, 3> before,
                                    std::chrono::milliseconds most);
// The screen's top-left width x height, as RGB rows, from the X server that
// shows the window (what `import -window root -crop WxH+0+0` takes, without
// a process of its own); empty when there is no such image.
std::vector<std::uint8_t> screen_rgb(SDL_Window* window, int width, int height);

}  // namespace pennon_gui::testing
