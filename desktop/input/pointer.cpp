/*
 * Maps window positions into movie coordinates and turns wheel motion into whole lines, carrying
 * fractions between events.
 */
#include "desktop/input/pointer.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_desktop::input {

std::pair<double, double> movie_position(const InputLayout& layout, double x, double y) noexcept {
    // Without a main pane, only the height offset is removed.
    if (!layout.main) return {x, y - layout.height_offset};
    const PaneLayout& pane = *layout.main;
    const double W = layout.surface_width;
    const double shown_width = W * (pane.end - pane.start);
    const double shown_height = std::max(layout.surface_height - layout.height_offset, 0.0);
    // A pane covering 0.25 to 0.75 of 800 shows 400; a viewport 800 wide scales by 2, so x = 300
    // becomes 200. Empty sizes fall back to 1, avoiding division by zero.
    const double sx = shown_width > 0 && pane.viewport_width != 0 ? pane.viewport_width / shown_width : 1.0;
    const double sy = shown_height > 0 && pane.viewport_height != 0 ? pane.viewport_height / shown_height : 1.0;
    return {(x - pane.start * W) * sx, (y - layout.height_offset) * sy};
}

double wheel_lines_of_pixels(double pixels, double scale_factor) noexcept { return pixels / scale_factor / 22.0; }

std::optional<double> WheelRemainder::add(double lines, bool started) noexcept {
    if (started) remainder_ = 0;
    if (lines == 0 || !std::isfinite(lines)) return std::nullopt;
    // A change of direction drops the partial line.
    if (remainder_ != 0 && std::signbit(remainder_) != std::signbit(lines)) remainder_ = 0;
    const double total = lines + remainder_;
    // Truncation works towards zero in both directions: 0.6 twice gives nothing, then 1, keeping
    // about 0.2.
    const double whole = std::trunc(total);
    remainder_ = total - whole;
    if (whole == 0) return std::nullopt;
    return whole;
}

}  // namespace pennon_desktop::input
