#include "core/scripting/timers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pennon_core::timers_test {
namespace {

// Records the order of the calls; a hook lets a callback act on the schedule.
struct Recorder : TimerRunner {
    std::vector<std::int32_t> calls;
    std::function<bool(TimerId)> hook;
    bool run(const TimerCallback&, TimerId id) override {
        calls.push_back(id.number);
        return hook ? hook(id) : false;
    }
};

TimerCallback callback() { return Avm1FunctionCallback{}; }

TEST(Timers, IntervalsRunAtMostSixtyTimesASecond) {
    struct Case {
        std::uint64_t interval_ms;
        int runs_in_one_second;  // 1 ms ticks; a timer runs once its due time is passed
    };
    for (Case c : {Case{0, 60}, Case{16, 60}, Case{17, 58}, Case{100, 9}}) {
        Timers timers;
        Recorder rec;
        timers.add_timer(callback(), c.interval_ms, false, TimerKind::Script);
        for (int ms = 0; ms < 1000; ++ms) timers.update_timers(1.0, rec);
        EXPECT_EQ(static_cast<int>(rec.calls.size()), c.runs_in_one_second) << c.interval_ms << " ms";
    }
}

TEST(Timers, EqualDueTimesRunInCreationOrder) {
    Timers timers;
    Recorder rec;
    auto late = timers.add_timer(callback(), 20, true, TimerKind::Script);   // due 20,000
    timers.update_timers(2.0, rec);                                          // clock 2,000
    auto early = timers.add_timer(callback(), 18, true, TimerKind::Script);  // due 20,000 too
    auto first = timers.add_timer(callback(), 10, true, TimerKind::Script);
    timers.update_timers(30.0, rec);
    EXPECT_EQ(rec.calls, (std::vector<std::int32_t>{first.number, late.number, early.number}));
}

TEST(Timers, AtMostTenPerTickWithTheClockPulledBack) {
    Timers timers;
    Recorder rec;
    for (int i = 0; i < 30; ++i) timers.add_timer(callback(), 0, true, TimerKind::Script);
    struct Step {
        std::size_t ran;
        std::uint64_t clock_after;
    };
    // All are due at 16,666 us; after ten, the clock waits 100 us before that.
    for (Step expect : {Step{10, 16'566}, Step{20, 16'566}, Step{30, 116'566}}) {
        auto next = timers.update_timers(100.0, rec);
        EXPECT_EQ(rec.calls.size(), expect.ran);
        EXPECT_EQ(timers.cur_time(), expect.clock_after);
        if (expect.ran < 30) {
            ASSERT_TRUE(next);
            EXPECT_DOUBLE_EQ(*next, 0.1);
        } else {
            EXPECT_FALSE(next);
        }
    }
    for (std::int32_t i = 0; i < 30; ++i) EXPECT_EQ(rec.calls[i], i + 1);
}

TEST(Timers, CallbacksThatChangeTheSchedule) {
    Timers timers;
    Recorder rec;
    TimerId self{}, made{};
    self = timers.add_timer(callback(), 0, false, TimerKind::Script);
    rec.hook = [&](TimerId id) {
        if (id == self) {
            // A zero-delay timeout made while running waits for the next tick.
            made = timers.add_timer(callback(), 0, true, TimerKind::Script);
            EXPECT_TRUE(timers.take(self));  // clearing its own interval
        }
        return false;
    };
    timers.update_timers(20.0, rec);
    EXPECT_EQ(rec.calls, std::vector<std::int32_t>{self.number});
    EXPECT_EQ(timers.size(), 1u);
    timers.update_timers(20.0, rec);
    EXPECT_EQ(rec.calls, (std::vector<std::int32_t>{self.number, made.number}));
    EXPECT_EQ(timers.size(), 0u);
}

TEST(Timers, ARunnerEndsATimerForGood) {
    Timers timers;
    Recorder rec;
    rec.hook = [](TimerId) { return true; };  // an AS3 closure answering true
    timers.add_timer(Avm2ClosureCallback{}, 0, false, TimerKind::Object);
    timers.update_timers(100.0, rec);
    timers.update_timers(100.0, rec);
    EXPECT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(timers.size(), 0u);
}

// A re-timed timer is due one full new interval after the re-timing, also
// when it re-times itself from its own callback or waits among the timers
// added during a run; an unknown id changes nothing.
TEST(Timers, RetimingCountsTheNewIntervalFromNow) {
    Timers timers;
    Recorder rec;
    const TimerId a = timers.add_timer(callback(), 100, false, TimerKind::Object);  // due 100,000
    timers.update_timers(60.0, rec);
    EXPECT_TRUE(timers.retime(a, 50));  // due 110,000 now
    timers.update_timers(45.0, rec);    // 105,000
    EXPECT_TRUE(rec.calls.empty());
    timers.update_timers(6.0, rec);  // 111,000
    EXPECT_EQ(rec.calls, std::vector<std::int32_t>{a.number});
    TimerId b{};
    rec.hook = [&](TimerId id) {
        if (id == a) {
            EXPECT_TRUE(timers.retime(a, 200));  // from 161,000 on: due 361,000
            b = timers.add_timer(callback(), 10, false, TimerKind::Object);
            EXPECT_TRUE(timers.retime(b, 30));  // still waiting: due 191,000
        }
        return false;
    };
    timers.update_timers(50.0, rec);  // 161,000: a's second run (due at 160,000)
    rec.hook = nullptr;
    EXPECT_EQ(timers.size(), 2u);
    timers.update_timers(31.0, rec);  // 192,000
    EXPECT_EQ(rec.calls, (std::vector<std::int32_t>{a.number, a.number, b.number}));
    timers.update_timers(168.0, rec);  // 360,000: b again and again, but not a
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), a.number), 2);
    timers.update_timers(2.0, rec);
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), a.number), 3);
    EXPECT_FALSE(timers.retime(TimerId{TimerKind::Object, 77}, 10));
}

TEST(Timers, IdsAndDelays) {
    EXPECT_EQ(next_timer_object_number(-2), 0);
    EXPECT_EQ(next_timer_object_number(2147483647), -2147483647 - 1);
    EXPECT_EQ(next_timer_object_number(5), 6);
    struct Case {
        double delay;
        std::uint64_t ms;
    };
    for (Case c : {Case{-5.0, 0}, Case{std::nan(""), 0}, Case{16.9, 16}, Case{1e300, UINT64_MAX}})
        EXPECT_EQ(timer_delay_ms(c.delay), c.ms) << c.delay;
    // A huge delay saturates instead of wrapping to "due now".
    Timers timers;
    Recorder rec;
    timers.add_timer(callback(), UINT64_MAX, true, TimerKind::Script);
    timers.update_timers(1e12, rec);
    EXPECT_TRUE(rec.calls.empty());
}

}  // namespace
}  // namespace pennon_core::timers_test
