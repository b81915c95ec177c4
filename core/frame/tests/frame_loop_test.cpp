/*
 * Drives FrameLoop::tick with recorded services and checks how many frames a tick runs, what time
 * stays in the accumulator and in which order the services are called. Tick lengths are passed in
 * as numbers, while the cost of a frame is read from a ManualClock that moves only when a test
 * advances it. The later tests cover smaller helpers of the same loop: the touch glide, the drift
 * of stream sounds and the Moment time stamp.
 */
#include "core/frame/frame_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testlib/logs/log_lines.hpp"

namespace pennon_core::frame_loop_test {
namespace {

using namespace std::chrono_literals;

// Counts frames; a frame may take fake time, change the rate or nudge the timer.
struct Services : TickServices {
    double rate = 30;
    int frames = 0;
    std::vector<std::string> calls;
    // While this is null a frame takes no measurable time, so only frame_cost together with a
    // clock can end a catch-up early.
    pennon_platform::ManualClock* clock = nullptr;
    pennon_platform::Duration frame_cost{0};
    FrameLoop* loop = nullptr;
    std::uint32_t nudge_per_frame = 0;

    double frame_rate() const override { return rate; }
    // The casts drop fractions, so a tick of 16.7 ms is recorded as 16; expected strings have to
    // use the same cast.
    void tick_records(double dt, double longest, std::uint32_t n) override {
        calls.push_back("records " + std::to_string(static_cast<int>(dt)) + " " +
                        std::to_string(static_cast<int>(longest)) + " " + std::to_string(n));
    }
    void follow_movie() override { calls.push_back("follow movie"); }
    // Frames are counted but not written to calls, so the recorded order shows only the services
    // around them. The clock moves before the nudge is noted, both inside the frame the loop is
    // timing.
    void run_frame() override {
        ++frames;
        if (clock) clock->advance(frame_cost);
        if (loop && nudge_per_frame) loop->note_timer_nudge(nudge_per_frame);
    }
    void release_waiting_input(bool force) override { calls.push_back(force ? "release forced" : "release"); }
    void audio_pause() override { calls.push_back("audio pause"); }
    void collect_garbage() override { calls.push_back("gc"); }
    void advance_timers(double dt) override { calls.push_back("timer clock " + std::to_string(static_cast<int>(dt))); }
    // Reports that no further timer is due.
    std::optional<double> run_timers() override {
        calls.push_back("timers");
        return std::nullopt;
    }
};

struct Case {
    const char* name;
    double rate;
    std::optional<double> refresh;
    double held;
    double dt;
    int frames;
    double accumulator_after;
};

// At 120 fps a frame lasts 8.33 ms, so a 16.7 ms tick runs two and keeps 0.03 ms. A 260 ms tick
// with 250 ms announced as held runs four frames at 30 fps and keeps one interval, 33.3 ms; the
// same tick without held time runs one and drops the rest. With 5 ms at 120 fps no frame is due
// and the 5 ms are kept.
TEST(FrameLoop, WorkedCasesOfTheAllowance) {
    pennon_platform::ManualClock clock;
    const Case cases[] = {
        {"30 fps, 60 Hz, dt 100", 30, 16.7, 0, 100, 1, 0},
        {"120 fps, 60 Hz, dt 16.7", 120, 16.7, 0, 16.7, 2, 16.7 - 2000.0 / 120},
        {"30 fps, 250 ms held, dt 260", 30, 16.7, 250, 260, 4, 1000.0 / 30},
        {"30 fps, stall not reported, dt 260", 30, 16.7, 0, 260, 1, 0},
        {"30 fps, no refresh, dt 1000", 30, std::nullopt, 0, 1000, 1, 0},
        {"rate 0, dt 0", 0, 16.7, 0, 0, 1, 0},
        {"rate 0, dt 500, held 100", 0, 16.7, 100, 500, 1, 0},
        {"120 fps, dt 5: nothing due", 120, 16.7, 0, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop loop;
        loop.set_refresh_interval(c.refresh);
        // Must come before the tick, which uses the held time to tell a stall caused by the host
        // from an unexplained one.
        loop.add_held_time(c.held);
        Services s;
        s.rate = c.rate;
        loop.tick(c.dt, s);
        EXPECT_EQ(s.frames, c.frames);
        // The timer clock moves before the frames, so a timer a frame starts
        // counts from the frame's time; the tick's records for the diagnostic
        // come before the timers run.
        ASSERT_GE(s.calls.size(), 4u);
        EXPECT_EQ(s.calls[0], "timer clock " + std::to_string(static_cast<int>(c.dt)));
        EXPECT_EQ(s.calls[1], "records " + std::to_string(static_cast<int>(c.dt)) + " 0 " + std::to_string(c.frames));
        EXPECT_EQ(s.calls[2], "follow movie");
        EXPECT_EQ(s.calls[3], "timers");
        EXPECT_NEAR(loop.frame_accumulator, c.accumulator_after, 1e-9);
        // Held time is used up by the tick even when no frame ran, so it cannot raise the
        // allowance of a later tick.
        EXPECT_EQ(loop.host_held_ms, 0);
    }
}

// The result is how many whole frame intervals fit in one refresh, kept between 1 and 1000. At 62
// fps 16.7 / 16.13 is 1.04, which gives 1 and is not rounded up; an interval of 0.001 ms would
// give 16700 and is capped. A zero interval or an unknown refresh gives 1.
TEST(FrameLoop, FramesPerRefresh) {
    EXPECT_EQ(frames_per_refresh(1000.0 / 24, 16.7), 1u);
    EXPECT_EQ(frames_per_refresh(1000.0 / 120, 16.7), 2u);
    EXPECT_EQ(frames_per_refresh(1000.0 / 62, 16.7), 1u);
    EXPECT_EQ(frames_per_refresh(0.001, 16.7), 1000u);
    EXPECT_EQ(frames_per_refresh(0, 16.7), 1u);
    EXPECT_EQ(frames_per_refresh(33.3, std::nullopt), 1u);
}

// These rates have no usable interval, so each tick runs one frame whatever its length. The
// accumulator has to be exactly 0 after each tick: a NaN or a growing sum would carry over into
// all later ticks.
TEST(FrameLoop, ANonFiniteOrNegativeRateRunsOneFramePerTickAndStaysBounded) {
    pennon_platform::ManualClock clock;
    for (double rate :
         {std::numeric_limits<double>::quiet_NaN(), -30.0, std::numeric_limits<double>::infinity(), 0.0}) {
        SCOPED_TRACE(rate);
        FrameLoop loop;
        loop.set_refresh_interval(16.7);
        Services s;
        s.rate = rate;
        // Held time is added each round and every seventh tick is a long one, so leftovers would
        // pile up and show within the 1000 rounds.
        for (int i = 0; i < 1000; ++i) {
            loop.add_held_time(5);
            loop.tick(i % 7 == 0 ? 250.0 : 16.0, s);
            ASSERT_EQ(s.frames, i + 1);
            ASSERT_TRUE(std::isfinite(loop.frame_accumulator));
            ASSERT_EQ(loop.frame_accumulator, 0.0);
        }
    }
    EXPECT_EQ(frame_interval_ms(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(frame_interval_ms(-1), 0.0);
    EXPECT_DOUBLE_EQ(frame_interval_ms(40), 25.0);
}

TEST(FrameLoop, FrameRateLineIsWrittenOnceAndAgainWhenTheRefreshChanges) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines log("pennon_core::player", pennon::testing::LogLines::AllLevels);
    FrameLoop loop;
    loop.set_refresh_interval(16.7);
    Services s;
    s.rate = 120;
    // Five ticks with the same rate and refresh must give a single line, so the line depends on a
    // change and not on the tick.
    for (int i = 0; i < 5; ++i) loop.tick(16.7, s);
    // 8.35 ms holds just one interval of 8.33 ms, so the allowance in the second line falls from 2
    // to 1.
    loop.set_refresh_interval(8.35);
    loop.tick(16.7, s);
    const auto lines = log.starting("Frame rate:");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Frame rate: the movie's 120 fps against a display refresh of 16.7 ms: up to 2 frames run each tick, the "
              "newest drawn");
    EXPECT_EQ(lines[1],
              "Frame rate: the movie's 120 fps against a display refresh of 8.35 ms: up to 1 frames run each tick, the "
              "newest drawn");
}

// The tick is long and fully announced as held, so at 120 fps several frames would be due;
// StepOnce still allows just one and then leaves the loop paused.
TEST(FrameLoop, StepOnceRunsOneFrameAndPauses) {
    pennon_platform::ManualClock clock;
    FrameLoop loop;
    loop.set_refresh_interval(16.7);
    loop.run_state = RunState::StepOnce;
    loop.add_held_time(100);
    Services s;
    s.rate = 120;
    loop.tick(100, s);
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(loop.run_state, RunState::Paused);
    // The rest of the tick goes on after the one frame.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"timer clock 100", "release forced", "audio pause", "records 100 0 1",
                                                 "follow movie", "timers", "gc"}));
    // Paused: no frame, no timers, no collection; held time still taken.
    loop.add_held_time(40);
    loop.tick(100, s);
    EXPECT_EQ(s.frames, 1);
    EXPECT_EQ(loop.host_held_ms, 0);
    // Still the seven calls of the first tick: while paused not even the timer clock moves, so
    // script timers do not jump ahead on resuming.
    EXPECT_EQ(s.calls.size(), 7u);
}

// In both parts the 16.7 ms tick has room for two frames at 120 fps, but what happens in the first
// one keeps the second from running.
TEST(FrameLoop, ASlowFrameOrAChangedRateEndsTheCatchUp) {
    pennon_platform::ManualClock clock;
    {
        FrameLoop loop;
        loop.set_refresh_interval(16.7);
        Services s;
        s.rate = 120;
        s.clock = &clock;
        s.frame_cost = 9ms;  // longer than 8.33 ms
        loop.tick(16.7, s);
        EXPECT_EQ(s.frames, 1);
        EXPECT_DOUBLE_EQ(loop.last_frame_work, 9.0);
    }
    {
        // Calls the base version first so the frame is still counted, then changes the rate while
        // the tick is under way.
        struct RateChanger : Services {
            void run_frame() override {
                Services::run_frame();
                rate = 60;
            }
        } s;
        FrameLoop loop;
        loop.set_refresh_interval(16.7);
        s.rate = 120;
        loop.tick(16.7, s);
        EXPECT_EQ(s.frames, 1);
    }
}

TEST(FrameLoop, TimerNudgeComesOutOfTheAccumulator) {
    pennon_platform::ManualClock clock;
    FrameLoop loop;
    loop.set_refresh_interval(16.7);
    Services s;
    s.rate = 30;
    s.loop = &loop;
    s.nudge_per_frame = 5;  // 40 readings of getTimer: 20, 25, 30, 35, 40
    // Without held time a 100 ms tick at 30 fps runs a single frame, and the nudges would have no
    // later frame to hold back.
    loop.add_held_time(100);
    loop.tick(100, s);
    // Without the nudges three frames would fit; with 5 ms taken out after
    // each, the third is no longer due.
    EXPECT_EQ(s.frames, 2);
    // Each frame takes 33.3 ms and a 5 ms nudge: 100 becomes 61.7, then 23.3, which is less than
    // an interval.
    EXPECT_NEAR(loop.frame_accumulator, 100 - 2000.0 / 30 - 10, 1e-9);
    EXPECT_EQ(loop.timer_nudge_ms, 0u);
}

// In 16 ms the velocity falls from 2000 to 1904, and the part of the movement too small for a
// whole step stays in remainder. The step after a further 300 ms returns 0 and clears last_step,
// which marks the glide as over.
TEST(TouchGlide, WorkedSteps) {
    pennon_platform::ManualClock clock;
    TouchGlide g;
    g.start(2000, pennon_platform::now());
    clock.advance(16ms);
    EXPECT_EQ(g.step(pennon_platform::now()), 1);
    EXPECT_NEAR(g.remainder, 11.2, 0.05);
    EXPECT_NEAR(g.velocity, 1904, 0.5);
    clock.advance(300ms);
    EXPECT_EQ(g.step(pennon_platform::now()), 0);
    EXPECT_FALSE(g.last_step.has_value());
}

// The sound's position is compared with the timeline's 1000 ms. At 2500 it is 1.5 s ahead and is
// stopped, at 1100 the 0.1 s are ignored, and at 1300 the difference of 0.3 s is returned. With a
// clip rate of 0 there is no timeline to compare with, so the sound is neither stopped nor
// corrected.
TEST(StreamSkew, StopsFarSoundsAndIgnoresSmallOnes) {
    // A clip at 10 fps, 10 frames after the sound started: 1 s of timeline.
    StreamSoundReading s{0, 20, 10, 10};
    s.position_ms = 2500;
    EXPECT_TRUE(stream_skew(s, 0, 0.2).stop);
    s.position_ms = 1100;
    EXPECT_EQ(stream_skew(s, 0, 0.2).seconds, 0);
    s.position_ms = 1300;
    EXPECT_NEAR(stream_skew(s, 0, 0.2).seconds, 0.3, 1e-9);
    EXPECT_NEAR(stream_skew(s, 0, std::nullopt).seconds, 0.3, 1e-9);
    s.clip_frame_rate = 0;
    EXPECT_EQ(stream_skew(s, 0, 0.2).seconds, 0);
    EXPECT_FALSE(stream_skew(s, 0, 0.2).stop);
}

// A moment taken with a script time is measured on that clock only: from 100 to 150 is 50 ms, and
// an earlier reading of 90 gives 0, not a negative time. One taken without it follows the platform
// clock and ignores the 150 passed in.
TEST(Moment, FollowsTheScriptClockWhenTakenOnIt) {
    pennon_platform::ManualClock clock;
    const Moment m = Moment::take(100.0);
    EXPECT_EQ(m.elapsed(150.0), 50ms);
    EXPECT_EQ(m.elapsed(90.0), 0ms);
    const Moment w = Moment::take(std::nullopt);
    clock.advance(7ms);
    EXPECT_EQ(w.elapsed(150.0), 7ms);
}

}  // namespace
}  // namespace pennon_core::frame_loop_test
