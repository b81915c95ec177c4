#include "desktop/gui/tests/shown_pixel.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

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

std::array<int, 3> shown_pixel_past(SDL_Window* window, int x, int y, std::array<int, 3> before,
                                    std::chrono::milliseconds most) {
    std::array<int, 3> shown = shown_pixel(window, x, y);
    if (shown != before) return shown;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return shown;
    // A connection of its own, so that SDL's events stay SDL's.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return shown;
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        XCloseDisplay(display);
        return shown;
    }
    const Damage damage = XDamageCreate(display, info.info.x11.window, XDamageReportNonEmpty);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + most;
    // Drawn between the first read and the damage's making: read once more before waiting.
    for (shown = shown_pixel(window, x, y); shown == before;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        }
        bool drawn = false;
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            drawn = drawn || e.type == event_base + XDamageNotify;
        }
        if (!drawn) continue;
        XDamageSubtract(display, damage, 0, 0);
        XSync(display, False);
        shown = shown_pixel(window, x, y);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return shown;
}

std::vector<std::uint8_t> screen_rgb(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
    auto* at = out.data();
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
        image->green_mask == 0xff00 && image->blue_mask == 0xff) {
        // The usual 24-bit screen, BGRX in memory: no call a pixel.
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                              static_cast<std::size_t>(y) * image->bytes_per_line;
            for (int x = 0; x < width; ++x, row += 4) {
                *at++ = row[2];
                *at++ = row[1];
                *at++ = row[0];
            }
        }
        XDestroyImage(image);
        return out;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            *at++ = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
            *at++ = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
            *at++ = static_cast<std::uint8_t>(p & image->blue_mask);
        }
    XDestroyImage(image);
    return out;
}

}  // namespace pennon_gui::testing
