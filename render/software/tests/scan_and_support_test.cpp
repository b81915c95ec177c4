// The drawn-box scan, the row scanners, the plane sampler, the thread count
// and the thread budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "memory/cpu_budget.hpp"
#include "render/software/filters/scan.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::scan_and_support_test {
namespace {

using testing::view_of;

// Writes one four-byte pixel, alpha last, into tightly packed rows: with w = 20, (5, 7) starts at
// byte (7 * 20 + 5) * 4 = 580. y is widened first so the product isn't computed in 32 bits.
// Coordinates aren't checked and must lie inside the bitmap.
void put(std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x, std::uint32_t y,
         std::array<std::uint8_t, 4> c) {
    std::copy(c.begin(), c.end(), px.data() + (static_cast<std::size_t>(y) * w + x) * 4);
}

// The lengths sit just below, at and just above 16, plus a single pixel and two groups with one
// left over, so both grouped and leftover pixels get hit. With n = 1 the three hit positions
// coincide.
TEST(RowScanners, HitsAtBothEndsOfRunsAroundTheGroupSize) {
    for (std::size_t n : {1u, 15u, 16u, 17u, 33u}) {
        for (std::size_t hit : {std::size_t{0}, n - 1, n / 2}) {
            std::vector<std::uint8_t> row(n * 4, 0);
            row[hit * 4 + 1] = 9;  // colour only
            EXPECT_EQ(first_not_clear(row), hit);
            EXPECT_EQ(last_not_clear(row), hit);
            EXPECT_EQ(first_with_alpha(row), std::nullopt);
            row[hit * 4 + 3] = 1;
            EXPECT_EQ(first_with_alpha(row), hit);
            EXPECT_EQ(last_with_alpha(row), hit);
        }
        // Two hits at opposite ends tell the directions apart: a scanner that stopped at the wrong
        // one would pass the single-hit checks above.
        std::vector<std::uint8_t> row(n * 4, 0);
        row[3] = 5;
        row[(n - 1) * 4 + 3] = 5;
        EXPECT_EQ(first_with_alpha(row), 0u);
        EXPECT_EQ(last_with_alpha(row), n - 1);
    }
    EXPECT_EQ(first_not_clear({}), std::nullopt);
}

TEST(BoundsScan, BoxesRegionsAndClipping) {
    const std::uint32_t w = 20, h = 12;
    std::vector<std::uint8_t> px(w * h * 4, 0);
    // The view looks at px itself, so pixels put later show up in the scans below without a new
    // view.
    auto bm = view_of(px, w, h);
    // Margins of 2 around nothing still give no region.
    EXPECT_FALSE(bounds_and_drawn(bm, 2, 2, true, std::nullopt).region);
    EXPECT_FALSE(bounds_and_drawn(bm, 2, 2, true, std::nullopt).has_drawn);

    put(px, w, 5, 7, {1, 2, 3, 4});
    auto fb = bounds_and_drawn(bm, 0, 0, true, std::nullopt);
    // A region is origin and size, while a scan box holds two corners with the far one exclusive;
    // the same single pixel is 5, 7, 1, 1 here and 5, 7, 6, 8 below.
    EXPECT_EQ(fb.region, (Region{5, 7, 1, 1}));
    EXPECT_EQ(fb.drawn, (ScanBox{5, 7, 6, 8}));
    // Colour without alpha grows the not-clear box only.
    put(px, w, 15, 2, {9, 0, 0, 0});
    fb = bounds_and_drawn(bm, 0, 0, true, std::nullopt);
    EXPECT_EQ(fb.region, (Region{5, 7, 1, 1}));
    EXPECT_EQ(fb.drawn, (ScanBox{5, 2, 16, 8}));
    // Margins stop at the bitmap's edges.
    fb = bounds_and_drawn(bm, 10, 3, false, std::nullopt);
    // Horizontally 5 - 10 stops at 0 and 6 + 10 gives 16; vertically 7 - 3 gives 4 and 8 + 3 gives
    // 11, so the height is 7.
    EXPECT_EQ(fb.region, (Region{0, 4, 16, 7}));
    EXPECT_FALSE(fb.has_drawn);
    fb = bounds_and_drawn(bm, 100, 100, false, std::nullopt);
    EXPECT_EQ(fb.region, (Region{0, 0, w, h}));
    // The drawn box limits the scan; larger or inverted boxes are clipped.
    EXPECT_FALSE(bounds_and_drawn(bm, 0, 0, false, DrawnBox{0, 0, 5, 12}).region);
    EXPECT_EQ(bounds_and_drawn(bm, 0, 0, false, DrawnBox{0, 0, 500, 500}).region, (Region{5, 7, 1, 1}));
    EXPECT_FALSE(bounds_and_drawn(bm, 0, 0, false, DrawnBox{10, 10, 2, 2}).region);
}

TEST(BoundsScan, BandedScanAgreesWithOneThread) {
    // 84,000 pixels, above the 65,536 at which wanted_extra starts asking for more threads.
    const std::uint32_t w = 300, h = 280;
    auto px = testing::shape_pixels(w, h, 12, 0.2);
    // A lone colour-only pixel near the bottom, in column 3. It sets the left edge of the drawn
    // box, so losing the result of a late band would show in x0.
    put(px, w, 3, 270, {0, 7, 0, 0});
    std::optional<FilterBounds> one;
    for (const char* threads : {"1", "4"}) {
        setenv("PENNON_FILTER_THREADS", threads, 1);
        const auto fb = bounds_and_drawn(view_of(px, w, h), 3, 4, true, std::nullopt);
        unsetenv("PENNON_FILTER_THREADS");
        if (!one) {
            one = fb;
            continue;
        }
        EXPECT_EQ(fb.region, one->region);
        EXPECT_EQ(fb.drawn, one->drawn);
        EXPECT_EQ(fb.drawn.x0, 3u);
    }
}

// Centres lie at half coordinates and neighbours outside count as zero. At (0, 0) just the first
// pixel contributes, with weight 1/4, giving 1; at (1, 1) all four average to 10. The huge
// coordinates check that positions beyond any integer range give 0.
TEST(Support, SampleBetweenPixelCentres) {
    const float plane[] = {4.0f, 8.0f, 12.0f, 16.0f};  // 2 x 2
    EXPECT_EQ(sample(plane, 2, 2, 0.5f, 0.5f), 4.0f);
    EXPECT_EQ(sample(plane, 2, 2, 0.0f, 0.0f), 1.0f);  // three neighbours outside
    EXPECT_EQ(sample(plane, 2, 2, 1.0f, 0.5f), 6.0f);
    EXPECT_EQ(sample(plane, 2, 2, 1.0f, 1.0f), 10.0f);
    EXPECT_EQ(sample(plane, 2, 2, 1e30f, -1e30f), 0.0f);
}

// Zero is raised to one thread and a leading plus is accepted. A negative, empty, non-numeric or
// overflowing value falls back to the raster thread count.
TEST(Support, FilterThreadsFromTheEnvironment) {
    struct Case {
        const char* value;
        std::size_t want;  // 0: the raster thread count
    } cases[] = {{"0", 1}, {"+3", 3},    {"7", 7}, {"-1", 0},
                 {"", 0},  {"three", 0}, {"+", 0}, {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        setenv("PENNON_FILTER_THREADS", c.value, 1);
        EXPECT_EQ(filter_threads(), c.want ? c.want : raster_threads()) << c.value;
    }
    unsetenv("PENNON_FILTER_THREADS");
    EXPECT_EQ(filter_threads(), raster_threads());
    // 65,535 pixels, one short of the threshold. At 65,536 a setting of 4 gives 3 extra, as the
    // calling thread is the fourth.
    EXPECT_EQ(wanted_extra(255 * 257), 0u);
    setenv("PENNON_FILTER_THREADS", "4", 1);
    EXPECT_EQ(wanted_extra(256 * 256), 3u);
    unsetenv("PENNON_FILTER_THREADS");
    // One extra thread cuts 256 rows into eight bands of 32, and no extra thread leaves a single
    // band. For 40 rows on four threads an even share would be 10, but bands come out at 16.
    EXPECT_EQ(band_rows(256, 1), 32u);
    EXPECT_EQ(band_rows(100, 0), 100u);
    EXPECT_EQ(band_rows(40, 3), 16u);
}

TEST(Support, ThreadBudgetTakesWhatIsFreeAndGivesItBack) {
    auto& b = pennon_memory::cpu_budget::BUDGET;
    // The budget is shared by the process, so overwriting its fields while it is in force would
    // upset the threads counted in it.
    if (b.active.load()) GTEST_SKIP() << "the budget of this process is already in force";
    {
        // While the budget is inactive a request is granted in full.
        ExtraThreads off(3);
        EXPECT_EQ(off.count(), 3u);
    }
    b.cpus = 4;
    b.active = true;
    b.scripts_running = true;  // the hold: one fewer
    b.in_use = 2;
    {
        ExtraThreads t(3);
        // Four CPUs less one held for scripts less two in use leave one of the three requested.
        // That grant raises in_use to 3, so the next request gets none; leaving the scope returns
        // it.
        EXPECT_EQ(t.count(), 1u);
        EXPECT_EQ(b.in_use.load(), 3u);
        ExtraThreads none(2);
        EXPECT_EQ(none.count(), 0u);
    }
    EXPECT_EQ(b.in_use.load(), 2u);
    b.active = false;
    b.scripts_running = false;
    b.in_use = 0;
}

// Task 5 throws, yet all eight tasks must have run before the exception reaches the caller. Each
// task marks its own int, so the marks need no lock.
TEST(Support, BandFaultsReachTheCaller) {
    std::vector<int> seen(8, 0);
    EXPECT_THROW(run_tasks(8, 3,
                           [&](std::size_t i) {
                               seen[i] = 1;
                               if (i == 5) throw std::runtime_error("band");
                           }),
                 std::runtime_error);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 8);
}

}  // namespace
}  // namespace pennon_render_software::filters::scan_and_support_test
