// Load stretches at the start of each frame: frames drawn on the GPU side while
// content loads are left out for as long as the allowance that quiet frames
// built up, and the stretch ends when the allowance or the loads run out.
#include <gtest/gtest.h>

#include <string>

#include "render/software/hybrid/router/load_watch.hpp"
#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace load_watch_test {

namespace {

using namespace pennon_router_testing;

TEST(RouterLoads, AStretchLastsAsLongAsTheAllowance) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
    // 3 s of frames without loads: 3 s of allowance.
    for (int i = 0; i <= 30; ++i) {
        if (i > 0) s.wait(100);
        hy::watch_loads(s.router, s.now(), 0);
    }
    s.wait(100);
    hy::watch_loads(s.router, s.now(), 2);
    EXPECT_TRUE(s.router.load_stretch_open());
    // Each frame in the stretch uses its interval up: 3.1 s of them.
    for (int i = 0; i < 31; ++i) {
        EXPECT_TRUE(s.router.load_stretch_open()) << i;
        s.wait(100);
        hy::watch_loads(s.router, s.now(), 2);
    }
    EXPECT_FALSE(s.router.load_stretch_open());
    EXPECT_EQ(
        lines.lines().back(),
        "Router: 31 frames over 3.1 s weren't weighed on the GPU side, drawn as content loaded (2 loads in flight "
        "at most): loads went on past what's left out (5 s a stretch, half the time at most): frames count until "
        "they finish (KX-131)");

    // The loads clock runs now: no new stretch, and after a minute it is said, once.
    for (int i = 0; i < 700; ++i) {
        s.wait(100);
        hy::watch_loads(s.router, s.now(), 3);
        EXPECT_FALSE(s.router.load_stretch_open());
    }
    EXPECT_EQ(lines.starting("Router: loads have been in flight"),
              (std::vector<std::string>{"Router: loads have been in flight for over 60 s (3 now): frames drawn as "
                                        "content loads are weighed until none are (KX-131)"}));

    // The loads finish: the clock stops, and the next loads open a stretch again.
    s.wait(100);
    hy::watch_loads(s.router, s.now(), 0);
    s.wait(100);
    hy::watch_loads(s.router, s.now(), 1);
    EXPECT_TRUE(s.router.load_stretch_open());
    s.wait(100);
    hy::watch_loads(s.router, s.now(), 0);
    EXPECT_FALSE(s.router.load_stretch_open());
    // Only the renderer's first stretch is told at the info level.
    EXPECT_EQ(lines.starting("Router: 1 frames").size(), 0u);
    EXPECT_EQ(lines.starting("Router: 31 frames").size(), 1u);
}

TEST(RouterLoads, NoStretchOnTheCpu) {
    Script s;
    for (int i = 0; i < 10; ++i) {
        s.wait(100);
        hy::watch_loads(s.router, s.now(), i < 5 ? 0 : 2);
    }
    EXPECT_FALSE(s.router.load_stretch_open());
    EXPECT_EQ(s.router.around().loads_in_flight, 2u);
    EXPECT_TRUE(s.router.around().loads_began);
}

}  // namespace

}  // namespace load_watch_test
