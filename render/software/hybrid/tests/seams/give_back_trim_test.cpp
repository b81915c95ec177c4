// A let-go side's memory given back a second later (the device's idle pools
// emptied, nothing given once a new side exists), and the kept side's trim
// (once a minute unless forced and used since); on lavapipe described as an
// integrated GPU and a manual clock.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "testlib/logs/log_lines.hpp"

namespace give_back_trim_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::size_t seams_lines_with(pennon::testing::LogLines& lines, std::string_view text) {
    std::size_t n = 0;
    for (const auto& l : lines.lines()) n += l.find(text) != std::string::npos;
    return n;
}

TEST(HybridGiveBack, TheDevicesIdlePoolsAreEmptiedASecondAfterTheLetGo) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto bitmap = *b.register_bitmap(solid(8, 8, {0, 0, 255, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    for (int i = 0; i < 3; ++i) hybrid.frame(bitmap_frame(bitmap));
    ASSERT_NE(b.gpu_side(), nullptr);
    b.release_gpu_now("a test");
    ASSERT_TRUE(b.gpu_state().pending_give_back.has_value());
    d->device.poll(true);

    EXPECT_FALSE(b.give_back(pennon_platform::now() + milliseconds(999)));
    EXPECT_TRUE(b.gpu_state().pending_give_back.has_value());
    clock.advance(seconds(1));
    ASSERT_TRUE(b.give_back(pennon_platform::now()));
    EXPECT_FALSE(b.gpu_state().pending_give_back.has_value());
    EXPECT_EQ(seams_lines_with(lines, "Gave back the GPU side's memory: "), 1u);
    EXPECT_EQ(seams_lines_with(lines, "command encoders, 0 pipeline sets (kept: "), 1u);
    // What was emptied is made again: frames still draw.
    b.set_side_for_test(hy::Side::Gpu);
    const auto picture = hybrid.frame(bitmap_frame(bitmap));
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    ASSERT_GE(picture.size(), 4u);
    EXPECT_EQ(picture[2], 255);
}

TEST(HybridGiveBack, NothingIsGivenOnceANewSideWasMade) {
    pennon_platform::ManualClock clock;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto bitmap = *b.register_bitmap(solid(8, 8, {0, 0, 255, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    b.release_gpu_now("a test");
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));  // a new side; the frame's own give-back isn't due yet
    ASSERT_NE(b.gpu_side(), nullptr);
    clock.advance(seconds(2));
    EXPECT_FALSE(b.give_back(pennon_platform::now()));
    EXPECT_FALSE(b.gpu_state().pending_give_back.has_value());
}

TEST(HybridTrimKept, TrimsOnceAMinuteUnlessForcedAndUsedSince) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto bitmap = *b.register_bitmap(solid(8, 8, {0, 255, 0, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    const auto side = b.gpu_side()->side_id;
    ASSERT_FALSE(hy::twin_bitmap_missing(bitmap, side));

    // Frames on the GPU: the trim takes every twin and moves frames to the CPU.
    clock.advance(seconds(1));
    ASSERT_TRUE(b.trim_kept_gpu("a test's trim", false));
    ASSERT_NE(b.gpu_side(), nullptr);
    EXPECT_EQ(b.inspect().side, hy::Side::Cpu);
    EXPECT_TRUE(hy::twin_bitmap_missing(bitmap, side));
    EXPECT_EQ(seams_lines_with(lines, "and the 1 textures and 0 shapes it made: a test's trim"), 1u);

    // Unused since: nothing, forced or not.
    clock.advance(seconds(90));
    EXPECT_FALSE(b.trim_kept_gpu("again", true));
    // Used since, within a minute of the last trim: only when forced.
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    ASSERT_TRUE(b.trim_kept_gpu("used, a minute on", false));
    clock.advance(seconds(1));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    EXPECT_FALSE(b.trim_kept_gpu("used, unforced", false));
    EXPECT_TRUE(b.trim_kept_gpu("used, forced", true));
}

TEST(HybridTrimKept, AKeptSideIsTrimmedWhenTheMovieIsHidden) {
    pennon_platform::ManualClock clock;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    b.set_keep_gpu_side(true);
    auto bitmap = *b.register_bitmap(solid(8, 8, {0, 255, 0, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(bitmap));
    clock.advance(seconds(1));
    b.release_unused(true);
    ASSERT_NE(b.gpu_side(), nullptr);
    EXPECT_TRUE(b.gpu_side()->last_trimmed.has_value());
    EXPECT_TRUE(hy::twin_bitmap_missing(bitmap, b.gpu_side()->side_id));
    b.set_keep_gpu_side(false);
    b.release_unused(true);
    EXPECT_EQ(b.gpu_side(), nullptr);
}

}  // namespace

}  // namespace give_back_trim_test
