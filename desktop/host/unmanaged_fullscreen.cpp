// Alone in its unity batch: SDL's system header brings Xlib's macros.
#include "desktop/host/unmanaged_fullscreen.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include "base/log.hpp"

namespace pennon_desktop::host {

namespace {

// The window data under this key is a heap SDL_Rect with the placement from before full screen. It
// is set only while the window is placed by hand, so its presence also marks that state.
constexpr const char* kWindowedKey = "pennon.unmanaged_windowed";

#if defined(SDL_VIDEO_DRIVER_X11)
// A manager that follows the EWMH names itself on the root window.
bool manager_runs(Display* display) {
    // With True the atom is only looked up: None means no client has ever named the property on
    // this display, so there is nothing to read.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The call reports Success for an absent property too, with type None and no items, so the
    // type and count are tested as well.
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &left, &data);
    const bool named = got == Success && type == XA_WINDOW && items == 1 && data != nullptr;
    if (data != nullptr) XFree(data);
    return named;
}
#endif

}  // namespace

void place_unmanaged_fullscreen(SDL_Window* window, bool on) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    // SDL fills in the info only for a caller that states its version first; left unset, the query
    // below fails.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    if (manager_runs(display)) return;
    auto* windowed = static_cast<SDL_Rect*>(SDL_GetWindowData(window, kWindowedKey));
    if (on) {
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
        XWindowAttributes now{};
        // Saved only when nothing is saved yet: a second "on" would otherwise record the
        // screen-sized placement as the windowed one.
        if (windowed == nullptr && XGetWindowAttributes(display, xwindow, &now) != 0) {
            Window child = 0;
            int x = 0, y = 0;
            // The attributes give a position relative to the parent window, so the window's own
            // corner is translated to root coordinates, which the restore needs.
            XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            windowed = new SDL_Rect{x, y, now.width, now.height};
            SDL_SetWindowData(window, kWindowedKey, windowed);
        }
        XMoveResizeWindow(display, xwindow, screen.x, screen.y, static_cast<unsigned>(screen.w),
                          static_cast<unsigned>(screen.h));
        XRaiseWindow(display, xwindow);
        PENNON_INFO("pennon_desktop::fullscreen", "No window manager: the window placed over the screen at {}x{}",
                    screen.w, screen.h);
    } else if (windowed != nullptr) {
        XMoveResizeWindow(display, xwindow, windowed->x, windowed->y, static_cast<unsigned>(windowed->w),
                          static_cast<unsigned>(windowed->h));
        // The key is cleared along with the rectangle, so no freed pointer stays on the window and
        // the next "on" saves afresh.
        SDL_SetWindowData(window, kWindowedKey, nullptr);
        delete windowed;
    }
    // Xlib buffers requests; without the flush the move could wait until some later call sends it.
    XFlush(display);
#else
    (void)window;
    (void)on;
#endif
}

}  // namespace pennon_desktop::host
