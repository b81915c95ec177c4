// Stage timing by cell, per-frame rows and the performance report, on the
// manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.hpp"
#include "render/software/backend/stages.hpp"

namespace pennon_render_software::stages::stages_test {
namespace {

using namespace std::chrono_literals;

// Timing on for one test, with every counter of this process cleared.
class Timing {
public:
    // Reads the switch into was_ before changing it, then zeroes the counters before turning
    // timing on. The switch and the counters are shared by the whole process, so a test has to
    // save and clear them around itself.
    Timing() : was_(ON.load()) {
        clear();
        ON = true;
    }
    // Puts the switch back before clearing, so the counters this test filled do not reach the next
    // one, even when an ASSERT returns early.
    ~Timing() {
        ON = was_;
        clear();
    }
    // Static, so a test that needs timing off can clear the counters without making a Timing,
    // whose constructor would turn it on.
    static void clear() {
        for (auto& c : CELL_NS) c = 0;
        for (auto& c : CELL_PIXELS) c = 0;
    }

private:
    bool was_;
};

TEST(Stages, CellNamesAndOrder) {
    // A cell is context * 14 + stage: the cache context starts at 14, and offscreen with stage 13
    // gives 2 * 14 + 13 = 41.
    EXPECT_EQ(cell_of(Context::Frame, Stage::Shapes), 0u);
    EXPECT_EQ(cell_of(Context::Cache, Stage::Shapes), 14u);
    EXPECT_EQ(cell_of(Context::Offscreen, Stage::Ready), 41u);
    EXPECT_EQ(STAGE_NAMES[static_cast<std::size_t>(Stage::Bitmaps1to1)], "bitmaps_1to1");
    EXPECT_EQ(STAGE_NAMES[static_cast<std::size_t>(Stage::OtherFilter)], "other_filter");
    EXPECT_EQ(STAGE_NAMES[static_cast<std::size_t>(Stage::Damage)], "damage");
    EXPECT_EQ(CONTEXT_NAMES[2], "offscreen");
}

TEST(Stages, NothingIsMeasuredBeforeTheFirstReport) {
    pennon_platform::ManualClock clock;
    const bool was = ON.load();
    ON = false;
    Timing::clear();
    {
        // With the switch off, neither the 5 ms nor the 100 pixels may reach a cell, and note()
        // below must not add an empty row.
        Scope s(Stage::Rasterize);
        clock.advance(5ms);
        s.end(100);
    }
    for (const auto& c : CELL_NS) EXPECT_EQ(c.load(), 0u);
    for (const auto& c : CELL_PIXELS) EXPECT_EQ(c.load(), 0u);
    StageFrames frames;
    frames.note();
    EXPECT_TRUE(frames.rows().empty());
    ON = was;
}

TEST(Stages, NestedStageTimeIsTakenOffTheEnclosingOne) {
    // Time stands still except for advance(), which makes the exact nanosecond counts below
    // possible. Declared first, the clock outlives the scopes that read it.
    pennon_platform::ManualClock clock;
    Timing timing;
    ContextScope ctx(Context::Cache);
    {
        Scope raster(Stage::Rasterize);
        clock.advance(1ms);
        {
            Scope blur(Stage::Blur);
            clock.advance(1ms);
            blur.end(640);
        }
        clock.advance(1ms);
        raster.end(0);
        raster.end(999);  // once only
    }
    // The outer scope spans 3 ms, of which the nested one took 1 ms, so 2 ms stay with it.
    EXPECT_EQ(CELL_NS[cell_of(Context::Cache, Stage::Rasterize)].load(), 2'000'000u);
    EXPECT_EQ(CELL_NS[cell_of(Context::Cache, Stage::Blur)].load(), 1'000'000u);
    EXPECT_EQ(CELL_PIXELS[cell_of(Context::Cache, Stage::Blur)].load(), 640u);
    // Still 0: the first end gave 0 pixels, and the 999 of the second was ignored.
    EXPECT_EQ(CELL_PIXELS[cell_of(Context::Cache, Stage::Rasterize)].load(), 0u);
    EXPECT_EQ(CELL_NS[cell_of(Context::Frame, Stage::Rasterize)].load(), 0u);
}

TEST(Stages, ContextIsPerThreadAndRestored) {
    pennon_platform::ManualClock clock;
    Timing timing;
    EXPECT_EQ(CTX, Context::Frame);
    {
        ContextScope off(Context::Offscreen);
        // A scope dropped without end() still counts its time.
        std::thread other([&] {
            Scope s(Stage::Shapes);  // this thread's context is its own
            clock.advance(3ms);
        });
        // Joined before this thread opens its own scope; otherwise the 3 ms advanced on the shared
        // clock could fall into that scope as well.
        other.join();
        Scope s(Stage::Shapes);
        clock.advance(1ms);
    }
    EXPECT_EQ(CTX, Context::Frame);
    // Each thread counts in its own context.
    EXPECT_EQ(CELL_NS[cell_of(Context::Frame, Stage::Shapes)].load(), 3'000'000u);
    EXPECT_EQ(CELL_NS[cell_of(Context::Offscreen, Stage::Shapes)].load(), 1'000'000u);
}

TEST(Stages, NotedRowsAreCappedByDroppingTheOldestHalf) {
    Timing timing;
    StageFrames frames;
    CELL_NS[3] = 7;
    frames.note();
    ASSERT_EQ(frames.rows().size(), 1u);
    EXPECT_EQ(frames.rows()[0][3], 7u);
    EXPECT_EQ(CELL_NS[3].load(), 0u);  // taken
    for (std::size_t i = 1; i < 1200; ++i) {
        CELL_NS[0] = i;
        frames.note();
    }
    // Row 0 plus the 1199 of the loop: 1200 rows are still kept whole. One more drops 600 and is
    // then appended, giving 601.
    ASSERT_EQ(frames.rows().size(), 1200u);
    CELL_NS[0] = 5000;
    frames.note();
    ASSERT_EQ(frames.rows().size(), 601u);
    EXPECT_EQ(frames.rows().front()[0], 600u);  // rows 0..599 went
    EXPECT_EQ(frames.rows().back()[0], 5000u);
}

TEST(Stages, ProfilesKeepCellsWithTimeOrPixels) {
    Timing timing;
    std::vector<Row> rows(2, Row{});
    rows[0][cell_of(Context::Frame, Stage::Rasterize)] = 2'500'000;
    rows[1][cell_of(Context::Frame, Stage::Rasterize)] = 500'000;
    CELL_PIXELS[cell_of(Context::Frame, Stage::Rasterize)] = 10;
    CELL_PIXELS[cell_of(Context::Offscreen, Stage::CopyOut)] = 99;  // pixels, no time
    // Row times become milliseconds, one per row: 2,500,000 ns is 2.5. A cell with pixels alone is
    // kept too, with a zero for each row.
    const auto got = profiles(rows);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (StageProfile{{2.5f, 0.5f}, "frame", "rasterize", 10}));
    EXPECT_EQ(got[1], (StageProfile{{0.0f, 0.0f}, "offscreen", "copy_out", 99}));
    // The pixel counters were taken.
    EXPECT_TRUE(profiles(rows).size() == 1u);
}

TEST(Stages, ReportTurnsTimingOnAndTakesWhatWasGathered) {
    const bool was = ON.load();
    ON = false;
    Timing::clear();
    StageFrames frames;
    std::vector<float> raster_times = {1.5f, 2.0f};
    auto first = take_report(640u * 480 * 4, 1234, frames, raster_times);
    EXPECT_TRUE(ON.load());
    EXPECT_EQ(first.memory,
              (std::vector<std::pair<std::string, std::uint64_t>>{{"framebuffer", 640u * 480 * 4}, {"bitmaps", 1234}}));
    EXPECT_EQ(first.memory_total, 640u * 480 * 4 + 1234);
    EXPECT_EQ(first.raster_times, (std::vector<float>{1.5f, 2.0f}));
    EXPECT_TRUE(raster_times.empty());
    EXPECT_TRUE(first.stages.empty());  // timing starts with the first report

    {
        pennon_platform::ManualClock clock;
        Scope s(Stage::Damage);
        clock.advance(4ms);
        s.end(0);
    }
    frames.note();
    auto second = take_report(0, 0, frames, raster_times);
    ASSERT_EQ(second.stages.size(), 1u);
    EXPECT_EQ(second.stages[0], (StageProfile{{4.0f}, "frame", "damage", 0}));
    EXPECT_TRUE(frames.rows().empty());
    EXPECT_TRUE(second.raster_times.empty());
    ON = was;
    Timing::clear();
}

TEST(Stages, SkipSwitchIsTakenAsItIs) {
    EXPECT_EQ(skips_from("shapes"), "shapes");
    EXPECT_EQ(skips_from("Shapes"), "Shapes");  // and so skips nothing
    EXPECT_EQ(skips_from(nullptr), "");
    // An ff byte cannot occur in UTF-8; the whole value is dropped, not just the bad byte.
    EXPECT_EQ(skips_from("bit\xff"
                         "maps"),
              "");
    EXPECT_EQ(skips_from("\xc0\xaf"), "");  // overlong
    EXPECT_EQ(skips_from("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace pennon_render_software::stages::stages_test
