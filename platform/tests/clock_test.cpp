/*
 * Checks that now() and wall_now() move by themselves until a ManualClock exists, then only by
 * what is added to it, and that the system clock returns once it is gone. A manual clock takes
 * over when constructed and hands back when destroyed, so block scopes set both moments. Short
 * real sleeps show whether time passes without an advance.
 */
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace pennon_platform::clock_test {
namespace {

using namespace std::chrono_literals;

TEST(Clock, SystemClockMovesForward) {
    Instant a = now();
    std::this_thread::sleep_for(2ms);
    Instant b = now();
    EXPECT_GE(b - a, 2ms);
}

TEST(Clock, ManualClockReplacesAndRestores) {
    Instant before = now();
    {
        ManualClock clock;
        Instant start = now();
        EXPECT_GE(start, before);
        std::this_thread::sleep_for(3ms);
        EXPECT_EQ(now(), start) << "a manual clock only moves when advanced";
        clock.advance(10min);
        EXPECT_EQ(now(), start + 10min);
        EXPECT_EQ(clock.now(), now());
    }
    // The system clock is back: it moves by itself again.
    Instant a = now();
    std::this_thread::sleep_for(2ms);
    EXPECT_GT(now(), a);
}

// Dates read the wall clock: under a manual clock it moves with it alone, so
// a movie's Date deltas are its timers' deltas.
TEST(Clock, WallClockMovesWithTheManualClock) {
    const auto real_before = std::chrono::system_clock::now();
    ManualClock clock;
    const auto start = wall_now();
    EXPECT_GE(start, real_before);
    // The manual wall clock starts from the real one; a minute leaves room for a slow machine.
    EXPECT_LT(start - real_before, 1min);
    std::this_thread::sleep_for(3ms);
    EXPECT_EQ(wall_now(), start);
    clock.advance(250ms);
    EXPECT_EQ(wall_now() - start, 250ms);
    {
        // The inner clock goes on from the outer one's 250 ms, and its own second remains after it
        // is gone: 250 + 1000 = 1250 ms.
        ManualClock inner;
        inner.advance(1s);
        EXPECT_EQ(wall_now() - start, 1250ms);
    }
    clock.advance(10min);
    EXPECT_EQ(wall_now() - start, 10min + 1250ms);
}

TEST(Clock, ManualClockNeverRunsBackwards) {
    ManualClock clock(Instant(1h));
    // Neither a negative step nor a target in the past moves the clock from 1 h; only the later
    // target does.
    clock.advance(-5s);
    EXPECT_EQ(now(), Instant(1h));
    clock.advance_to(Instant(30min));
    EXPECT_EQ(now(), Instant(1h));
    clock.advance_to(Instant(2h));
    EXPECT_EQ(now(), Instant(2h));
}

TEST(Clock, NestedManualClocksCarryOn) {
    ManualClock outer(Instant(100s));
    {
        ManualClock inner;
        EXPECT_EQ(now(), Instant(100s));
        inner.advance(5s);
        EXPECT_EQ(outer.now(), Instant(105s));
    }
    EXPECT_EQ(now(), Instant(105s)) << "the outer clock must not jump back";
    outer.advance(1s);
    EXPECT_EQ(now(), Instant(106s));
}

TEST(Clock, AdvancesFromManyThreadsAddUp) {
    ManualClock clock(Instant(0s));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads of 10000 steps of 1 us make 40000 us, and a single lost update would
            // leave less. The now() call reads while other threads write.
            for (int i = 0; i < 10000; ++i) {
                clock.advance(1us);
                (void)now();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(now(), Instant(40000us));
}

}  // namespace
}  // namespace pennon_platform::clock_test
