/*
 * Asks the X server behind a window whether it has an extension for direct rendering; a build
 * without SDL's X11 driver answers empty.
 */
#include "desktop/window/x_display.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace pennon_window {

std::optional<bool> x_direct_rendering(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, and fails without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return std::nullopt;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(info.info.x11.display, name, &opcode, &event, &error)) return true;
    }
    return false;
#else
    (void)window;
    return std::nullopt;
#endif
}

}  // namespace pennon_window
