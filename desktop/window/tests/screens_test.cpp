// The screens' sizes and the display's refresh line, from their rules; and the
// real screen of the test's X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/window/screens.hpp"

namespace pennon_window::screens_test {
namespace {

using namespace std::chrono_literals;

TEST(Screens, LogicalSizeOfAMonitor) {
    struct Case {
        double w, h, scale;
        Size size;
    } cases[] = {
        {2560, 1600, 2, {1280, 800}},   // a window at the monitor's scale
        {2560, 1600, 1, {2560, 1600}},  // a window still at 1 while it moves between displays
        {1001, 3, 2, {501, 2}},         // halves away from zero
        {std::nan(""), -5, 1, {0, 0}}, {1e12, 10, 1, {4294967295u, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(logical_size(c.w, c.h, c.scale), c.size) << c.w << "x" << c.h;
}

TEST(Screens, RefreshLineInTheShortestForm) {
    EXPECT_EQ(refresh_rate_line(Duration(20ms)), "The display refreshes 50 times a second");
    EXPECT_EQ(refresh_rate_line(Duration(8ms)), "The display refreshes 125 times a second");
    EXPECT_EQ(refresh_rate_line(Duration(16'000'000ns)), "The display refreshes 62.5 times a second");
}

TEST(Screens, TheVirtualScreenAroundAWindow) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("screens", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    const ScreenSizes s = screen_sizes_of(w, 1.0);
    // The test's X server has one 1280x1024 screen.
    EXPECT_EQ(s.primary, (Size{1280, 1024}));
    EXPECT_EQ(s.current, (Size{1280, 1024}));
    EXPECT_EQ(screen_sizes_of(w, 2.0).current, (Size{640, 512}));
    EXPECT_EQ(work_area(w), (WorkArea{0, 0, 1280, 1024}));
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace pennon_window::screens_test
