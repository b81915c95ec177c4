/*
 * Checks the price put on the GPU driver's own memory before a GPU side starts, and the verdict on
 * a side's first try. Some tests hand measurements straight to learn(); the fixture instead passes
 * process figures through follow(), which takes a baseline while no side exists and samples once a
 * side has settled. Room joins that end age what was learned. Time comes from a manual clock, so
 * whether a sample or verdict is due depends on the advances made before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.hpp"
#include "render/software/hybrid/driver_part/driver_part.hpp"
#include "render/software/hybrid/driver_part/first_try.hpp"
#include "testlib/logs/log_lines.hpp"

namespace driver_part_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using std::chrono::milliseconds;
using std::chrono::seconds;
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

struct Lines : pennon::testing::LogLines {
    Lines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
};

// An empty last argument to learn() means no baseline, so the reading may raise the price above
// 480 MiB but not pull it below. Hence 200 leaves 480, 600 replaces it and 900 is cut to 768. The
// low reading is still kept, as recent_measured() shows.
TEST(DriverPart, StartsArePricedAt480MegabytesUntilABaselineSettles) {
    hy::DriverPart part;
    EXPECT_EQ(part.assumed(), 480 * MiB);
    part.learn(200 * MiB, 0, std::nullopt);
    EXPECT_EQ(part.assumed(), 480 * MiB);  // measured over no settled baseline
    EXPECT_FALSE(part.assumed_is_learned());
    EXPECT_EQ(part.recent_measured(), 200 * MiB);
    part.learn(600 * MiB, 0, std::nullopt);  // above 480 MiB it counts as measured
    EXPECT_EQ(part.assumed(), 600 * MiB);
    part.learn(900 * MiB, 0, std::nullopt);
    EXPECT_EQ(part.assumed(), 768 * MiB);  // capped
}

TEST(DriverPart, ReportsOnlyMovesOf32Megabytes) {
    hy::DriverPart part;
    // The first entry is reported although 500 is only 20 above the starting 480.
    EXPECT_TRUE(part.learn(500 * MiB, 0, std::nullopt));
    // The move is taken from the last reported figure, not the last measured one: 531 - 500 is 31
    // and stays quiet, while 532 - 500 is 32 and reports, though it is 1 above the reading before
    // it.
    EXPECT_FALSE(part.learn(531 * MiB, 0, std::nullopt));
    const auto r = part.learn(532 * MiB, 0, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->learned, 532 * MiB);
}

TEST(DriverPart, EntriesCountForThreeRoomJoins) {
    hy::DriverPart part;
    part.learn(600 * MiB, 0, std::nullopt);
    for (int j = 0; j < 2; ++j) {
        part.end_join();
        EXPECT_EQ(part.assumed(), 600 * MiB) << j;
    }
    part.end_join();  // three joins ended since it was made
    EXPECT_EQ(part.assumed(), 480 * MiB);
    EXPECT_FALSE(part.has_recent());
    // At most four entries, the oldest going.
    for (int j = 0; j < 6; ++j) {
        // Each pass ages the earlier entries too: by the end the entry of pass 2 has seen four
        // joins end, yet it is among the four listed. So entries() also counts those too old to
        // price a start.
        part.learn(500 * MiB + j * MiB, 0, std::nullopt);
        part.end_join();
    }
    EXPECT_EQ(part.entries().size(), 4u);
}

// A backend on a fake clock whose process file-backed figure the test gives.
struct DriverFixture : ::testing::Test {
    pennon_platform::ManualClock clock;
    hy::DriverPart part;
    // This state lives outside the DriverPart, so it is cleared here to keep an earlier test in
    // the same process from changing what this one learns.
    DriverFixture() { hy::driver_part::testing::reset_side_seen(); }
    std::optional<hy::DriverPart::Report> at(std::uint32_t sides, std::uint64_t file_mb, std::uint64_t ours_mb,
                                             bool own = true) {
        return part.follow({clock.now(), sides, own, false, ours_mb * MiB, file_mb * MiB, true});
    }
};

TEST_F(DriverFixture, LearnsFromTheFileBackedFigureOverASettledBaseline) {
    Lines lines;
    EXPECT_FALSE(at(0, 300, 0));
    EXPECT_EQ(part.baseline(), 300 * MiB);
    EXPECT_TRUE(part.baseline_settled());
    // The side comes: nothing is sampled in its first 2 s.
    EXPECT_FALSE(at(1, 500, 50));
    clock.advance(seconds(1));
    EXPECT_FALSE(at(1, 700, 100));
    clock.advance(seconds(1));
    const auto r = at(1, 700, 100);  // 700 - 100 - 300
    ASSERT_TRUE(r);
    EXPECT_EQ(r->learned, 300 * MiB);
    // Over a settled baseline the price may fall below 480, unlike the 200 MiB reading taken
    // without one.
    EXPECT_EQ(part.assumed(), 300 * MiB);
    EXPECT_TRUE(part.assumed_is_learned());
    hy::say_driver_part(r, 100 * MiB, 100);
    EXPECT_EQ(
        lines
            .starting("GPU driver's own memory learned (held high: the first sample after the side was settled): "
                      "300 MB beside our GPU count of 100 MB (file-backed 700 MB, 300 MB of it with no GPU side); "
                      "the GPU side's start is priced at its need plus this where that's more than 100% of it, "
                      "for 3 room joins (KX-183)")
            .size(),
        1u);
    // Samples at most every 250 ms; two sides in the process: none.
    clock.advance(milliseconds(100));
    EXPECT_FALSE(at(1, 2000, 100));
    // Now 300 ms after the last sample, past the 250 ms gap, so it is the second side that keeps
    // this reading out.
    clock.advance(milliseconds(200));
    EXPECT_FALSE(at(2, 2000, 100));
}

TEST_F(DriverFixture, TenSamplesReportTheirNinetiethPercentile) {
    // A side is there from the first call, so no baseline can be read; the 2 s of settling also
    // start here.
    EXPECT_FALSE(at(1, 0, 0));
    clock.advance(seconds(2));
    std::optional<hy::DriverPart::Report> last;
    // The figures climb from 140 to 500 in steps of 40. The first sample falls at 2 s and the
    // tenth at 4.25 s, which gives the 2.25 s named in the line.
    for (int i = 1; i <= 10; ++i) {
        // No baseline: all of it but our count.
        if (auto r = at(1, 100 + i * 40, 0)) last = r;
        clock.advance(milliseconds(250));
    }
    ASSERT_TRUE(last);
    ASSERT_TRUE(last->samples);
    EXPECT_EQ(last->samples->count, 10u);
    EXPECT_EQ(last->learned, 500 * MiB);  // index 9 of the sorted ten
    EXPECT_EQ(last->baseline, std::nullopt);
    EXPECT_NE(hy::driver_part_line(*last, 0, 100)
                  .find("held high: the 90th percentile of 10 samples over 2.25 s with "
                        "the side held"),
              std::string::npos);
    EXPECT_NE(hy::driver_part_line(*last, 0, 100).find("no baseline read yet, so all of it but our count"),
              std::string::npos);
}

TEST(FirstTry, JudgedAgainstTheNextJoinsRoom) {
    Lines lines;
    pennon_platform::ManualClock clock;
    hy::FirstTry t;
    t.start(clock.now());
    hy::TrialFacts f{clock.now(), true, 1, true, true, true, std::nullopt, 800 * MiB, 1024 * MiB};
    clock.advance(seconds(1));
    // The trial sees time through f.now alone, so it must be copied again after each advance.
    f.now = clock.now();
    EXPECT_FALSE(hy::judge_trial(t, f));
    clock.advance(seconds(1));
    f.now = clock.now();
    EXPECT_EQ(hy::judge_trial(t, f), hy::FirstTry::TooLittle);  // 800 + 256 passes 1024 at 2 s
    EXPECT_EQ(lines
                  .starting("The GPU side's first try (KX-183): with a room join open (the GPU driver's own memory is "
                            "learned as it goes), 800 MB in use leave less than the next join's 256 MB under the 1024 "
                            "MB ceiling: frames go back to the CPU and the side is let go; its next starts are priced "
                            "with that memory for 3 room joins")
                  .size(),
              1u);

    // A new start() opens a new trial after the verdict. 500 + 256 = 756 stays under 1024, so
    // nothing fails at 2 s, but Fits is given only at 10 s.
    t.start(clock.now());
    f.in_use = 500 * MiB;
    for (int s = 1; s < 10; ++s) {
        clock.advance(seconds(1));
        f.now = clock.now();
        EXPECT_FALSE(hy::judge_trial(t, f)) << s;
    }
    clock.advance(seconds(1));
    f.now = clock.now();
    EXPECT_EQ(hy::judge_trial(t, f), hy::FirstTry::Fits);

    // Without a room join and without a recent entry: not judged.
    t.start(clock.now());
    f.join_open = false;
    f.in_use = 900 * MiB;
    clock.advance(seconds(20));
    f.now = clock.now();
    EXPECT_FALSE(hy::judge_trial(t, f));
    // Same instant and still no join open: the recent entry alone makes the trial judged, and 900
    // + 256 = 1156 passes 1024.
    f.recent_measured = 100 * MiB;
    EXPECT_EQ(hy::judge_trial(t, f), hy::FirstTry::TooLittle);
}

}  // namespace

}  // namespace driver_part_test
