/*
 * The tests feed a SceneWatch hand-made times and counts and check what it decides. look() takes
 * the samples and returns true when it detects a scene change; maybe_start_boost(), hold() and
 * cycle_ended() then act on that change, so most tests first make look() fire. The last test
 * leaves those calls to GcPacer, run frame by frame over an arena, and compares the exact log
 * lines. Time comes from a manual clock or from the time points passed in, so the tests do not
 * wait.
 */
#include "core/frame/scene_watch.hpp"

#include <gtest/gtest.h>

#include "core/frame/gc_pacer.hpp"
#include "core/frame/tests/pacer_support.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::scene_watch_test {
namespace {

using namespace std::chrono_literals;
constexpr std::uint64_t MiB = 1u << 20;

// The least count here is 10, not the first sample of 20. With 149 more the third sample is 159
// and nothing fires; with 150 more it is 160 and the change is detected. Measured from 20 the rise
// would be only 140, so the test also shows which sample is the base.
TEST(SceneWatch, DetectionNeeds150MoreThanTheLeastOfTheLastHalfSecond) {
    pennon_platform::ManualClock clock;
    for (std::size_t more : {149u, 150u}) {
        SceneWatch w;
        const auto t = pennon_platform::now();
        EXPECT_FALSE(w.look(t, 20, true));
        EXPECT_FALSE(w.look(t + 100ms, 10, true));
        EXPECT_EQ(w.look(t + 200ms, 10 + more, true), more == 150);
    }
}

TEST(SceneWatch, ASecondBurstCountsOnlyFourSecondsAfterTheBoostStarted) {
    pennon_platform::ManualClock clock;
    SceneWatch w;
    auto t = pennon_platform::now();
    w.look(t, 0, true);
    ASSERT_TRUE(w.look(t, 150, true));
    // With no loads in flight one second after the detection, this call has to set settled_at. The
    // rest of the test counts its times from there.
    w.maybe_start_boost(t + 1s, 0, kHoldFollowRam, std::nullopt, [] { return true; });
    ASSERT_TRUE(w.settled_at.has_value());
    t = *w.settled_at;
    w.look(t + 2s, 150, true);
    // A rise from 150 to 300 would be enough for a detection, but it comes 2.1 s after the boost
    // started and is ignored.
    EXPECT_FALSE(w.look(t + 2s + 100ms, 300, true));
    // These samples keep the count level at 300. The one at 4.8 s is within half a second of the
    // last look, so the base there is 300 and 450 is exactly 150 more.
    for (auto at : {3s, 4s}) w.look(t + at, 300, true);
    w.look(t + 4800ms, 300, true);
    EXPECT_TRUE(w.look(t + 5s, 450, true));
    EXPECT_EQ(w.scene_changes, 2u);
}

TEST(SceneWatch, HoldByTheRoomUnderTheCeiling) {
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    SceneWatch w;
    // The scene's time is set by hand, so hold() can be tested without a detection by look().
    w.scene_at = pennon_platform::now();
    EXPECT_EQ(w.hold(CeilingRoom{300 * MiB, 1024 * MiB}, false), kHoldOff);
    // An off decision stays off, as the 900 MB call below shows, so it has to be cleared before
    // the hold can go on.
    w.hold_decision = kHoldUndecided;
    EXPECT_EQ(w.hold(CeilingRoom{400 * MiB, 1024 * MiB}, false), kHoldOn);
    // Once on, the hold stays on down to exactly 100 MB, although 300 MB was too little to turn it
    // on. The gap keeps the decision from flipping with small changes of the room.
    EXPECT_EQ(w.hold(CeilingRoom{100 * MiB, 1024 * MiB}, false), kHoldOn);
    EXPECT_EQ(w.hold(CeilingRoom{99 * MiB, 1024 * MiB}, false), kHoldOff);
    EXPECT_EQ(w.hold(CeilingRoom{900 * MiB, 1024 * MiB}, false), kHoldOff);  // off stays off
    EXPECT_EQ(w.hold(std::nullopt, false), kHoldFollowRam);
    // Repeating an unchanged answer writes nothing: the seven calls to hold() leave four lines,
    // one for each change of the decision.
    EXPECT_EQ(w.hold(std::nullopt, false), kHoldFollowRam);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Scene change: the collector's hold is off, 300 MB of room under the ceiling (100 MB "
                               "needed; KX-225)",
                               "Scene change: the collector's hold goes on by the room under the ceiling, 400 MB of "
                               "it, 100 MB needed (KX-225)",
                               "Scene change: the collector's hold is off, 99 MB of room under the ceiling (100 MB "
                               "needed; KX-225)",
                               "Scene change: the collector's hold follows the RAM class (no ceiling reading; KX-225)",
                           }));
}

// A cycle already running at the detection may have marked the old scene as live, so its end at 1
// s proves nothing. The next end, at 2 s, counts, and the time is measured from the detection, not
// from the first end.
TEST(SceneWatch, TheOldSceneCountsAsCollectedAfterTheSecondCycleWhenOneWasRunning) {
    pennon_platform::ManualClock clock;
    SceneWatch w;
    const auto t = pennon_platform::now();
    w.look(t, 0, false);
    ASSERT_TRUE(w.look(t, 200, false));
    w.cycle_ended(t + 1s);
    EXPECT_FALSE(w.collected.has_value());
    w.cycle_ended(t + 2s);
    ASSERT_TRUE(w.collected.has_value());
    EXPECT_EQ(w.collected->second, 2s);
}

TEST(SceneWatch, BoostWaitsForTheLoadsUpToTheCap) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    SceneWatch w;
    const auto t = pennon_platform::now();
    w.look(t, 0, true);
    ASSERT_TRUE(w.look(t, 200, true));
    // The three loads never finish, so only the cap can start the boost. The loop runs to 12 s,
    // past the expected 10 s, and a cap that never came would leave settled_at empty and stop at
    // the assertion below.
    for (int ms = 0; ms <= 12000 && !w.settled_at; ms += 100)
        w.maybe_start_boost(t + std::chrono::milliseconds(ms), 3, kHoldOn, CeilingRoom{500 * MiB, 2048 * MiB},
                            [] { return false; });
    ASSERT_TRUE(w.settled_at.has_value());
    EXPECT_EQ(*w.settled_at - t, 10s);
    // The need grows with the ceiling: 128 MB for 2048 MB here, against 100 MB for the 1024 MB of
    // the other tests.
    EXPECT_EQ(log.lines().back(),
              "Scene change: the collector's boost starts after 10000 ms held while the new scene loaded (loads still "
              "running at the cap; KX-132; room 500 MB, needs 128 MB, by the room; KX-225)");
}

// A whole episode through the pacer on a real arena, with its exact lines.
TEST(SceneWatch, AnEpisodeThroughThePacer) {
    pennon_platform::ManualClock clock;
    testing::QuietGiveBacks quiet(clock);
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    auto arena = pennon_gc::Arena<testing::Root>([](pennon_gc::Mutation&) { return testing::Root{}; });
    testing::grow_chain(arena, 5000);
    // The arena sleeps through the first frames, so that the cycle timed is
    // the one the detection starts.
    pennon_gc::Pacing pacing;
    pacing.wake_factor = 0.5;
    arena.set_pacing(pacing);
    testing::TimedArena timed(arena, clock, 0.25);
    // Fixed answers: with no loads the boost waits only for the quiet half second, and memory is
    // never tight. Only the orphan count changes during the run.
    struct S : PacerServices {
        std::size_t orphans = 10;
        std::size_t orphan_count() override { return orphans; }
        std::uint32_t loads_in_flight() override { return 0; }
        bool memory_is_tight() override { return false; }
        bool memory_is_short() override { return false; }
        std::uint64_t count_owners() override { return 0; }
    } s;
    ProcessReadings r;
    // The limit less the use leaves 1024 - 624 = 400 MB, the room named in the expected lines.
    r.limit = 1024 * MiB;
    r.used = 624 * MiB;
    r.gpu_in_used = true;
    GcPacer pacer;
    const auto start = pennon_platform::now();
    for (int frame = 0; frame < 150; ++frame) {
        // The count goes from 10 to 160, exactly the 150 that a detection needs, after two frames
        // have set the base.
        if (frame == 2) s.orphans = 160;
        // Garbage for the collector while the first frames run.
        if (frame < 60) {
            arena.mutate([](pennon_gc::Mutation& mc, testing::Root&) {
                for (int i = 0; i < 2000; ++i) mc.alloc<testing::Blob>();
            });
        }
        pacer.frame_ran = true;
        pacer.step(timed, s, r);
        // Each frame ends at a fixed distance from the start, so timing errors do not add up. The
        // 150 frames cover 3 s.
        clock.advance_to(start + std::chrono::milliseconds(20 * (frame + 1)));
    }
    EXPECT_EQ(pacer.scene.scene_changes, 1u);
    EXPECT_FALSE(pacer.scene.episode_open());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "Scene change: 150 clips left the stage at once; the collector gets 6 ms of each frame for 4 s once "
                  "the loads in flight finish",
                  "Scene change: the collector's hold goes on by the room under the ceiling, 400 MB of it, 100 MB "
                  "needed (KX-225)",
                  // The cycle started early at the detection ends within that step.
                  "Scene change: the old scene was collected 0 ms after it left the stage; memory isn't tight: given "
                  "back once the join settles",
                  "Scene change: the collector's boost starts after 500 ms held while the new scene loaded (nothing "
                  "loaded for 0.5 s; KX-132; room 400 MB, needs 100 MB, by the room; KX-225)",
              }));
}

}  // namespace
}  // namespace pennon_core::scene_watch_test
