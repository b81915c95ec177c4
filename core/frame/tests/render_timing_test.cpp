/*
 * Feeds note_render made-up frame times on a manual clock and checks the slow-second count, the
 * sample window and the periodic log line. The first call only starts the timing; a later one, a
 * second on, turns the work and frames gathered in the pacer into one average sample. Fields must
 * therefore be set before the call that reads them.
 */
#include "core/frame/render_timing.hpp"

#include <gtest/gtest.h>

#include "core/frame/gc_pacer.hpp"
#include "memory/memory_owners.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::render_timing_test {
namespace {

using namespace std::chrono_literals;

struct Report : ReportServices {
    // Counts the calls, so a test can tell that the owners were counted with the report and not on
    // the earlier renders.
    int owners = 0;
    std::string route_summary() override { return "routes: cpu 100%"; }
    ReportCounts counts() override { return {2, 3, 4, 1}; }
    void count_owners() override { ++owners; }
};

// One second with `frames` frames of `ms` each.
void second(pennon_platform::ManualClock& clock, GcPacer& p, pennon_memory::frame_room::FrameRoom& room, Report& r,
            int frames, std::chrono::microseconds ms) {
    // Work is added as a sum because the sample is an average: 10 frames of 10 ms add 100 ms and
    // give a sample of 10.
    p.frame_work += ms * frames;
    p.second_frames += frames;
    clock.advance(1s);
    note_render(p, room, RenderSample{pennon_platform::now()}, r);
}

TEST(RenderTiming, SlowSecondsAndTheSampleWindow) {
    pennon_platform::ManualClock clock;
    GcPacer p;
    pennon_memory::frame_room::FrameRoom room;
    Report r;
    note_render(p, room, RenderSample{pennon_platform::now()}, r);  // starts the second
    for (int i = 0; i < 9; ++i) second(clock, p, room, r, 10, 10ms);
    second(clock, p, room, r, 1, 100ms);
    EXPECT_EQ(p.slow_seconds, 0u);  // fewer than ten samples before it
    // Against ten samples of 10 ms, 15 ms is still not slow and 15.1 ms is. The 15 ms sample joins
    // the window in between, but the median stays 10, so both seconds meet the same limit.
    p.frame_samples.assign(10, 10.0f);
    second(clock, p, room, r, 1, 15ms);
    EXPECT_EQ(p.slow_seconds, 0u);
    second(clock, p, room, r, 1, 15100us);
    EXPECT_EQ(p.slow_seconds, 1u);
    // The window is full at 60: the new sample goes in at the back and an old one leaves.
    p.frame_samples.assign(60, 10.0f);
    second(clock, p, room, r, 1, 11ms);
    EXPECT_EQ(p.frame_samples.size(), 60u);
    EXPECT_EQ(p.frame_samples.back(), 11.0f);
    // A second without frames leaves no sample.
    second(clock, p, room, r, 0, 0ms);
    EXPECT_EQ(p.frame_samples.back(), 11.0f);
}

TEST(RenderTiming, SelfReportEveryThirtySeconds) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::gc", pennon::testing::LogLines::AllLevels);
    GcPacer p;
    pennon_memory::frame_room::FrameRoom room;
    Report r;
    note_render(p, room, RenderSample{pennon_platform::now()}, r);
    p.frame_samples = {10, 12, 11};
    p.total_time = 30ms;
    p.longest_pass = 2500us;
    p.early_cycles = 3;
    p.scene.scene_changes = 1;
    // One second short of the period nothing is logged, and the totals set above must survive this
    // call to appear in the line at 30 s.
    clock.advance(29s);
    note_render(p, room, RenderSample{pennon_platform::now(), {}, 0, true}, r);
    EXPECT_TRUE(log.lines().empty());
    clock.advance(1s);
    note_render(p, room, RenderSample{pennon_platform::now(), {}, 0, true}, r);
    // No frame since the last report: the collection time counts as one frame's.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Self-report (every 30 s): libraries=2 orphans=3 enter_frame_listeners=4 "
                                        "loads=1 frame_ms=11 median_ms=11 gc_ms_per_frame=30 gc_max_ms=2.5 "
                                        "early_cycles=3 scene_changes=1 routes: cpu 100%"}));
    // The report clears the collection time and the longest pass, so the next one covers its own
    // period only.
    EXPECT_EQ(p.total_time, 0ms);
    EXPECT_EQ(p.longest_pass, 0ms);
    EXPECT_EQ(r.owners, 1);
}

}  // namespace
}  // namespace pennon_core::render_timing_test
