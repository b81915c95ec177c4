#pragma once
// Which way the presenter gets pictures to the window. The CPU renderer draws
// every picture, so a GPU only pays for the copy to the screen; where OpenGL
// itself runs on the CPU (Xvfb, a remote X display, a VM without 3D) an SDL
// renderer costs most of a second to set up and more per picture than
// sending the changed rows of the window's own surface through MIT-SHM.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_window {

// Auto: the window's surface where no hardware renderer exists, else SDL's
// accelerated renderer.
enum class PresentRoute : std::uint8_t { Auto, Surface, Renderer };

// What is known before any renderer is made.
struct DisplayFacts {
    std::string_view video_driver;             // SDL's current video driver
    std::optional<bool> x_direct_rendering;    // the X server offers DRI2, DRI3 or NV-GLX (X11 only)
    bool gl_forced_software = false;           // LIBGL_ALWAYS_SOFTWARE is on
    std::optional<std::string> render_driver;  // SDL_RENDER_DRIVER, when the user set it
};

struct RouteChoice {
    PresentRoute route = PresentRoute::Renderer;
    std::string why;
    // Renderer: look at the OpenGL renderer's name once made and go to the
    // surface when it is a software one.
    bool check_gl = false;
};

// The route before a renderer is made; `asked` other than Auto is kept.
RouteChoice choose_route(PresentRoute asked, const DisplayFacts& facts);

// Whether an OpenGL renderer name (GL_RENDERER) is a rasteriser on the CPU.
bool software_gl(std::string_view gl_renderer);

}  // namespace pennon_window
