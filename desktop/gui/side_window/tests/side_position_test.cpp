// Where the companion's own window opens, on screens made up for the cases,
// and what the companion's placement asks of the windows.
#include <gtest/gtest.h>

#include "desktop/gui/side_window/side_display.hpp"
#include "desktop/gui/side_window/side_position.hpp"

namespace pennon_gui {
namespace {

using pennon_frontend::Placement;
using pennon_frontend::SidePane;

// An empty main or work_area stands for a value that couldn't be read, and an empty expected
// leaves the place to the system.
struct PositionCase {
    const char* what;
    std::optional<MainWindowFrame> main;
    std::optional<ScreenRect> work_area;
    std::optional<SidePosition> expected;
};

// The outer size equals the inner one, so the frame adds nothing to the side window's own 500 x
// 700 at scale 1.
MainWindowFrame frameless(int x, int y, int w, int h, double scale = 1.0) { return {x, y, w, h, w, h, scale}; }

TEST(SideWindowPosition, RightThenLeftThenTheSystemsChoice) {
    const ScreenRect screen{0, 0, 1920, 1080};
    // Right is tried first: 100 + 1320 + 500 = 1920 still fits, while 499 + 922 + 500 = 1921
    // doesn't, and 499 - 500 = -1 rules out the left too. The main window's frame counts for both
    // windows: 1010 x 628 around 1000 x 600 makes the side window 728 high, so in a work area
    // ending at 25 + 900 = 925 its top moves up from 600 to 197.
    const PositionCase cases[] = {
        {"right of the main window", frameless(100, 50, 1000, 600), screen, SidePosition{1100, 50}},
        {"no room right: left of it", frameless(1000, 50, 1000, 600), screen, SidePosition{500, 50}},
        {"filling the work area: the system's", frameless(0, 0, 1920, 1080), screen, std::nullopt},
        {"exactly up to the right edge", frameless(100, 0, 1320, 600), screen, SidePosition{1420, 0}},
        {"one pixel past the right edge, left of it too", frameless(499, 0, 922, 600), screen, std::nullopt},
        {"the left edge exactly at the work area", frameless(500, 0, 1000, 600), screen, SidePosition{0, 0}},
        {"a work area that starts further right", frameless(1000, 0, 800, 600), ScreenRect{600, 0, 1320, 1080},
         std::nullopt},
        {"frame sizes widen the side window", MainWindowFrame{100, 0, 1010, 628, 1000, 600, 1.0}, screen,
         SidePosition{1110, 0}},
        {"scale 2: twice as wide", frameless(100, 0, 900, 600, 2.0), ScreenRect{0, 0, 3000, 2000},
         SidePosition{1000, 0}},
        {"the top kept above the work area's bottom", MainWindowFrame{100, 600, 1000, 628, 1000, 600, 1.0},
         ScreenRect{0, 25, 1920, 900}, SidePosition{1100, 197}},
        {"the top at least the work area's", frameless(100, 0, 1000, 600), ScreenRect{0, 25, 1920, 1055},
         SidePosition{1100, 25}},
        {"no main position: the system's", std::nullopt, screen, std::nullopt},
        {"no work area: the system's", frameless(100, 0, 1000, 600), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Comparing has_value() first, with an ASSERT, means expected holds a position whenever
        // got does, so the reads below never reach an empty optional.
        const auto got = side_window_position(c.main, c.work_area);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->x, c.expected->x) << c.what;
            EXPECT_EQ(got->y, c.expected->y) << c.what;
        }
    }
}

TEST(SideWindowDisplay, OwnWindowBesideAndRoomFollowThePane) {
    struct Case {
        const char* what;
        CompanionPane pane;
        // No row sets both own and beside; room can be true with neither, for a hidden pane.
        bool own, beside, room;
    };
    // SidePane's first value is whether a window of its own is allowed; when false, OwnWindow
    // falls back to beside. The third matters while the placement is Hidden: Beside keeps the
    // room, OwnWindow gives it up.
    const Case cases[] = {
        {"no companion", std::nullopt, false, false, false},
        {"hidden, nothing chosen yet", SidePane{true, Placement::Hidden, Placement::Beside}, false, false, true},
        {"own window", SidePane{true, Placement::OwnWindow, Placement::OwnWindow}, true, false, false},
        {"own window refused: beside", SidePane{false, Placement::OwnWindow, Placement::OwnWindow}, false, true, true},
        {"beside", SidePane{true, Placement::Beside, Placement::Beside}, false, true, true},
        {"hidden after its own window", SidePane{true, Placement::Hidden, Placement::OwnWindow}, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(own_window_wanted(c.pane), c.own) << c.what;
        EXPECT_EQ(shown_beside(c.pane), c.beside) << c.what;
        EXPECT_EQ(room_for_companion(c.pane), c.room) << c.what;
    }
}

}  // namespace
}  // namespace pennon_gui
