/*
 * Decides how pictures reach the window in two stages: choose_route goes by what is known
 * beforehand, and software_gl judges the renderer's name once one exists.
 */
#include "desktop/window/present_choice.hpp"

#include <array>

namespace pennon_window {

// The order is the priority: an explicit request beats SDL_RENDER_DRIVER, which beats the signs of
// missing hardware.
RouteChoice choose_route(PresentRoute asked, const DisplayFacts& facts) {
    if (asked == PresentRoute::Surface) return {PresentRoute::Surface, "asked for", false};
    if (asked == PresentRoute::Renderer) return {PresentRoute::Renderer, "asked for", false};
    if (facts.render_driver) {
        return {PresentRoute::Renderer, "SDL_RENDER_DRIVER is " + *facts.render_driver, false};
    }
    if (facts.video_driver == "offscreen" || facts.video_driver == "dummy")
        return {PresentRoute::Surface, "no screen (SDL video driver " + std::string(facts.video_driver) + ")", false};
    if (facts.gl_forced_software) return {PresentRoute::Surface, "LIBGL_ALWAYS_SOFTWARE is set", false};
    // An unknown answer (nullopt) isn't equal to false and falls through.
    if (facts.x_direct_rendering == false)
        return {PresentRoute::Surface, "the X server has no direct rendering (no DRI2, DRI3 or NV-GLX)", false};
    return {PresentRoute::Renderer, "hardware rendering may be there", true};
}

bool software_gl(std::string_view gl_renderer) {
    static constexpr std::array<std::string_view, 5> kSoftware{"llvmpipe", "softpipe", "Software Rasterizer", "SWR",
                                                               "swrast"};
    // A case-sensitive substring search, so a name with version details after "llvmpipe" still
    // matches.
    for (std::string_view name : kSoftware)
        if (gl_renderer.find(name) != std::string_view::npos) return true;
    return false;
}

}  // namespace pennon_window
