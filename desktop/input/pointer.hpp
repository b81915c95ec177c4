#pragma once
// Window positions to movie positions, and the wheel's partial lines.
#include <cstdint>
#include <optional>
#include <utility>

namespace pennon_desktop::input {

// Where the main movie sits in the window: its share of the surface width
// and the viewport size it was laid out with, in physical pixels.
struct PaneLayout {
    double start = 0, end = 1;
    std::uint32_t viewport_width = 0, viewport_height = 0;
};

struct InputLayout {
    // The size the surface was last configured for, in physical pixels.
    double surface_width = 0, surface_height = 0;
    // Physical pixels per window coordinate of SDL's events.
    double pixel_ratio = 1;
    // Physical pixels of interface above the movie.
    double height_offset = 0;
    std::optional<PaneLayout> main;
};

// A window position in physical pixels to the movie's position. The scales
// differ from 1 only while the layout is stale against the surface.
std::pair<double, double> movie_position(const InputLayout& layout, double x, double y) noexcept;

// A pixel delta of the wheel in lines: 22 logical pixels a line.
double wheel_lines_of_pixels(double pixels, double scale_factor) noexcept;

// Whole lines of the wheel out of fractional deltas.
class WheelRemainder {
public:
    // The whole lines to send, if any; `started` begins a new gesture.
    std::optional<double> add(double lines, bool started) noexcept;
    double remainder() const noexcept { return remainder_; }

private:
    double remainder_ = 0;
};

}  // namespace pennon_desktop::input
