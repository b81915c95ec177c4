#pragma once
// The screens around the window: the logical sizes of the primary monitor and
// of the one showing the window, the rectangle of the window's display, and
// the display's refresh line. SDL2 knows no per-monitor scale: a monitor's own
// scale is 1 and its pixel size is its display mode's.
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/window/fitting.hpp"
#include "desktop/window/pacing.hpp"

struct SDL_Window;

namespace pennon_window {

struct ScreenSizes {
    std::optional<Size> primary;  // logical pixels
    std::optional<Size> current;
    bool operator==(const ScreenSizes&) const = default;
};

// A monitor's pixel size over a scale factor, each rounded to the nearest and
// held to 0..UINT32_MAX.
Size logical_size(double pixel_width, double pixel_height, double scale);
// `window_scale`: the window's pixels per logical pixel.
ScreenSizes screen_sizes_of(SDL_Window* window, double window_scale);

struct WorkArea {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    bool operator==(const WorkArea&) const = default;
};
// The rectangle of the window's display in pixels; none off every display.
std::optional<WorkArea> work_area(SDL_Window* window);

// "The display refreshes {} times a second", the rate in its shortest form.
std::string refresh_rate_line(Duration period);

}  // namespace pennon_window
