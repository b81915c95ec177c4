#include "desktop/gui/tests/shown_pixel.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pennon_gui::testing {

std::array<int, 3> shown_pixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1, -1};
    Display* display = info.info.x11.display;
    XSync(display, False);
    // A point off the window is no image (the server would answer BadMatch).
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || x < 0 || y < 0 ||
        x >= attributes.width || y >= attributes.height)
        return {-1, -1, -1};
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    std::array<int, 3> out{static_cast<int>((p & image->red_mask) >> 16),
                           static_cast<int>((p & image->green_mask) >> 8), static_cast<int>(p & image->blue_mask)};
    XDestroyImage(image);
    return out;
}

}  // namespace pennon_gui::testing
