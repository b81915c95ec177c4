/*
 * Checks phase totals against a hand-driven clock, so the expected sums are exact. Each test
 * resets the totals, runs nested, threaded or throwing calls of timed, then reads count and time
 * back through total.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/common/phase_timer.hpp"
#include "platform/clock.hpp"

namespace phase_timer_test {

using namespace pennon_common::phase_timer;
using namespace std::chrono_literals;

TEST(PhaseTimer, NestedSamePhaseCountsOnceOthersNest) {
    reset();
    pennon_platform::ManualClock clock;
    int r = timed(Phase::ScriptInit, [&] {
        // The outer call covers 5 + 7 + 3 = 15 ms; the inner ScriptInit adds neither a second
        // count nor its 7 ms again.
        clock.advance(5ms);
        timed(Phase::ScriptInit, [&] { clock.advance(7ms); });
        timed(Phase::AbcParse, [&] { clock.advance(3ms); });
        return 42;
    });
    EXPECT_EQ(r, 42);
    EXPECT_EQ(total(Phase::ScriptInit).count, 1u);
    EXPECT_EQ(total(Phase::ScriptInit).time, 15ms);
    EXPECT_EQ(total(Phase::AbcParse).count, 1u);
    EXPECT_EQ(total(Phase::AbcParse).time, 3ms);
    timed(Phase::ScriptInit, [&] { clock.advance(1ms); });
    EXPECT_EQ(total(Phase::ScriptInit).count, 2u);
    EXPECT_EQ(total(Phase::ScriptInit).time, 16ms);
}

TEST(PhaseTimer, PerThread) {
    reset();
    std::thread([] { timed(Phase::GlyphShape, [] {}); }).join();
    EXPECT_EQ(total(Phase::GlyphShape).count, 0u);
}

TEST(PhaseTimer, ExceptionStillUnwindsTheDepth) {
    reset();
    pennon_platform::ManualClock clock;
    EXPECT_THROW(timed(Phase::MethodPrepare,
                       [&] {
                           clock.advance(2ms);
                           throw 1;
                       }),
                 int);
    // Had the throw left the phase open, this call would pass as nested and the count would stay
    // at 1.
    timed(Phase::MethodPrepare, [&] { clock.advance(1ms); });
    EXPECT_EQ(total(Phase::MethodPrepare).count, 2u);
    EXPECT_EQ(total(Phase::MethodPrepare).time, 3ms);
}

}  // namespace phase_timer_test
