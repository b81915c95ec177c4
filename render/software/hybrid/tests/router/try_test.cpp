// The GPU's try: it ends on its own cost with the ledger's figures, the stay
// after it grows with each counted end, and a try that couldn't draw comes
// back to wait again.
#include <gtest/gtest.h>

#include <string>

#include "render/software/hybrid/tests/router/script.hpp"
#include "testlib/logs/log_lines.hpp"

namespace try_test {

namespace {

using namespace pennon_router_testing;

// Frames of 56 ms against the CPU's 30 in a 40 ms budget: each costs 16 ms
// over a frame's time. The ledger after k timed frames holds the frames f0 (the
// move's, empty) to f(k) (the open one): own 56k ms over k + 1 frames, so the
// cost 56k - 40(k + 1) passes 1000 ms at k = 66 (1016 ms).
TEST(RouterTry, EndsOnItsCost) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.set_try_pending();
    s.to_gpu(30, 5);
    ASSERT_EQ(s.router.try_state(), hy::TryState::Open);
    const auto d = s.gpu_until(100, 56, kFrame, 56);
    ASSERT_TRUE(d);
    EXPECT_EQ(s.frames, 66);
    EXPECT_EQ(d->side, hy::Side::Cpu);
    EXPECT_EQ(
        d->reason,
        "the GPU's try cost 1.016 s over the CPU's 30 ms a frame (weighed as a frame's time, 40 ms) in 3.696 s of "
        "its frames' own time, past 1 s; of what frames took over it, 1.056 s on frames getting the side ready, "
        "its first 3 or heavy ones (0.048 s on its first 3), 0 s on light ones; 0 s between frames that no frame "
        "drew (or whose GPU time wasn't in yet) left out (KX-199)");

    // The stay: 100 times the cost, at least 60 s, for the first counted end.
    s.router.switch_to(hy::Side::Cpu, s.now(), d->reason);
    EXPECT_EQ(s.router.try_state(), hy::TryState::Ended);
    const auto all = lines.lines();
    const std::string ended =
        "The GPU's try ended (56 ms a frame, the CPU's 30; it cost 1.016 s over 3.696 s of its frames' own time, load "
        "stretches, moves for memory and 0 s between frames that no frame drew left out): frames stay on the CPU for "
        "101 s (KX-199)";
    EXPECT_NE(std::find(all.begin(), all.end(), ended), all.end());
    EXPECT_EQ(s.router.gpu_slower(s.now()), std::make_pair(true, 56.0f));
    s.wait(101700);
    EXPECT_FALSE(s.router.gpu_slower(s.now()).first);  // the stay is over: the GPU's own figure is old
}

// A try ended at a small cost stays at least 60 s, doubling with each counted
// end: 60, 120, 240 s.
TEST(RouterTry, StaysDoubleWithEachCountedEnd) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.set_try_pending();
    s.cpu_frames(5, 30);
    for (const char* stay : {"60 s", "120 s", "240 s"}) {
        s.router.switch_to(hy::Side::Gpu, s.now(), "a test");
        ASSERT_EQ(s.router.try_state(), hy::TryState::Open);
        // Two slow frames end it (past the three left out), at little cost.
        const auto d = s.gpu_until(10, 100, kFrame, 100);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->reason, "the GPU's try took 100 ms a frame or more for 2 frames, over 2x the CPU's 30 ms");
        s.router.switch_to(hy::Side::Cpu, s.now(), d->reason);
        const auto said = lines.lines().back();
        EXPECT_TRUE(said.ends_with(std::string("frames stay on the CPU for ") + stay + " (KX-199)")) << said;
        s.wait(1000000);  // past any stay
        s.cpu_frames(4, 30);
    }
}

TEST(RouterTry, ATryThatCouldNotDrawWaitsAgain) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.set_try_pending();
    s.to_gpu(30, 5);
    const auto d = s.gpu(20, kFrame, 20, std::string("the device was lost"));
    ASSERT_TRUE(d);
    s.router.switch_to(hy::Side::Cpu, s.now(), d->reason);
    EXPECT_EQ(s.router.try_state(), hy::TryState::Pending);
    EXPECT_EQ(lines.lines().back(),
              "The GPU's try came back unmeasured (it couldn't draw): tried again later (KX-199)");
}

// A verified try of the GPU: started when the CPU misses the refresh with
// in-between frames, it comes back when the CPU fits, and the next waits
// twice as long.
TEST(RouterTry, AVerifiedTryComesBackAndTheNextWaitsLonger) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.cpu_frames(5, 15);
    s.router.around().refresh_ms = 10.0f;
    s.router.around().in_between_at = s.now();
    const auto go = s.decide();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->reason,
              "verified try of the GPU (KX-147): not measured on these frames lately, the CPU takes 15 ms of a 40 ms "
              "frame");
    s.router.switch_to(hy::Side::Gpu, s.now(), go->reason);
    const auto back = s.gpu_until(40, 18, kFrame, 500);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->reason, "the CPU would take 15 ms of a 40 ms frame, the GPU 18 ms");
    s.router.switch_to(hy::Side::Cpu, s.now(), back->reason);
    EXPECT_EQ(lines.lines().back(),
              "The GPU's verified try came back (1 this session, KX-147): the next no sooner than 120 s");
    EXPECT_EQ(s.router.verified_wait(), std::chrono::seconds(120));

    // Within the wait no verified try is due, whatever the CPU does; after it one is.
    s.cpu_frames(8, 15, kFrame, 1000);
    s.router.around().in_between_at = s.now();
    EXPECT_FALSE(s.router.measure_due(s.now()));
    s.wait(120000);
    s.router.around().in_between_at = s.now();
    EXPECT_EQ(s.router.measure_due(s.now()), 15.0f);
}

}  // namespace

namespace {

// A try where the GPU is quicker but no frame is as heavy as those that sent
// frames to it: after 60 s it is weighed on what it draws from there, and
// judged like the quicker side.
TEST(RouterTry, AQuickerTryIsRebasedAndJudged) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.router.set_try_pending();
    s.to_gpu(100, 5);
    EXPECT_FALSE(s.gpu_until(61, 20, kFrame, 1000));
    EXPECT_EQ(s.router.try_state(), hy::TryState::Judged);
    const auto all = lines.lines();
    for (const std::string line :
         {"Router: the GPU's try is weighed on what it drew from here: 60 s on the GPU without 9 frames as heavy as "
          "those that sent frames to it (KX-199)",
          "Router: the GPU's one try took 20 ms a frame, the CPU 100: the faster side draws from here (KX-199)"}) {
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
    }
}

// GPU times taken while content loads are not weighed; slow ones for a second
// end the stretch, loudly.
TEST(RouterRecords, SlowFramesCutALoadStretchShort) {
    pennon::testing::LogLines lines(std::string(hy::kRouterLogTarget));
    Script s;
    s.to_gpu(30, 5);
    for (int i = 0; i < 6; ++i) s.gpu(20);  // three left out, three measured
    s.router.open_load_stretch(s.now(), 2);
    s.wait(250);
    s.router.note_gpu_took(false, true, false, s.now(), 20, s.now());
    EXPECT_EQ(s.router.gpu_frames_measured(), 3u);
    for (int i = 0; i < 5; ++i) {
        s.wait(250);
        s.router.note_gpu_took(false, true, false, s.now(), 200, s.now());
    }
    EXPECT_FALSE(s.router.load_stretch_open());
    EXPECT_EQ(s.router.gpu_frames_measured(), 3u);
    EXPECT_EQ(lines.lines().back(),
              "Router: 1 frames over 1.5 s weren't weighed on the GPU side, drawn as content loaded (2 loads in flight "
              "at most): the GPU's frames took over 4 frames' time (200 ms of 40) for 1 s: weighed as they come, until "
              "the loads finish (KX-131)");
}

TEST(RouterRecords, TheGpuIsKnownForAMinuteOnLikeWork) {
    Script s;
    s.cpu_frames(4, 30);
    s.router.note_gpu(s.now(), 20);
    EXPECT_EQ(s.router.gpu_known(s.now()), 20.0f);
    s.wait(60000);
    EXPECT_EQ(s.router.gpu_known(s.now()), 20.0f);
    s.wait(1000);
    EXPECT_FALSE(s.router.gpu_known(s.now()));  // 61 s old

    // Measured on work more than twice as heavy as the CPU's recent work: not known for it.
    Script heavy;
    heavy.to_gpu(30, 5);
    for (int i = 0; i < 5; ++i) heavy.gpu(20, Estimate{400000, 600000, 0, 0, 0});
    heavy.router.switch_to(hy::Side::Cpu, heavy.now(), "a test");
    heavy.cpu_frames(7, 30);
    EXPECT_FALSE(heavy.router.gpu_known(heavy.now()));
}

}  // namespace

}  // namespace try_test
