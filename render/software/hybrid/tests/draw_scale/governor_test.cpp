/*
 * Tests the governor that lowers the drawing size when frames are too slow and raises it again
 * when they fit, along with the rule for whether frames could move to the other side instead.
 * Drive holds one Governor, a change board and a clock that runs on from one run call to the next,
 * so each stretch of frames starts from the level and timers the last one left. The scripted tests
 * compare the published percents, with the second they came in where timing matters. The escape
 * rule and the change texts are checked from tables of plain facts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "render/software/hybrid/draw_scale/escape_test.hpp"
#include "render/software/hybrid/draw_scale/governor.hpp"
#include "testlib/logs/log_lines.hpp"

namespace governor_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using hy::Governor;
using hy::Side;
using namespace std::chrono_literals;
using pennon_platform::Instant;

// The floor is 1 / stage scale for scales above 1, and levels 1 and 2 aim at 0.75 and 0.5 but
// never go below it. At 1.6 the floor is 0.625, so level 2 gives 0.625 instead of 0.5. At 1.2 it
// is 0.833, above both, so going from level 1 to 2 would gain nothing and lower gives no level.
TEST(DrawScaleGovernor, LowerLevelsFollowTheStageScale) {
    struct Case {
        float stage_scale;
        float floor;
        std::optional<std::uint32_t> from0, from1;
        float level1, level2;
    } cases[] = {
        {1.0f, 1.0f, std::nullopt, std::nullopt, 1.0f, 1.0f},  // drawn at its own size: never lower
        {0.5f, 1.0f, std::nullopt, std::nullopt, 1.0f, 1.0f},
        {1.6f, 0.625f, 1u, 2u, 0.75f, 0.625f},
        {1.2f, 1.0f / 1.2f, 1u, std::nullopt, 1.0f / 1.2f, 1.0f / 1.2f},  // both levels at 83 %
        {1.3f, 1.0f / 1.3f, 1u, std::nullopt, 1.0f / 1.3f, 1.0f / 1.3f},
        {3.0f, 1.0f / 3.0f, 1u, 2u, 0.75f, 0.5f},
        {0.0f, 1.0f, std::nullopt, std::nullopt, 1.0f, 1.0f},  // not a normal scale
    };
    for (const auto& c : cases) {
        Governor g;
        g.set_stage_scale(c.stage_scale);
        EXPECT_FLOAT_EQ(g.floor(), c.floor) << c.stage_scale;
        EXPECT_EQ(g.lower(0, g.floor()), c.from0) << c.stage_scale;
        EXPECT_EQ(g.lower(1, g.floor()), c.from1) << c.stage_scale;
        // Level 2 is the lowest, whatever the floor.
        EXPECT_EQ(g.lower(2, g.floor()), std::nullopt);
        EXPECT_FLOAT_EQ(g.effective(1), c.level1) << c.stage_scale;
        EXPECT_FLOAT_EQ(g.effective(2), c.level2) << c.stage_scale;
    }
}

TEST(DrawScaleGovernor, TheRatioInForceAndItsCostModel) {
    Governor g;
    // The floor here is 0.25, so the limit of one half on forced ratios below is a rule of its
    // own.
    g.set_stage_scale(4.0f);
    EXPECT_FLOAT_EQ(g.applied_ratio(), 1.0f);  // not active
    // A forced ratio works although the governor isn't active.
    g.set_forced(0.96f);
    EXPECT_FLOAT_EQ(g.applied_ratio(), 1.0f);  // 0.95 and up is full size
    g.set_forced(0.3f);
    EXPECT_FLOAT_EQ(g.applied_ratio(), 0.5f);  // at least half
    g.set_forced(0.7f);
    EXPECT_FLOAT_EQ(g.applied_ratio(), 0.7f);
    g.set_forced(std::nullopt);
    // 53 % fixed, 47 % by pixels: 0.75 costs 1 - 0.47 * 0.4375.
    EXPECT_FLOAT_EQ(g.ratio(0, 1), 1.0f - 0.47f * (1.0f - 0.5625f));
    // The part by pixels goes with the square of the ratio: 0.5 leaves a quarter of them, so 1 -
    // 0.47 * 0.75 = 0.6475.
    EXPECT_FLOAT_EQ(g.ratio(0, 2), 1.0f - 0.47f * 0.75f);
    // Going back up is the inverse: 1 / 0.794 is about 1.26 times the cost.
    EXPECT_FLOAT_EQ(g.ratio(1, 0), 1.0f / (1.0f - 0.47f * (1.0f - 0.5625f)));
}

// Frames of one length every 50 ms for a while; the percents published.
struct Drive {
    Governor g;
    hy::ChangeBoard board;
    // Starts at the clock's zero, so the seconds recorded in changes count from the first frame.
    Instant now{};
    std::vector<std::pair<int, std::uint16_t>> changes;  // (second, percent)

    explicit Drive(float stage_scale, float budget_ms) {
        g.set_stage_scale(stage_scale);
        g.set_budget_ms(budget_ms);
        g.set_active(true);
    }
    // Calls govern 20 times per second of scripted time. The time goes on across calls, so 15 s
    // followed by 40 s covers seconds 0 to 55.
    void run(std::chrono::seconds length, float ms, bool no_escape, Side side = Side::Cpu) {
        const Instant end = now + length;
        while (now < end) {
            // The board's counter moves when something is published, so comparing it around the
            // call catches changes without asking for the level.
            const auto before = board.counter;
            g.govern(side, now, ms, no_escape, board);
            if (board.counter != before) {
                const auto since = std::chrono::duration_cast<std::chrono::seconds>(now - Instant{}).count();
                // Whole seconds, cut off rather than rounded. The get below throws if anything but
                // a scale change was published.
                changes.emplace_back(static_cast<int>(since),
                                     std::get<hy::RendererChange::Scale>(board.last.what).percent);
            }
            now += 50ms;
        }
    }
};

TEST(DrawScaleGovernor, LevelsOverScriptedFrames) {
    using Changes = std::vector<std::pair<int, std::uint16_t>>;
    const float budget = 1000.0f / 60.0f;
    {
        // Slow on the CPU with no escape: 75 % after 3 s of wanting it, 50 % 10 s later.
        Drive d(2.0f, budget);
        d.run(40s, 40.0f, true);
        // 2.0 allows both levels, and the floor of 0.5 ends it there: the remaining 25 s bring no
        // further change.
        EXPECT_EQ(d.changes, (Changes{{4, 75}, {14, 50}}));
    }
    {
        // With an escape the frames may move instead: nothing changes on the CPU ...
        Drive d(2.0f, budget);
        d.run(40s, 40.0f, false);
        EXPECT_TRUE(d.changes.empty());
        // ... but the GPU slow for 9 s lowers anyway (its slowness counted again after each change).
        Drive gpu(2.0f, budget);
        gpu.run(40s, 40.0f, false, Side::Gpu);
        // Later than on the CPU, at 10 s instead of 4 s, since no_escape is false and the longer
        // wait applies.
        EXPECT_EQ(gpu.changes, (Changes{{10, 75}, {22, 50}}));
    }
    {
        // Slow, then quick: up one level at a time after 9 s of fitting, sampled
        // from 2 s after each change (windows of 1.05 s at 50 ms a frame).
        Drive d(2.0f, budget);
        d.run(15s, 40.0f, true);
        d.run(40s, 5.0f, true);
        // The quick frames begin at 15 s, just after the second lowering. The way up takes two
        // separate changes, 13 s apart, and doesn't jump from 50 to 100.
        EXPECT_EQ(d.changes, (Changes{{4, 75}, {14, 50}, {26, 75}, {39, 100}}));
    }
    {
        // Stage scale 1: however slow, full size.
        Drive d(1.0f, budget);
        d.run(60s, 200.0f, true);
        EXPECT_TRUE(d.changes.empty());
    }
}

TEST(DrawScaleGovernor, AMeasuredFactorKeepsA75PercentFrameFromRisingWhenFullSizeWouldNotFit) {
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    const float budget = 41.67f;
    Drive d(2.0f, budget);
    // The 60 ms seen before the change are kept as the full-size cost, to be set against the first
    // frames after it.
    d.run(5s, 60.0f, true);  // lowers at 60 ms
    ASSERT_EQ(d.changes.size(), 1u);
    EXPECT_EQ(d.changes[0].second, 75);
    d.run(3s, 48.0f, true);   // the first window after it: 48 / 60 = 0.8
    d.run(60s, 30.0f, true);  // 30 / 0.8 = 37.5 ms > 33.3 ms: stays
    // 30 ms would fit at 75 %, but what counts is the estimate for full size. The 33.3 ms it must
    // stay under is 80 % of the 41.67 ms budget, which leaves some room so the size doesn't swing
    // back.
    EXPECT_EQ(d.changes.size(), 1u);
    d.run(20s, 20.0f, true);  // 25 ms fits
    ASSERT_EQ(d.changes.size(), 2u);
    EXPECT_EQ(d.changes[1].second, 100);
    // The 25 ms come from the measured factor: 20 / 0.8.
    const auto raised = lines.starting("Drawing at full size again: frames at 75% took 20 ms on the CPU, about 25 ms");
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(
        lines.starting("Drawing at 75% of the window: frames took 60 ms on the CPU against a 41.67 ms frame").size(),
        1u);
}

TEST(DrawScaleGovernor, TheSeventhLoweringNeverHappensAndOffGoesBackToFullSize) {
    const float budget = 1000.0f / 60.0f;
    Drive d(2.0f, budget);
    // A cycle has time for two lowerings and two raises, so eight cycles would ask for 16
    // lowerings. The limit of six is reached well before the end.
    for (int cycle = 0; cycle < 8; ++cycle) {
        d.run(15s, 40.0f, true);
        d.run(80s, 5.0f, true);
    }
    int lowerings = 0;
    for (std::size_t i = 1; i <= d.changes.size(); ++i) {
        // The list holds changes and not the starting size, so the first one is compared with 100.
        const std::uint16_t before = i == 1 ? 100 : d.changes[i - 2].second;
        if (d.changes[i - 1].second < before) ++lowerings;
    }
    EXPECT_EQ(lowerings, 6);
    EXPECT_EQ(d.g.lowerings(), 6u);
    // With the lowerings used up, even a full minute of slow frames leaves the size at 100 %.
    // Raising isn't limited, which is why the level is 0 here and not stuck lower.
    d.run(60s, 40.0f, true);
    EXPECT_EQ(d.g.level(), 0u);

    Drive off(2.0f, budget);
    off.run(6s, 40.0f, true);
    ASSERT_EQ(off.g.level(), 1u);
    EXPECT_FLOAT_EQ(off.g.applied_ratio(), 0.75f);
    // Switching off takes effect at once, with no further govern call needed.
    off.g.set_active(false);
    EXPECT_EQ(off.g.level(), 0u);
    EXPECT_FLOAT_EQ(off.g.applied_ratio(), 1.0f);
}

TEST(DrawScaleEscape, MovingTheFramesIsAnOptionOrNot) {
    hy::EscapeFacts base;
    base.credits = 1;
    base.budget_ms = 16.0f;
    struct Case {
        const char* what;
        hy::EscapeFacts facts;
        bool no_escape;
    };
    // Each case starts from a fresh copy of base, so it differs in the named facts alone and can't
    // be affected by the cases before it.
    auto with = [&](auto change) {
        hy::EscapeFacts f = base;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"no credits", with([](auto& f) { f.credits = 0, f.gpu_can_take = true; }), true},
        {"pinned", with([](auto& f) { f.route_pinned = true, f.gpu_can_take = true; }), true},
        {"cpu, gpu can't take", with([](auto&) {}), true},
        {"cpu, gpu faster", with([](auto& f) { f.gpu_can_take = true; }), false},
        {"cpu, gpu slower", with([](auto& f) { f.gpu_can_take = true, f.gpu_slower = true; }), true},
        {"cpu, try waits",
         with([](auto& f) { f.gpu_can_take = f.one_try_pending = f.try_waits = f.gpu_slower = true; }), false},
        {"cpu, return pending", with([](auto& f) { f.gpu_can_take = f.return_pending = f.gpu_slower = true; }), false},
        {"gpu, gpu-only content", with([](auto& f) { f.side = Side::Gpu, f.gpu_only_recent = true; }), true},
        {"gpu, hopeless try", with([](auto& f) { f.side = Side::Gpu, f.hopeless_try_open = true; }), false},
        {"gpu, no figure", with([](auto& f) { f.side = Side::Gpu; }), false},
        {"gpu, no cpu expectation", with([](auto& f) { f.side = Side::Gpu, f.gpu_figure = 50.0f; }), true},
        {"gpu, far slow and cpu alike", with([](auto& f) {
             // The GPU's 50 ms are far over the 16 ms budget, while the CPU is expected to take 20
             // and was left with work alike: moving would help.
             f.side = Side::Gpu, f.gpu_figure = 50.0f, f.cpu_for_gpu_frames = 20.0f, f.cpu_left_alike = true;
         }),
         false},
        {"gpu, far slow, cpu figure higher", with([](auto& f) {
             // The CPU's own figure of 40 ms outweighs the expected 20, so moving no longer counts
             // as a way out.
             f.side = Side::Gpu, f.gpu_figure = 50.0f, f.cpu_for_gpu_frames = 20.0f, f.cpu_figure = 40.0f,
             f.cpu_left_alike = true;
         }),
         true},
        {"gpu, window fits", with([](auto& f) {
             // The figure of 20 ms is over the budget, but 6 of the last 10 frames fit, and more
             // than half is enough.
             f.side = Side::Gpu, f.gpu_figure = 20.0f, f.cpu_for_gpu_frames = 10.0f, f.window_frames = 10,
             f.window_fitting = 6;
         }),
         false},
        {"gpu, window half fits", with([](auto& f) {
             // Exactly half, 5 of 10, is not.
             f.side = Side::Gpu, f.gpu_figure = 20.0f, f.cpu_for_gpu_frames = 10.0f, f.window_frames = 10,
             f.window_fitting = 5;
         }),
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(hy::no_escape(c.facts), c.no_escape) << c.what;
}

TEST(RendererChanges, TheirTexts) {
    using C = hy::RendererChange;
    // A change that holds nothing yet has an empty text.
    EXPECT_EQ(C{}.describe(), "");
    EXPECT_EQ(C{C::Moved{Side::Gpu}}.describe(), "frames moved to the GPU");
    EXPECT_EQ(C{C::Moved{Side::Cpu}}.describe(), "frames moved to the CPU");
    EXPECT_EQ(C{C::Scale{75}}.describe(), "drawing at 75%");
    EXPECT_EQ(C{C::SelfCheck{2}}.describe(), "self-check, step 2 of 3: 4x, fetch off, masks writing color");
    // A step outside 1 to 3 still gives a readable text.
    EXPECT_EQ(C{C::SelfCheck{7}}.describe(), "self-check, step none");
}

}  // namespace

}  // namespace governor_test
