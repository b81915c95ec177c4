/*
 * Works out the side window's outer size from its logical size, the scale and the main window's
 * borders, then tries both sides of the main window against the work area.
 */
#include "desktop/gui/side_window/side_position.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_gui {

std::optional<SidePosition> side_window_position(const std::optional<MainWindowFrame>& main,
                                                 const std::optional<ScreenRect>& work_area) {
    if (!main || !work_area) return std::nullopt;
    const auto& m = *main;
    const auto& w = *work_area;
    const long frame_w = std::max(m.outer_width - m.inner_width, 0);
    const long frame_h = std::max(m.outer_height - m.inner_height, 0);
    const long side_w = std::lround(kSideWindowWidth * m.scale) + frame_w;
    const long side_h = std::lround(kSideWindowHeight * m.scale) + frame_h;
    const auto fits = [&](long left) { return left >= w.x && left + side_w <= long{w.x} + w.width; };
    // With x 100, outer width 800 and side width 500 on a 1920 wide area, left is 900 and the
    // right edge 1400, so it fits.
    long left = long{m.x} + m.outer_width;
    if (!fits(left)) {
        left = long{m.x} - side_w;
        if (!fits(left)) return std::nullopt;
    }
    // The top edge is applied last, so a window taller than the work area starts at its top.
    const long top = std::max(std::min<long>(m.y, long{w.y} + w.height - side_h), long{w.y});
    return SidePosition{static_cast<int>(left), static_cast<int>(top)};
}

}  // namespace pennon_gui
