// The GPU keep-alive's notes of given work and its stop.
#include "render/gpu/device/keep_alive.hpp"
#include "base/tests/capture.hpp"

#include <gtest/gtest.h>

#include <future>

namespace pennon_render_gpu::keep_alive {
namespace {

using namespace std::chrono_literals;

// A gap counts as bridged when it is longer than 229 ms and bridging was set during it: 230
// counts, 229 does not, and 300 without the flag does not either. Each note clears the flag, so it
// has to be set again for the next gap.
TEST(KeepAliveNotes, GapsBridgedOverTwoHundredAndTwentyNineMillisecondsCount) {
    pennon_platform::ManualClock clock;
    Shared s;
    struct Case {
        std::chrono::milliseconds gap;
        bool bridging;
        std::uint64_t counted;
    };
    const Case cases[] = {{300ms, true, 1}, {200ms, true, 0}, {230ms, true, 1}, {229ms, true, 0}, {300ms, false, 0}};
    // Gives the first case a starting point to measure its gap from.
    s.note_given(0);
    for (const Case& c : cases) {
        clock.advance(c.gap);
        s.bridging.store(c.bridging);
        // The counter is shared by the whole process, so differences are compared, not totals.
        const std::uint64_t before = BRIDGED.load();
        s.note_given(0);
        EXPECT_EQ(BRIDGED.load() - before, c.counted) << c.gap.count() << " ms";
        EXPECT_FALSE(s.bridging.load());
    }
}

// Kinds 0 and 2 move the frame stamp; 1 and 3 leave it alone. A stamp is the clock's milliseconds
// plus one: 10 ms gives 11, and three more steps of 5 ms give 26.
TEST(KeepAliveNotes, OnlyFrameWorkMovesTheFrameStampAndWakesTheWatcher) {
    pennon_platform::ManualClock clock;
    Shared s;
    s.waiting.store(true);
    clock.advance(10ms);
    s.note_given(0);
    const std::uint64_t frame = s.last_frame_work.load();
    EXPECT_EQ(frame, 11u);
    for (int kind : {1, 3}) {
        clock.advance(5ms);
        s.note_given(kind);
        EXPECT_EQ(s.last_frame_work.load(), frame) << kind;
        EXPECT_EQ(s.last_given.load(), s.previous_given.load());
    }
    clock.advance(5ms);
    s.note_given(2);
    EXPECT_EQ(s.last_frame_work.load(), 26u);
}

TEST(KeepAliveStop, AWatcherThatStopsIsJoined) {
    pennon::testing::ScopedCapture log;
    std::atomic<bool> ended{false};
    {
        // The body runs on the watcher's thread and has to return once stop is set; waiting on
        // changed under the lock lets the stop wake it.
        auto k = KeepAlive::start([&](Shared& s) {
            std::unique_lock guard(s.lock);
            s.waiting.store(true);
            s.changed.wait(guard, [&] { return s.stop.load(); });
            ended.store(true);
        });
        ASSERT_TRUE(k);
    }
    // Leaving the block destroyed the KeepAlive, so ended can be relied on here only because that
    // waited for the body to return.
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(log->count_containing("GPU keep-alive still in a submit"), 0u);
}

// Destroying a KeepAlive must not hang on a driver call that never returns, so after one second
// the thread is left behind with a warning.
TEST(KeepAliveStop, AWatcherStuckInASubmitIsLeftAfterASecondWithTheWarning) {
    pennon::testing::ScopedCapture log;
    std::promise<void> submit_returns;
    auto returns = submit_returns.get_future().share();
    std::promise<void> in_submit;
    std::shared_ptr<Shared> shared;
    {
        auto k = KeepAlive::start([&, returns](Shared&) {
            in_submit.set_value();
            returns.wait();  // a driver call that does not come back
        });
        ASSERT_TRUE(k);
        // A second owner of the state, so the test can still look at it once the KeepAlive is
        // gone.
        shared = k->shared();
        // Makes sure the thread is already stuck; otherwise the stop could come before the body
        // had begun.
        in_submit.get_future().wait();
        const auto began = std::chrono::steady_clock::now();
        k.reset();
        // Bounded by the one-second stop wait, not by the stuck thread.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
    }
    EXPECT_EQ(log->count_containing("GPU keep-alive still in a submit after 1000 ms: left to end by itself"), 1u);
    EXPECT_TRUE(shared->stop.load());
    EXPECT_FALSE(shared->finished.load());
    // Lets the body return. The wait below then holds the test open until the thread has finished,
    // since its body refers to locals of this test.
    submit_returns.set_value();
    // The thread ends by itself on the state it shares.
    std::unique_lock guard(shared->lock);
    shared->changed.wait(guard, [&] { return shared->finished.load(); });
}

}  // namespace
}  // namespace pennon_render_gpu::keep_alive
