#pragma once
// The X11 handles of an SDL window, which window surfaces are made on.
#include "render/webgpu/webgpu.hpp"

#include <optional>

struct SDL_Window;

namespace pennon_gui {

// None when the window isn't an X11 window.
std::optional<pennon_webgpu::WindowHandle> window_handle(SDL_Window* window);

}  // namespace pennon_gui
