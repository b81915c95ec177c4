// The performance log: its switch, late wake-ups, long callbacks, the periodic
// line's percentiles and the run facts of a summary.
#include <gtest/gtest.h>

#include "desktop/window/perf_log.hpp"
#include "desktop/window/schedule.hpp"

namespace pennon_window::perf_log_test {
namespace {

using namespace std::chrono_literals;

TEST(PerfLogSwitch, PeriodFromTheEnvironmentValue) {
    struct Case {
        std::optional<std::string_view> value;
        // Blanks around the number and fractions are accepted. Zero, negative and non-finite
        // values, trailing text such as "2s" and an unset variable leave the log off. 1e30 is a
        // finite number, but as seconds it is far beyond a 64-bit count of nanoseconds.
        std::optional<Duration> period;
    } cases[] = {
        {" 2.5 ", Duration(2500ms)}, {"1", Duration(1s)},  {"0", std::nullopt},    {"-3", std::nullopt},
        {"often", std::nullopt},     {"", std::nullopt},   {"nan", std::nullopt},  {"inf", std::nullopt},
        {"1e30", std::nullopt},      {"2s", std::nullopt}, {"\xff", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report_period(c.value), c.period) << (c.value ? *c.value : "unset");
        PerfLog log(report_period(c.value));
        // The report exists exactly when there is a period; without one the log still counts but
        // has no periodic line.
        EXPECT_EQ(log.report.has_value(), c.period.has_value());
    }
}

TEST(PerfLogLateWakes, OneLineASecondAndTheRestCounted) {
    pennon_platform::ManualClock clock;
    PerfLog log;
    // 49 ms is just under the bound and is neither logged nor counted; 50 ms is the first lateness
    // that is both.
    EXPECT_EQ(log.start_turn(clock.now(), Duration(49ms)), std::nullopt);
    EXPECT_EQ(log.late_wakes, 0u);
    EXPECT_EQ(log.start_turn(clock.now(), Duration(50ms)),
              "Woke up 50 ms late for the next frame: the system kept the game waiting");
    clock.advance(300ms);
    // 300 ms and then 600 ms after the first line, so both wakes are counted but held back, even
    // the one that was 2 s late.
    EXPECT_EQ(log.start_turn(clock.now(), Duration(70ms)), std::nullopt);
    clock.advance(300ms);
    EXPECT_EQ(log.start_turn(clock.now(), Duration(2s)), std::nullopt);
    clock.advance(400ms);
    // A full second after the first line a new one may be written, and it reports the two held
    // back.
    EXPECT_EQ(log.start_turn(clock.now(), Duration(80ms)),
              "Woke up 80 ms late for the next frame: the system kept the game waiting; 2 more since the last one "
              "logged");
    // The wakes of 50 ms, 70 ms, 2 s and 80 ms; rationing the lines doesn't touch the total.
    EXPECT_EQ(log.late_wakes, 4u);
}

TEST(PerfLogCallbacks, HundredMillisecondsCountAndLinesAreRationed) {
    pennon_platform::ManualClock clock;
    PerfLog log;
    // One nanosecond short of 100 ms: the bound is compared at full precision, not after rounding
    // to milliseconds.
    EXPECT_EQ(log.note_callback("a task", Duration(99'999'999ns), clock.now()), std::nullopt);
    EXPECT_EQ(log.long_callbacks, 0u);
    EXPECT_EQ(log.note_callback("a task", Duration(100ms), clock.now()), "Long callback: a task took 100 ms");
    EXPECT_EQ(log.note_callback("a task", Duration(250ms), clock.now()), std::nullopt);
    clock.advance(1s);
    EXPECT_EQ(log.note_callback("a task", Duration(120ms), clock.now()),
              "Long callback: a task took 120 ms (1 more since the last line)");
    EXPECT_EQ(log.long_callbacks, 3u);
    // The 250 ms call got no line of its own, yet it is still kept as the longest.
    EXPECT_EQ(log.longest_callback, Duration(250ms));
}

TEST(PerfLogLine, PercentilesAndPerFrameTimes) {
    // Frame times come in microseconds and in no order, and leave in milliseconds. Sorted they are
    // 10, 20, 30, 40, and p50 is the upper of the middle two, 30 and not 25. The CPU totals are
    // divided by the four frames: 8 / 4 = 2, 4 / 4 = 1, 2 / 4 = 0.5.
    const FrameStats s =
        frame_stats({40'000, 10'000, 30'000, 20'000}, 2.0, Duration(8ms), Duration(4ms), Duration(2ms));
    EXPECT_EQ(s.p50, 30.0);
    EXPECT_EQ(s.p95, 40.0);
    EXPECT_EQ(s.p99, 40.0);
    EXPECT_EQ(s.max, 40.0);
    EXPECT_EQ(stats_line(s),
              "2.0s frames=4 frame_ms p50=30.00 p95=40.00 p99=40.00 max=40.00 | cpu_ms/frame scripts=2.000 "
              "render=1.000 present=0.500");
    // Without frames the percentiles are 0 and the CPU time is divided by one instead of zero, so
    // 3 ms stays 3.
    const FrameStats none = frame_stats({}, 1.0, Duration(3ms), {}, {});
    EXPECT_EQ(none.p50 + none.p95 + none.p99 + none.max, 0.0);
    EXPECT_EQ(none.scripts, 3.0);
}

TEST(PerfLogLine, WrittenAtItsPeriodOnlyWhenSwitchedOn) {
    pennon_platform::ManualClock clock;
    PerfLog off;
    off.start_turn(clock.now());
    off.note_frame(16ms);
    clock.advance(10s);
    EXPECT_EQ(off.log_stats(clock.now()), std::nullopt);

    PerfLog on(Duration(2s));
    on.start_turn(clock.now());
    for (int i = 0; i < 3; ++i) on.note_frame(Duration(20ms));
    on.note_cpu(Duration(3ms), Duration(6ms), Duration(9ms));
    // One millisecond short of the 2 s period, so nothing is written and the frames stay for the
    // next call.
    clock.advance(1999ms);
    EXPECT_EQ(on.log_stats(clock.now()), std::nullopt);
    clock.advance(1ms);
    EXPECT_EQ(on.log_stats(clock.now()),
              "2.0s frames=3 frame_ms p50=20.00 p95=20.00 p99=20.00 max=20.00 | cpu_ms/frame scripts=1.000 "
              "render=2.000 present=3.000");
    ASSERT_TRUE(on.report);
    // Writing the line empties the list for the next period but keeps its storage, so noting
    // frames doesn't allocate anew each time.
    EXPECT_TRUE(on.report->frame_us.empty());
    EXPECT_GE(on.report->frame_us.capacity(), 16'384u) << "room taken once";
}

TEST(PerfLogSummary, LateWakesLongCallbacksAndRunFacts) {
    SummaryFigures f;
    f.seconds = 60;
    f.frames = 1800;
    f.late_wakes = 2;
    f.long_callbacks = 1;
    f.longest_callback = 130ms;
    const std::string line = summary_line(f);
    EXPECT_NE(line.find("no freezes, 2 late wakes, 1 long callbacks (longest 130 ms)"), std::string::npos) << line;
    const auto facts = run_facts(f, {33'000, 34'000, 33'000, 50'000}, "high");
    // The rate is 1800 frames over 60 s, whereas the median and p95 come from the four times
    // passed in. Sorted they are 33, 33, 34, 50, so the median is the upper middle one, 34.
    EXPECT_EQ(facts.game_fps, 30.0);
    EXPECT_EQ(facts.frame_ms_median, 34.0);
    EXPECT_EQ(facts.frame_ms_p95, 50.0);
    EXPECT_EQ(facts.quality, "high");
}

}  // namespace
}  // namespace pennon_window::perf_log_test
