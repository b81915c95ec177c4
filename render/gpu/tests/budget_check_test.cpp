#include "render/gpu/device/budget_check.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::budget_check_test {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;
using Source = GpuBudget::Source;

TEST(GpuBudgetCheck, RunningOutCapsTheLimitAtNineTenthsOfWhatWasHeld) {
    struct Case {
        GpuBudget before;
        std::uint64_t in_use;
        std::optional<std::uint64_t> cap, grown;
        bool changed;
    } cases[] = {
        // Nine tenths of 1000 MiB, under the system's figure.
        {{Source::System, 2000 * kMiB, 0, std::nullopt, 0}, 1000 * kMiB, 900 * kMiB, 0, true},
        // The current limit is lower than nine tenths of what is held.
        {{Source::Frontend, 500 * kMiB, 0, std::nullopt, 0}, 1000 * kMiB, 500 * kMiB, 0, false},
        // Never above an earlier cap.
        {{Source::Unknown, 0, 0, 300 * kMiB, 0}, 1000 * kMiB, 300 * kMiB, 0, false},
        // A grown driver budget comes down to the cap.
        {{Source::Driver, 800 * kMiB, 1000 * kMiB, std::nullopt, 0}, 1000 * kMiB, 900 * kMiB, 900 * kMiB, true},
    };
    for (auto& c : cases) {
        auto b = c.before;
        EXPECT_EQ(b.check(48, c.in_use, true, std::nullopt), c.changed);
        EXPECT_EQ(b.ran_out_at, c.cap);
        EXPECT_EQ(b.grown, c.grown);
        EXPECT_EQ(b.limit(), c.cap);
    }
}

TEST(GpuBudgetCheck, ACapEasesByAnEighthAfter900QuietFramesAndGoesAtTheFigure) {
    GpuBudget b{Source::System, 1000 * kMiB, 0, 800 * kMiB, 0};
    for (int i = 0; i < 18; ++i) EXPECT_FALSE(b.check(48, 100 * kMiB, false, std::nullopt)) << i;  // 864 frames
    EXPECT_EQ(b.ran_out_at, 800 * kMiB);
    EXPECT_TRUE(b.check(48, 100 * kMiB, false, std::nullopt));  // 912: past 899
    EXPECT_EQ(b.ran_out_at, 900 * kMiB);
    EXPECT_EQ(b.frames_since_ran_out, 0u);
    for (int i = 0; i < 19; ++i) b.check(48, 100 * kMiB, false, std::nullopt);
    EXPECT_EQ(b.ran_out_at, std::nullopt);  // 900 + 112.5 reaches the figure
    EXPECT_EQ(b.limit(), 1000 * kMiB);
    // 899 quiet frames leave the cap; the check that reaches 900 eases it.
    GpuBudget exact{Source::Frontend, 1000 * kMiB, 0, 400 * kMiB, 0};
    EXPECT_FALSE(exact.check(899, 0, false, std::nullopt));
    EXPECT_TRUE(exact.check(1, 0, false, std::nullopt));
    EXPECT_EQ(exact.ran_out_at, 450 * kMiB);
    // Without a figure of its own the cap goes at the first easing, leaving no limit.
    GpuBudget unknown{Source::Unknown, 0, 0, 64 * kMiB, 0};
    EXPECT_TRUE(unknown.check(900, 0, false, std::nullopt));
    EXPECT_EQ(unknown.ran_out_at, std::nullopt);
    EXPECT_EQ(unknown.limit(), std::nullopt);
}

TEST(GpuBudgetCheck, RunningOutWithLittleCountedKeepsAFloorThatRecovers) {
    // Nothing counted when the device ran out: the cap stays at 64 MiB, not 0.
    GpuBudget b{Source::System, 1000 * kMiB, 0, std::nullopt, 0};
    EXPECT_TRUE(b.check(48, 0, true, std::nullopt));
    EXPECT_EQ(b.limit(), 64 * kMiB);
    // Quiet frames ease it step by step until the system's figure is reached again.
    std::uint64_t last = 64 * kMiB;
    int easings = 0;
    while (b.ran_out_at) {
        ASSERT_TRUE(b.check(900, 0, false, std::nullopt));
        ASSERT_TRUE(!b.ran_out_at || *b.ran_out_at > last);
        if (b.ran_out_at) last = *b.ran_out_at;
        ASSERT_LT(++easings, 40);
    }
    EXPECT_EQ(b.limit(), 1000 * kMiB);
    // Running out again with a little held: the floor, under a lower learned cap never.
    EXPECT_TRUE(b.check(48, 10 * kMiB, true, std::nullopt));
    EXPECT_EQ(b.ran_out_at, 64 * kMiB);
    // The frame count saturates instead of wrapping back below 900.
    GpuBudget s{Source::System, 1000 * kMiB, 0, 100 * kMiB, 100};
    EXPECT_TRUE(s.check(UINT32_MAX - 50, 0, false, std::nullopt));
    EXPECT_EQ(s.frames_since_ran_out, 0u);
    EXPECT_EQ(s.ran_out_at, 112 * kMiB + 512 * 1024);
}

TEST(GpuBudgetCheck, TheDriversReportRaisesAndGrowsItsBudget) {
    const MemoryReport report{1000 * kMiB, 500 * kMiB, 4000 * kMiB, false};
    // The report's budget raises the figure.
    GpuBudget b{Source::Driver, 800 * kMiB, 0, std::nullopt, 0};
    EXPECT_TRUE(b.check(48, 100 * kMiB, false, report));
    EXPECT_EQ(b.value, 1000 * kMiB);
    EXPECT_EQ(b.grown, 0u);
    // More than nine tenths in use: grown to five fourths, at most twice the figure.
    EXPECT_TRUE(b.check(48, 950 * kMiB, false, report));
    EXPECT_EQ(b.grown, 1250 * kMiB);
    b.grown = 1900 * kMiB;
    EXPECT_TRUE(b.check(48, 1800 * kMiB, false, report));
    EXPECT_EQ(b.grown, 2000 * kMiB);
    // Not while a cap is set, nor when the driver's usage is at its budget.
    GpuBudget capped{Source::Driver, 1000 * kMiB, 0, 990 * kMiB, 0};
    EXPECT_FALSE(capped.check(48, 980 * kMiB, false, report));
    EXPECT_EQ(capped.grown, 0u);
    GpuBudget full{Source::Driver, 1000 * kMiB, 0, std::nullopt, 0};
    EXPECT_FALSE(full.check(48, 980 * kMiB, false, MemoryReport{1000 * kMiB, 1000 * kMiB, 0, true}));
    // Other sources ignore the report.
    GpuBudget system{Source::System, 800 * kMiB, 0, std::nullopt, 0};
    EXPECT_FALSE(system.check(48, 780 * kMiB, false, report));
    EXPECT_EQ(system.value, 800 * kMiB);
}

}  // namespace
}  // namespace pennon_render_gpu::budget_check_test
