// The window's schedule driven turn by turn on a manual clock: the loop waits
// until the schedule's next deadline, as the SDL loop does, and no test sleeps.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/window/core_player.hpp"
#include "desktop/window/schedule.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_window {
namespace {

using namespace std::chrono_literals;

class FakeSurface final : public WindowSurface {
public:
    bool redraw = false;
    std::uint64_t presents = 0;
    void request_redraw() override { redraw = true; }
    bool present(bool) override {
        ++presents;
        return true;
    }
    ScreenTimes times;
    ScreenTimes screen_times() const override { return times; }
    bool idle = true;
    bool gpu_idle() override { return idle; }
    std::string graphics_api() const override { return "vulkan"; }
};

// A player with the frame loop's arithmetic: whole frames at its rate.
class FakePlayer final : public PacedPlayer {
public:
    explicit FakePlayer(double fps, bool in_between = false) : fps_(fps), in_between_(in_between) {}
    std::uint64_t frames = 0;
    std::vector<std::pair<double, double>> moves;

    void tick(double dt) override {
        acc_ += dt;
        const double f = 1000.0 / fps_;
        last_ = 0;
        while (acc_ + 1e-9 >= f) {
            acc_ -= f;
            ++last_;
        }
        acc_ = std::max(acc_, 0.0);
        frames += last_;
        if (last_) {
            needs_render_ = true;
            drawn_ = false;
        }
    }
    double frame_rate() const override { return fps_; }
    double accumulated_ms() const override { return acc_; }
    bool needs_render() const override { return needs_render_; }
    bool frame_drawn() const override { return drawn_; }
    bool wants_in_between() const override { return in_between_; }
    void render_at(double) override {
        ++drawn_count_;
        needs_render_ = false;
        drawn_ = true;
    }
    void set_hints(std::optional<double>, std::optional<double>) override {}
    std::uint32_t frames_last_tick() const override { return last_; }
    void add_screen_hold(double ms) override { held_ms += ms; }
    double held_ms = 0;
    void mouse_move(double x, double y) override { moves.emplace_back(x, y); }
    void memory_turn(MemoryTurn) override {}
    std::uint64_t pictures_drawn() const override { return drawn_count_; }

private:
    double fps_;
    bool in_between_;
    double acc_ = 0;
    std::uint32_t last_ = 0;
    bool needs_render_ = true;
    bool drawn_ = true;
    std::uint64_t drawn_count_ = 0;
};

// Turns of the loop until `until`: a requested redraw runs at the next turn's
// start; otherwise the clock jumps to the schedule's next deadline.
void run_loop(pennon_platform::ManualClock& clock, WindowSchedule& s, FakeSurface& surface, Instant until) {
    int turns = 0;
    while (clock.now() < until) {
        ASSERT_LT(++turns, 1'000'000) << "the loop spins";
        if (surface.redraw) {
            surface.redraw = false;
            s.redraw();
        }
        s.about_to_wait();
        if (surface.redraw) continue;
        const auto next = s.next_wake();
        ASSERT_TRUE(next) << "a running movie always has a deadline";
        ASSERT_GT(*next, clock.now()) << "a deadline in the past would spin";
        clock.advance_to(std::min(*next, until));
    }
}

std::vector<std::uint8_t> movie_550x400(double fps) {
    swfbuild::MovieBuilder mb(8);
    mb.stage_rect({0, 11000, 0, 8000}).frame_rate(fps);
    mb.background({20, 120, 200, 255});
    for (int i = 0; i < 4; ++i) mb.show_frame();
    return mb.build();
}

TEST(Schedule, ThirtyFpsWithoutDisplayClockRunsThirtyFramesASecond) {
    pennon_platform::ManualClock clock;
    auto bytes = movie_550x400(30);
    auto player = CorePlayer::from_bytes(bytes, "file:///pacing.swf", {550, 400});
    ASSERT_TRUE(player) << player.error().message();
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });  // Xvfb: no refresh rate, no clock
    s.players = {player->get()};
    s.pacing.movie_start.kind = StartKind::Started;
    const Instant start = clock.now();
    run_loop(clock, s, surface, start + 10s);
    EXPECT_NEAR(static_cast<double>(s.counts.frames_run), 300.0, 15.0);
    EXPECT_GT(surface.presents, 0u);
    EXPECT_LE(surface.presents, s.counts.frames_run + 1);  // the first picture comes before any frame
    EXPECT_EQ(surface.presents, s.counts.presents);
}

TEST(Schedule, TwelveFpsInBetweensOnASixtyHertzClockPresentSixty) {
    pennon_platform::ManualClock clock;
    const Instant anchor = clock.now();
    const Duration period = seconds(1.0 / 60);
    FakeSurface surface;
    // The fake display clock: the last refresh on a 60 Hz grid.
    WindowSchedule s(surface, [&]() -> std::optional<RefreshReading> {
        return RefreshReading{Grid{anchor, period}.at_or_before(clock.now()), period};
    });
    FakePlayer player(12, true);
    s.players = {&player};
    s.pacing.refresh_interval = period;
    s.pacing.refresh_known = true;
    s.pacing.movie_start.kind = StartKind::Started;
    run_loop(clock, s, surface, anchor + 10s);
    EXPECT_NEAR(static_cast<double>(player.frames), 120.0, 6.0);
    EXPECT_NEAR(static_cast<double>(surface.presents), 600.0, 30.0);
    ASSERT_TRUE(s.pacing.frame_grid) << "12 fps is slower than the refreshes";
    // Presents are a refresh apart.
    ASSERT_GT(s.present_intervals.size(), 100u);
    for (std::size_t i = 10; i < s.present_intervals.size(); ++i)
        ASSERT_NEAR(s.present_intervals[i], 16'667, 1'100) << i;
}

TEST(Schedule, WithoutInBetweensPresentsFollowFrames) {
    pennon_platform::ManualClock clock;
    const Instant anchor = clock.now();
    const Duration period = seconds(1.0 / 60);
    FakeSurface surface;
    WindowSchedule s(surface, [&]() -> std::optional<RefreshReading> {
        return RefreshReading{Grid{anchor, period}.at_or_before(clock.now()), period};
    });
    FakePlayer player(24);
    s.players = {&player};
    s.pacing.refresh_interval = period;
    s.pacing.refresh_known = true;
    s.pacing.movie_start.kind = StartKind::Started;
    run_loop(clock, s, surface, anchor + 5s);
    EXPECT_NEAR(static_cast<double>(player.frames), 120.0, 6.0);
    EXPECT_LE(surface.presents, player.frames + 1);
    EXPECT_GE(surface.presents, player.frames - 1);
}

TEST(Schedule, AMinuteSummaryOfPicturesFramesAndWakes) {
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    FakePlayer player(20);
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;
    s.summary_at = clock.now();
    run_loop(clock, s, surface, clock.now() + 61s);
    const SummaryFigures f{60, 1200, 1200, 1200, 1200, 0, {}, Work::Input, std::nullopt, 0, 0, 0};
    EXPECT_EQ(summary_line(f),
              "Last 60.0 s: 20.0 pictures (20.0 drawn) and 20.0 game frames and 20.0 wake-ups a second, no freezes, "
              "display clock: 0 frames, 0 off their planned refresh, 0 timer wakes between them (KX-215)");
    ASSERT_TRUE(s.summary_at);
    EXPECT_GE(*s.summary_at - (clock.now() - 61s), 60s) << "written once the minute had passed";
}

TEST(Schedule, PointerMovesWithinARefreshReachThePlayerOnceAtTheNewest) {
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    FakePlayer player(1);  // no frame wakes in between
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;
    s.about_to_wait();
    s.send_mouse_move();
    clock.advance(1ms);
    for (int i = 0; i < 10; ++i) {
        s.pending_move = PendingMove{0, double(i), double(2 * i)};
        clock.advance(1ms);
        s.about_to_wait();
    }
    EXPECT_TRUE(player.moves.empty());
    ASSERT_TRUE(s.next_wake());
    clock.advance_to(*s.next_wake());
    s.about_to_wait();
    ASSERT_EQ(player.moves.size(), 1u);
    EXPECT_EQ(player.moves[0], (std::pair{9.0, 18.0}));
}

TEST(Schedule, AFrameNotYetShownHoldsTheTick) {
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    FakePlayer player(30);
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;
    clock.advance(40ms);
    s.about_to_wait();
    ASSERT_EQ(player.frames, 1u);
    ASSERT_TRUE(surface.redraw);
    // The redraw never comes: no frame runs meanwhile.
    surface.redraw = false;
    for (int i = 0; i < 20; ++i) {
        clock.advance(40ms);
        s.about_to_wait();
    }
    EXPECT_EQ(player.frames, 1u);
    // Drawn: the frames due meanwhile run, within the frame loop's own bounds.
    s.redraw();
    s.about_to_wait();
    EXPECT_GT(player.frames, 1u);
}

// The present runs on a thread of its own: the next turn may find the GPU still
// drawing the last picture, past the redraw hold.
TEST(Schedule, AFrameNotYetShownWhileTheGpuStillDrawsWaitsWithoutSpinning) {
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    s.pacing.refresh_known = true;
    FakePlayer player(60);
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;
    clock.advance(20ms);
    s.about_to_wait();
    ASSERT_EQ(player.frames, 1u);
    ASSERT_TRUE(surface.redraw);
    surface.redraw = false;
    surface.idle = false;
    const Instant busy_from = clock.now();
    // Well past the hold: the movie waits while the GPU draws, and looks again soon.
    for (int i = 0; i < 10; ++i) {
        clock.advance(10ms);
        s.about_to_wait();
        ASSERT_EQ(player.frames, 1u);
        const auto next = s.next_wake();
        ASSERT_TRUE(next);
        EXPECT_GT(*next, clock.now());
        EXPECT_LE(*next, clock.now() + WindowSchedule::kGpuPollEvery);
    }
    ASSERT_GT(clock.now(), *redraw_hold_ends(s.pacing));
    // Idle for a refresh, the redraw still held: the frames run on.
    surface.idle = true;
    s.about_to_wait();
    EXPECT_EQ(player.frames, 1u);
    clock.advance(s.pacing.refresh_interval);
    s.about_to_wait();
    EXPECT_GT(player.frames, 1u);
    EXPECT_GT(clock.now(), busy_from);
}

TEST(Schedule, NothingTicksBeforeTheMovieStarts) {
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    FakePlayer player(30);
    s.players = {&player};
    s.pacing.movie_start = {StartKind::SizingUntil, clock.now() + 500ms};
    clock.advance(100ms);
    s.about_to_wait();
    EXPECT_EQ(player.frames, 0u);
    EXPECT_FALSE(s.wake_at);
    bool started = false;
    s.on_sized_start = [&] { started = true; };
    clock.advance_to(*s.next_wake());
    s.about_to_wait();
    EXPECT_TRUE(started);
    EXPECT_EQ(s.pacing.movie_start.kind, StartKind::Started);
}

// What the screen held of a present, at a 30 fps movie on a 60 Hz display:
// the players' frames run on for the hold, `held_a_frame` from a frame of the
// movie (33.3 ms, above 1.5 refreshes), `queue_full` from half a refresh.
TEST(Schedule, TheScreensHoldLetsFramesRunOnAndMarksAHeldFrameOrAFullQueue) {
    struct Case {
        double hold_ms;
        bool held_a_frame, queue_full;
    };
    for (const Case& c : {Case{0, false, false}, Case{5, false, false}, Case{20, false, true}, Case{40, true, true}}) {
        SCOPED_TRACE(c.hold_ms);
        pennon_platform::ManualClock clock;
        FakeSurface surface;
        WindowSchedule s(surface, [] { return std::nullopt; });
        FakePlayer main(30), companion(30);
        s.players = {&main, &companion};
        s.pacing.refresh_interval = seconds(1.0 / 60);
        s.pacing.refresh_known = true;
        s.pacing.movie_start.kind = StartKind::Started;
        surface.times.hold = std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(c.hold_ms));
        s.redraw();
        EXPECT_EQ(s.held_a_frame, c.held_a_frame);
        EXPECT_EQ(s.queue_full, c.queue_full);
        EXPECT_NEAR(main.held_ms, c.hold_ms, 1e-3);
        EXPECT_NEAR(companion.held_ms, c.hold_ms, 1e-3);
    }
}

// Waits of 100 ms or more for the screen: a line at the first, then at most
// one a minute with the longest and the count since the last line.
TEST(Schedule, ScreenWaitsAreSaidAtMostOnceAMinute) {
    pennon::testing::LogLines log("pennon_desktop::app");
    pennon_platform::ManualClock clock;
    FakeSurface surface;
    WindowSchedule s(surface, [] { return std::nullopt; });
    FakePlayer player(30);
    s.players = {&player};
    s.pacing.movie_start.kind = StartKind::Started;
    auto redraw_waiting = [&](int ms) {
        surface.times.wait = std::chrono::milliseconds(ms);
        s.redraw();
        clock.advance(10s);
    };
    redraw_waiting(150);
    redraw_waiting(90);  // under 100 ms: not counted
    redraw_waiting(300);
    redraw_waiting(120);
    EXPECT_EQ(log.starting("Screen wait:").size(), 1u);
    clock.advance(30s);
    redraw_waiting(100);
    const auto lines = log.starting("Screen wait:");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Screen wait: waited 150 ms for the screen to take or give back the window's pictures, 1 waits of 100 ms "
              "or more since the last line; vulkan, window focused: false (KX-137, at most once a minute)");
    EXPECT_EQ(lines[1],
              "Screen wait: waited 300 ms for the screen to take or give back the window's pictures, 3 waits of 100 ms "
              "or more since the last line; vulkan, window focused: false (KX-137, at most once a minute)");
    EXPECT_EQ(s.screen_wait_count, 0u);
}

}  // namespace
}  // namespace pennon_window
