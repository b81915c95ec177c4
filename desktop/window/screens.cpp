/*
 * Turns SDL's display modes and bounds into sizes, a rectangle and a refresh line; a failed
 * display query leaves the result empty, not zero.
 */
#include "desktop/window/screens.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pennon_window {

namespace {

std::uint32_t clamp_u32(double v) {
    // The negated test also sends NaN to 0, which a plain v <= 0 would let through to an undefined
    // conversion.
    if (!(v > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(std::round(v), 4294967295.0));
}

std::optional<Size> pixel_size(int display) {
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return std::nullopt;
    return Size{clamp_u32(mode.w), clamp_u32(mode.h)};
}

}  // namespace

Size logical_size(double pixel_width, double pixel_height, double scale) {
    // 2560 pixels at scale 1.5 give 1706.67, so 1707.
    return {clamp_u32(pixel_width / scale), clamp_u32(pixel_height / scale)};
}

ScreenSizes screen_sizes_of(SDL_Window* window, double window_scale) {
    ScreenSizes s;
    if (auto p = pixel_size(SDL_GetWindowDisplayIndex(window)))
        s.current = logical_size(p->first, p->second, window_scale > 0 ? window_scale : 1.0);
    // Display 0 stands for the primary monitor, and its scale stays 1 whatever the window's is.
    if (SDL_GetNumVideoDisplays() > 0)
        if (auto p = pixel_size(0)) s.primary = logical_size(p->first, p->second, 1.0);
    return s;
}

std::optional<WorkArea> work_area(SDL_Window* window) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return std::nullopt;
    const auto size = pixel_size(display);
    if (!size) return std::nullopt;
    // The size is the full display mode, so taskbars are not subtracted.
    return WorkArea{bounds.x, bounds.y, size->first, size->second};
}

std::string refresh_rate_line(Duration period) {
    const double per_second = 1.0 / std::chrono::duration<double>(period).count();
    return fmt::format("The display refreshes {} times a second", per_second);
}

}  // namespace pennon_window
