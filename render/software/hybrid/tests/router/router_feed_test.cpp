// The GPU frame path's figures as the router takes them: harvested frames
// timed (left-out ones not), the governor fed only outside load stretches, and
// the old rule's measured GPU time taken once.
#include <gtest/gtest.h>

#include "render/software/hybrid/frame_path/router_feed.hpp"
#include "render/software/hybrid/tests/router/script.hpp"

namespace router_feed_test {

namespace {

using namespace pennon_router_testing;

TEST(RouterFeed, HarvestedFramesReachTheRouterAndTheGovernor) {
    Script s;
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test put them there");
    const auto batch = [&] {
        std::vector<hy::TimedFrame> frames;
        for (int i = 0; i < 6; ++i) {
            hy::TimedFrame f;
            f.submitted = s.now();
            f.figure_ms = 20.0f;
            frames.push_back(f);
            s.wait(20);
        }
        frames[1].left_out = true;         // counts nothing
        frames[2].in_load_stretch = true;  // weighed by the stretch, not governed
        frames[3].in_between = true;       // timed, not governed
        return frames;
    };
    // The first frames after a move are skipped by the router itself.
    std::vector<float> governed;
    const auto govern = [&](float ms) { governed.push_back(ms); };
    EXPECT_EQ(hy::feed_gpu_times(s.router, batch(), s.now(), govern), 5u);
    const auto measured = s.router.gpu_frames_measured();
    governed.clear();
    EXPECT_EQ(hy::feed_gpu_times(s.router, batch(), s.now(), govern), 5u);
    EXPECT_EQ(governed, (std::vector<float>{20.0f, 20.0f, 20.0f}));
    EXPECT_EQ(s.router.gpu_frames_measured() - measured, 4u);  // the stretch's frame isn't a measure
    ASSERT_TRUE(s.router.gpu_figure());
    EXPECT_FLOAT_EQ(*s.router.gpu_figure(), 20.0f);
}

TEST(RouterFeed, TheOldRuleTakesTheMeasuredTimeOnce) {
    hy::RouterSettings settings;
    settings.old = hy::Old{.timing = true};
    Script s(settings);
    s.router.switch_to(hy::Side::Gpu, s.now(), "a test put them there");
    std::atomic<std::uint64_t> ns{30'000'000};
    hy::feed_old_timing(s.router, ns, s.now());
    EXPECT_EQ(ns.load(), 0u);
    ASSERT_TRUE(s.router.gpu_figure());
    EXPECT_FLOAT_EQ(*s.router.gpu_figure(), 30.0f);
    hy::feed_old_timing(s.router, ns, s.now());  // nothing measured since: nothing noted
    EXPECT_FLOAT_EQ(*s.router.gpu_figure(), 30.0f);
}

}  // namespace

}  // namespace router_feed_test
