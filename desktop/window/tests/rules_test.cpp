// The arithmetic of pacing, fitting, remembered sizes, memory decisions and
// the freeze report, from the cases that decide each rule.
#include <gtest/gtest.h>

#include "desktop/window/fitting.hpp"
#include "desktop/window/memory_tick.hpp"
#include "desktop/window/pacing.hpp"
#include "desktop/window/perf_log.hpp"
#include "desktop/window/remembered_sizes.hpp"

namespace pennon_window::rules_test {
namespace {

using namespace std::chrono_literals;

// Gives the length of one refresh, 1 / rate seconds, so hz(60) is about 16.667 ms. The rate is a
// divisor and must not be zero.
Duration hz(double rate) { return seconds(1.0 / rate); }

// The interval is the longer of two periods: that of the rate limit and that of the display. At 60
// against 120 Hz these are 16.667 and 8.333 ms, so the limit decides. A max_rate of 0 sets no
// limit, which leaves 240 Hz at 4.1667 ms until the missing movie raises it to 33.333.
TEST(Pacing, PresentIntervalFollowsTheRateAndTheDisplay) {
    struct Case {
        std::uint32_t max_rate;
        double display_hz;
        StartKind start;
        double expect_ms;
    } cases[] = {
        {60, 120, StartKind::Started, 16.667},  // the rate is the longer
        {144, 60, StartKind::Started, 16.667},  // the display is the longer
        {0, 240, StartKind::NoMovie, 33.333},   // no movie: 30 a second at most
        {0, 240, StartKind::Started, 4.1667},
    };
    for (const Case& c : cases) {
        Pacing p;
        p.max_render_rate = c.max_rate;
        p.refresh_interval = hz(c.display_hz);
        p.movie_start.kind = c.start;
        // The expected values are rounded decimals, so they are compared within a microsecond.
        EXPECT_NEAR(to_ms(present_interval(p)), c.expect_ms, 0.001) << c.max_rate << " " << c.display_hz;
    }
}

// At 144 Hz a refresh lasts 6.944 ms, and 16.667 ms is 2.4 of them. Snapping to the grid would
// give 13.889 or 20.833 ms, so an expected 16.667 shows that the grid was left out of it.
TEST(Pacing, GateUsesThePresentGridOnlyOnAWholeNumberOfRefreshes) {
    const Instant t0 = pennon_platform::now();
    struct Case {
        std::uint32_t max_rate;
        double display_hz;
        double expect_ms;  // gate after a present on a refresh
    } cases[] = {
        {60, 120, 16.667},  // n = 2 refreshes of 8.33 ms
        {60, 144, 16.667},  // 2.4 refreshes: the cadence rule, no grid
        {0, 60, 16.667},
    };
    for (const Case& c : cases) {
        Pacing p;
        p.max_render_rate = c.max_rate;
        p.refresh_interval = hz(c.display_hz);
        p.movie_start.kind = StartKind::Started;
        // The grid, the last redraw and the last slot all sit on t0. The gate minus t0 is then
        // exactly the wait that follows a present made on a refresh.
        p.present_grid = Grid{t0, hz(c.display_hz)};
        p.last_redraw_at = t0;
        p.present_slot = t0;
        EXPECT_NEAR(to_ms(present_gate(p) - t0), c.expect_ms, 0.01) << c.max_rate << " " << c.display_hz;
    }
}

TEST(Pacing, GridPointsAndSchedulePeriod) {
    const Instant t0 = pennon_platform::now();
    const Grid g{t0, 10ms};
    // A time that lies on a grid point gives that point itself, not the one before.
    EXPECT_EQ(g.at_or_before(t0 + 20ms), t0 + 20ms);
    EXPECT_EQ(g.at_or_before(t0 + 29ms), t0 + 20ms);
    // Rounding goes down on both sides of the anchor. Cutting -0.1 periods towards zero would give
    // t0, which is later than the time asked about.
    EXPECT_EQ(g.at_or_before(t0 - 1ms), t0 - 10ms);

    Pacing p;
    p.movie_start.kind = StartKind::Started;
    p.refresh_interval = 4ms;
    p.frame_grid = Grid{t0, 10ms};
    // 4 ms over 10 ms is 0.4, which rounds to 0 and is raised to one whole grid period.
    EXPECT_EQ(schedule_period(p), 10ms);  // 0.4 grid periods give one
    p.refresh_interval = 25ms;
    EXPECT_EQ(schedule_period(p), 30ms);  // 2.5 rounds away from zero
}

TEST(Pacing, RedrawHoldIsTwoIntervalsAfterTheRequest) {
    Pacing p;
    p.movie_start.kind = StartKind::Started;
    p.refresh_interval = hz(60);
    // Without a requested redraw there is nothing to hold for, so the result is empty and must be
    // tested before it is read.
    EXPECT_FALSE(redraw_hold_ends(p));
    const Instant t0 = pennon_platform::now();
    p.redraw_requested_at = t0;
    // Both sides use the same rounded interval, so the end, about 33.3 ms after the request, can
    // be compared exactly.
    EXPECT_EQ(*redraw_hold_ends(p), t0 + 2 * hz(60));
}

// A movie at exactly the display's 60 still aligns, while 61 does not: its frames come faster than
// refreshes, so they keep their own due times.
TEST(Pacing, FramesAlignToRefreshesOnlyWhenNoFasterThanThem) {
    pennon_platform::ManualClock clock;
    const Instant t0 = clock.now();
    struct Case {
        double fps;
        bool grid;
    } cases[] = {{60, true}, {61, false}, {24, true}, {12, true}};
    for (const Case& c : cases) {
        // align() leaves its grid in the Pacing, so each case starts from a new one. A grid left
        // by the 60 fps case would otherwise be there for the 61 fps check.
        Pacing p;
        p.movie_start.kind = StartKind::Started;
        p.refresh_interval = hz(60);
        p.refresh_known = true;
        const RefreshReading r{t0, hz(60)};
        const Instant due = t0 + 5ms;
        // The call does two things: it returns when the frame is to run and sets or leaves unset
        // p.frame_grid. With a refresh at t0 and the frame due at 5 ms, the next refresh is at
        // 16.667 ms, and the frame runs 1 ms after it.
        const Instant at = align(p, t0, r, due, true, c.fps);
        EXPECT_EQ(p.frame_grid.has_value(), c.grid) << c.fps;
        if (c.grid) {
            // Just after the refresh at or after the due time.
            EXPECT_EQ(at, t0 + hz(60) + 1ms) << c.fps;
        } else {
            EXPECT_EQ(at, due) << c.fps;
        }
    }
}

// With no refresh reading, the due time comes back unchanged and neither grid is made, so nothing
// later can align to a display that was never measured.
TEST(Pacing, NoDisplayClockLeavesFramesOnThePlayersClock) {
    Pacing p;
    p.movie_start.kind = StartKind::Started;
    const Instant due = pennon_platform::now() + 7ms;
    EXPECT_EQ(align(p, pennon_platform::now(), std::nullopt, due, true, 30), due);
    EXPECT_FALSE(p.frame_grid);
    EXPECT_FALSE(p.present_grid);
}

// The first reading builds the grid. The second differs from it by 0.2 ms in 16.6, which is enough
// to drop the grid and to keep the clock unused for two seconds.
TEST(Pacing, UnevenRefreshesHoldTheClockOff) {
    pennon_platform::ManualClock clock;
    Pacing p;
    p.movie_start.kind = StartKind::Started;
    p.refresh_interval = seconds(0.0166);
    p.refresh_known = true;
    Instant t = clock.now();
    // 16.6 ms then 16.8 ms periods (1.2 % apart): uneven.
    align(p, t, RefreshReading{t, seconds(0.0166)}, t + 5ms, true, 24);
    EXPECT_TRUE(p.frame_grid);
    // The reading's time moves on by the same 16.8 ms that it reports as its period, so the two
    // agree.
    t += seconds(0.0168);
    clock.advance_to(t);
    align(p, t, RefreshReading{t, seconds(0.0168)}, t + 5ms, true, 24);
    EXPECT_FALSE(p.frame_grid);
    ASSERT_TRUE(p.check.hold_until);
    EXPECT_EQ(*p.check.hold_until, t + 2s);
}

// The movie is scaled, the offset is added to its height, and the result is shrunk to fit the work
// area. At scale 2 that is 1100 × (800 + 48). In an 800 × 600 area 552 remain below the offset,
// and 552 × 550 / 400 gives 759 wide. A given width sets the height instead: 1000 × 400 / 550 =
// 727, plus 24.
TEST(Fitting, WindowSizeForA550x400Movie) {
    struct Case {
        double scale, offset;
        std::optional<SizeF> work;
        std::optional<double> width;
        Size expect;
    } cases[] = {
        {2, 48, std::nullopt, std::nullopt, {1100, 848}},
        {2, 48, SizeF{1440, 900}, std::nullopt, {1100, 848}},  // never grown
        {2, 48, SizeF{800, 600}, std::nullopt, {759, 600}},
        {1, 0, SizeF{1280, 1024}, std::nullopt, {550, 400}},
        {1, 24, std::nullopt, 1000.0, {1000, 727 + 24}},
    };
    for (const Case& c : cases) {
        FitInput in;
        in.scale = c.scale;
        in.height_offset = c.offset;
        in.movie = SizeF{550, 400};
        in.work_area = c.work;
        in.width = c.width;
        EXPECT_EQ(fitted_size(in), c.expect) << c.scale << " " << c.offset;
    }
}

TEST(Fitting, KeptSizeIsAtLeastTheSmallestAndNeedsRoom) {
    FitInput in;
    in.work_area = SizeF{1920, 1080};
    // Each side is raised on its own: 400 becomes 480 and 250 becomes 300.
    EXPECT_EQ(kept_size_ask({400, 250}, false, in), (Size{480, 300}));
    EXPECT_EQ(kept_size_ask({700, 500}, true, in), (Size{700, 500}));
    in.work_area = SizeF{470, 1080};
    // An area 470 wide holds neither the kept 700 nor the smallest 480, so there is no size to ask
    // for, however much height is left.
    EXPECT_FALSE(kept_size_ask({700, 500}, false, in));
}

// The offset comes off the height first, 624 - 24 = 600. At that height the movies want 825 and
// 300, together 1125, so the 1000 available is shared in that proportion: 733 and 267.
TEST(Fitting, PanesBesideAndAlone) {
    Panes both = layout_panes(1000, 624, 24, SizeF{550, 400}, SizeF{300, 600});
    ASSERT_TRUE(both.side);
    EXPECT_EQ(both.main->width, 733u);
    EXPECT_EQ(both.side->width, 267u);
    EXPECT_EQ(both.main->height, 600u);
    // When the main movie's shape is unknown, the side pane gets the 300 its own shape asks for
    // and the main pane takes what remains.
    Panes unknown_main = layout_panes(1000, 624, 24, std::nullopt, SizeF{300, 600});
    EXPECT_EQ(unknown_main.main->width, 700u);
    EXPECT_EQ(unknown_main.side->width, 300u);
    // A width of zero is raised to 1, so a pane never has an empty side here. Alone, it spans the
    // whole window from 0.0 to 1.0.
    Panes zero = layout_panes(0, 300, 0, SizeF{550, 400}, std::nullopt);
    EXPECT_EQ(zero.main->width, 1u);
    EXPECT_EQ(zero.main->start, 0.0);
    EXPECT_EQ(zero.main->end, 1.0);
}

// The result is an optional within an optional. An empty outer one means nothing is written, an
// empty inner one means the saved entry is removed, and a full one is the entry to save.
TEST(RememberedSizes, WhatClosingTheWindowWrites) {
    using pennon_desktop::WindowSize;
    const Size asked{550, 400};
    // A window the user made 1000 × 700 physical at scale 2 keeps 500 × 350.
    auto resized = window_size_change(std::nullopt, WindowState{{1000, 700}, 2, false, false}, asked);
    ASSERT_TRUE(resized && *resized);
    EXPECT_EQ(**resized, (WindowSize{std::pair{500.0, 350.0}, false}));
    // Maximized keeps the saved size; maximizing again writes nothing.
    const WindowSize saved{std::pair{500.0, 350.0}, false};
    auto maxed = window_size_change(saved, WindowState{{1920, 1000}, 2, true, false}, asked);
    ASSERT_TRUE(maxed && *maxed);
    // The maximized window's 1920 × 1000 is not recorded: the saved 500 × 350 stays, as the size
    // to go back to, and just the flag changes.
    EXPECT_EQ(**maxed, (WindowSize{std::pair{500.0, 350.0}, true}));
    EXPECT_FALSE(window_size_change(**maxed, WindowState{{1920, 1000}, 2, true, false}, asked));
    // At the asked size the entry goes; with none there is nothing to write.
    auto removed = window_size_change(saved, WindowState{asked, 1, false, false}, asked);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(*removed);
    EXPECT_FALSE(window_size_change(std::nullopt, WindowState{asked, 1, false, false}, asked));
}

// The watch remembers its last turn, so the order of the calls matters. Entering low memory
// releases at once, and after that only growth of more than 100 MiB since the last release does:
// 100 is too little, 101 is enough.
TEST(MemoryTick, ReleasesOnEnteringLowMemoryAndOnRealGrowth) {
    constexpr std::uint64_t GiB = 1ull << 30, MiB = 1ull << 20;
    MemoryWatch w;
    const std::uint64_t machine = 16 * GiB;
    EXPECT_EQ(w.decide({2 * GiB, machine, false}), MemoryTurn::NotLow);
    EXPECT_EQ(w.decide({6 * GiB, machine, false}), MemoryTurn::ReleaseNow);
    EXPECT_EQ(w.decide({6 * GiB + 100 * MiB, machine, false}), MemoryTurn::StillLow);
    EXPECT_EQ(w.decide({6 * GiB + 101 * MiB, machine, false}), MemoryTurn::ReleaseNow);
    // Growth now counts from the release at 101 MiB, so 150 is just 49 more. Counted from the
    // first release it would have released again.
    EXPECT_EQ(w.decide({6 * GiB + 150 * MiB, machine, false}), MemoryTurn::StillLow);
    MemoryWatch critical;
    // With no figure for the memory used, the flag alone makes memory low. Growth can't be
    // measured then, so a second such reading stays StillLow.
    EXPECT_EQ(critical.decide({std::nullopt, machine, true}), MemoryTurn::ReleaseNow);
    EXPECT_EQ(critical.decide({std::nullopt, machine, true}), MemoryTurn::StillLow);
    EXPECT_EQ(critical.decide({std::nullopt, machine, false}), MemoryTurn::NotLow);
}

TEST(MemoryTick, ChecksAtMostEveryTwoSeconds) {
    pennon_platform::ManualClock clock;
    MemoryWatch w;
    int reads = 0;
    // Counts its calls, because the rule is about how often the reading is made and not about what
    // it says.
    auto read = [&] {
        ++reads;
        return MemoryReading{1, 16, false};
    };
    w.at_tick(clock.now(), read);
    // One millisecond short of two seconds makes no reading; the next step reaches 2000 ms and
    // does.
    clock.advance(1999ms);
    w.at_tick(clock.now(), read);
    EXPECT_EQ(reads, 1);
    clock.advance(1ms);
    w.at_tick(clock.now(), read);
    EXPECT_EQ(reads, 2);
}

// Turns are reported from 100 ms on. The largest share of work is named, and the equal 50 ms
// shares go to drawing. With 50 ms of input, 110 ms left over is told as time spent outside the
// game's work, while 100 ms left over still blames input.
TEST(FreezeReport, LinesOfLongTurns) {
    pennon_platform::ManualClock clock;
    struct Case {
        Duration length;
        std::vector<std::pair<Work, Duration>> work;
        std::uint32_t moves, events;
        std::optional<std::string> line;
    } cases[] = {
        {99ms, {}, 0, 0, std::nullopt},
        {100ms,
         {{Work::Game, 60ms}, {Work::Drawing, 30ms}},
         0,
         0,
         "Freeze of 100 ms, caused by running the game: 60 ms for 0 frames (also drawing 30 ms)"},
        {150ms,
         {{Work::Input, 50ms}, {Work::Drawing, 50ms}},
         0,
         0,
         "Freeze of 150 ms, caused by drawing: 50 ms"
         " (also input 50 ms)"},
        {160ms,
         {{Work::Input, 50ms}},
         3,
         5,
         "Freeze of 160 ms: the game spent 110 ms outside of its own work, in the window system or elsewhere"},
        {150ms,
         {{Work::Input, 50ms}},
         3,
         5,
         "Freeze of 150 ms, caused by input: 50 ms for 3 mouse moves and 5 other "
         "events"},
    };
    for (const Case& c : cases) {
        // A new log for each case keeps the limit of one line a second from holding back a later
        // case's line.
        PerfLog log;
        log.start_turn(clock.now());
        for (auto [w, d] : c.work) log.add(w, d);
        log.turn.moves_sent = c.moves;
        log.turn.window_events = c.events;
        clock.advance(c.length);
        EXPECT_EQ(log.end_turn(clock.now()), c.line);
        clock.advance(2s);
    }
}

// The turns end at 200, 700 and 2200 ms. The second comes 500 ms after the first line and is left
// out; the third comes two seconds after it and is written, carrying the count of one.
TEST(FreezeReport, OneLineASecondWithTheLeftOutCounted) {
    pennon_platform::ManualClock clock;
    PerfLog log;
    for (int i = 0; i < 2; ++i) {
        log.start_turn(clock.now());
        clock.advance(200ms);
        EXPECT_EQ(log.end_turn(clock.now()).has_value(), i == 0);
        clock.advance(300ms);
    }
    clock.advance(1s);
    log.start_turn(clock.now());
    clock.advance(200ms);
    const auto line = log.end_turn(clock.now());
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("(1 like this left out since the last)"), std::string::npos) << *line;
    // The total includes the freeze that got no line.
    EXPECT_EQ(log.freezes, 3u);
}

}  // namespace
}  // namespace pennon_window::rules_test
