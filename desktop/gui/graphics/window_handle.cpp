// Alone in its unity batch: SDL's system header brings Xlib's macros.
#include "desktop/gui/graphics/window_handle.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace pennon_gui {

std::optional<pennon_webgpu::WindowHandle> window_handle(SDL_Window* window) {
    if (!window) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return std::nullopt;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return pennon_webgpu::WindowHandle{info.info.x11.display, static_cast<unsigned long>(info.info.x11.window)};
#endif
    return std::nullopt;
}

}  // namespace pennon_gui
