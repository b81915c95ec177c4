#pragma once
// Where the companion's own window opens: right of the main window, else left
// of it, else where the system puts it; its top kept on the work area.
#include <cstdint>
#include <optional>

namespace pennon_gui {

// Physical pixels, as the window system reports them.
struct ScreenRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

struct MainWindowFrame {
    int x = 0, y = 0;  // outer position
    int outer_width = 0, outer_height = 0;
    int inner_width = 0, inner_height = 0;
    double scale = 1.0;
};

struct SidePosition {
    int x = 0, y = 0;
};

// The side window's inner size in logical pixels.
inline constexpr int kSideWindowWidth = 500, kSideWindowHeight = 700;
inline constexpr int kSideWindowMinSide = 100;

// None (the system chooses) without the main window's position or the work
// area, or when the side window fits on neither side.
std::optional<SidePosition> side_window_position(const std::optional<MainWindowFrame>& main,
                                                 const std::optional<ScreenRect>& work_area);

}  // namespace pennon_gui
