// The presenter's rules that need no device: sizes, chunk sizes, the
// PENNON_UPLOADS switch, picture cells and flatness, and the slow-show line.
#include "base/tests/capture.hpp"
#include "platform/clock.hpp"
#include "render/gpu/presenter/picture_cells.hpp"
#include "render/gpu/presenter/presenter_window.hpp"
#include "render/gpu/presenter/show_times.hpp"
#include "render/gpu/presenter/target_size.hpp"
#include "render/gpu/presenter/uploads_switch.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::presenter_rules_test {
namespace {

using presenter::Size;
namespace wgpu = pennon_webgpu;
using namespace std::chrono_literals;

// Each side is scaled, rounded and clamped on its own, so the aspect ratio can change. For 20000 x
// 10 at 0.75 the width 15000 is cut to 8192 while the height 7.5 rounds to 8; 4 at 0.1 rounds to 0
// and is raised to 1.
TEST(PresenterSizes, DrawnSizeScalesBelowOneAndStaysWithinOneAndTheTextureLimit) {
    struct Case {
        Size viewport;
        float scale;
        Size drawn;
    };
    for (const Case& c : {
             Case{{1001, 3}, 0.5f, {501, 2}},  // halves away from zero
             Case{{4, 4}, 0.1f, {1, 1}},
             Case{{800, 600}, 1.0f, {800, 600}},
             Case{{800, 600}, 2.0f, {800, 600}},  // the viewport at 1 and above
             Case{{0, 0}, 1.0f, {1, 1}},          // a minimised window
             Case{{0, 0}, 0.5f, {1, 1}},
             Case{{20000, 10}, 1.0f, {8192, 10}},  // the device's limit
             Case{{20000, 10}, 0.75f, {8192, 8}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.viewport.first << "x" << c.viewport.second << " at " << c.scale);
        EXPECT_EQ(presenter::drawn_size(c.viewport, c.scale, 8192), c.drawn);
    }
}

// The step widens with the size: 400 goes to 448, a multiple of 64, while 700 goes past 704 to
// 768. An exact fit counts as large enough, so 1 x 1 is kept.
TEST(PresenterSizes, TargetsGrowInStepsOnlyWhenTooSmall) {
    // One side too small makes both sides follow the wanted size, so the height drops from 480 to
    // 448 while the width grows.
    EXPECT_EQ(presenter::stepped_size({640, 480}, {700, 400}, 8192), (Size{768, 448}));
    EXPECT_EQ(presenter::stepped_size({640, 480}, {600, 400}, 8192), (Size{640, 480}));
    EXPECT_EQ(presenter::stepped_size({640, 480}, {640, 481}, 8192), (Size{640, 512}));
    EXPECT_EQ(presenter::stepped_size({1, 1}, {1, 1}, 8192), (Size{1, 1}));
    EXPECT_EQ(presenter::stepped_size({0, 0}, {1, 1}, 8192), (Size{64, 64}));
    EXPECT_EQ(presenter::stepped_size({100, 100}, {8100, 100}, 8192), (Size{8192, 128}));  // capped; both sides stepped
}

// Rows are rounded up to 256 bytes and multiplied by the height. For 100 x 100 that is 512 * 100 =
// 51200, below the floor of 1048576; 1920 pixels make 7680 bytes, already a multiple of 256.
TEST(PresenterSizes, BeltChunksHoldAWholePictureInPaddedRowsAndAtLeastAMebibyte) {
    EXPECT_EQ(presenter::belt_chunk_size(100, 100), 1048576u);
    EXPECT_EQ(presenter::belt_chunk_size(1920, 1080), 7680u * 1080);
    EXPECT_EQ(presenter::belt_chunk_size(1000, 2000), 4096u * 2000);  // 4000-byte rows padded to 4096
}

// On GL, rebind or whole brings the pieces, and without either the belt is used; bands has no say
// in that. On Vulkan both stay off. The last case shows that names match by exact case and that
// split and belt cannot be asked for by name.
TEST(PresenterUploadsSwitch, ItemsSetTheirFieldsAndGlDerivesTheBeltOrPieces) {
    struct Case {
        const char* value;
        wgpu::Api api;
        Uploads want;
    };
    const auto U = [](bool rebind, bool whole, bool bands, bool belt, bool pieces) {
        Uploads u;
        u.rebind = rebind, u.whole = whole, u.bands = bands, u.belt = belt, u.pieces = pieces;
        return u;
    };
    for (const Case c : {
             Case{"whole, bands", wgpu::Api::Gl, U(false, true, true, false, true)},
             Case{"bands", wgpu::Api::Gl, U(false, false, true, true, false)},
             Case{" rebind +whole ", wgpu::Api::Gl, U(true, true, false, false, true)},
             Case{"", wgpu::Api::Gl, U(false, false, false, true, false)},
             Case{"whole,bands", wgpu::Api::Vulkan, U(false, true, true, false, false)},
             Case{"split,Whole,belt", wgpu::Api::Vulkan, U(false, false, false, false, false)},
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(presenter::forced_uploads(c.value, c.api), c.want);
    }
    EXPECT_EQ(presenter::field_list(U(false, true, true, false, true)),
              "rebind: false, whole: true, bands: true, split: false, belt: false, pieces: true");
}

// A forced strategy is refused first. With no other field set, the answer is whether pieces
// differs from what the backend takes, on for GL and off for Vulkan. Bands alone is enough to
// allow a change.
TEST(PresenterUploadsSwitch, ThePictureCheckMayChangeUploadsUnlessForced) {
    Uploads none;
    EXPECT_FALSE(presenter::check_may_change(none, wgpu::Api::Gl, true));
    EXPECT_TRUE(presenter::check_may_change(none, wgpu::Api::Gl, false));  // pieces off on GL
    EXPECT_FALSE(presenter::check_may_change(none, wgpu::Api::Vulkan, false));
    Uploads pieces;
    pieces.pieces = true;
    EXPECT_FALSE(presenter::check_may_change(pieces, wgpu::Api::Gl, false));
    Uploads bands;
    bands.bands = true;
    EXPECT_TRUE(presenter::check_may_change(bands, wgpu::Api::Vulkan, false));
}

// The second argument says a belt is there, the third that the ceiling refused one. Whole
// rectangles are the default; bands turns them off, a present belt turns them on again, and a
// refused belt turns them off even with bands unset.
TEST(PresenterUploadSettings, StrategiesBecomeTheUploadPathsSettings) {
    Uploads u;
    auto s = upload_settings(u, false, false);
    EXPECT_TRUE(s.whole_rects);
    EXPECT_FALSE(s.one_row_less);
    EXPECT_FALSE(s.cap_writes);
    u.bands = true;
    EXPECT_FALSE(upload_settings(u, false, false).whole_rects);
    EXPECT_TRUE(upload_settings(u, true, false).whole_rects);  // a belt takes whole rectangles
    Uploads refused;
    refused.belt = true;
    EXPECT_FALSE(upload_settings(refused, false, true).whole_rects);  // the ceiling refused the belt: bands
    u.split = u.pieces = true;
    EXPECT_TRUE(upload_settings(u, false, false).one_row_less);
    EXPECT_TRUE(upload_settings(u, false, false).cap_writes);
}

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::copy(c.begin(), c.end(), px.begin() + i);
    return px;
}

// Each of the 16 x 9 cells covers 8 x 8 positions of the division and averages the 4 x 4 odd ones.
// At width 256 position k lies at column 2k, so 1, 3, 5 and 7 give 2, 6, 10 and 14. The last cell
// is column 15, row 8: 240 + 8 and 128 + 8.
TEST(PictureCells, SamplesTheOddPositionsOfA128By72Division) {
    // Each pixel's red is its column, green its row: cell (0, 0) of a 256 x 144
    // picture samples columns 2, 6, 10, 14 and rows 2, 6, 10, 14.
    constexpr std::uint32_t W = 256, H = 144;
    std::vector<std::uint8_t> px(W * H * 4);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            px[(y * W + x) * 4 + 0] = static_cast<std::uint8_t>(x);
            px[(y * W + x) * 4 + 1] = static_cast<std::uint8_t>(y);
            px[(y * W + x) * 4 + 2] = 7;
        }
    const auto cells = picture_probe::cells_of(px, W, H);
    ASSERT_EQ(cells.size(), 144u);
    EXPECT_EQ(cells[0], (Cell{8, 8, 7}));  // (2 + 6 + 10 + 14) / 4
    EXPECT_EQ(cells[1], (Cell{24, 8, 7}));
    EXPECT_EQ(cells[16], (Cell{8, 24, 7}));
    EXPECT_EQ(cells[143], (Cell{248, 136, 7}));
    // 1600 x 900: cell (0, 0) reads (12, 12) to (87, 87).
    std::vector<std::uint8_t> big(1600 * 900 * 4, 0);
    // Positions are 12.5 pixels apart and round down, so 3 gives 37 and 5 gives 62. Only the
    // sixteen sampled pixels are set: one sample read elsewhere would lower the mean from 160 to
    // 150.
    for (std::uint32_t y : {12u, 37u, 62u, 87u})
        for (std::uint32_t x : {12u, 37u, 62u, 87u}) big[(y * 1600 + x) * 4] = 160;
    EXPECT_EQ(picture_probe::cells_of(big, 1600, 900)[0], (Cell{160, 0, 0}));
}

// Halving the bytes leaves rows 0 to 17 of 36. The first cell reads rows 0 to 3 and is complete;
// the last reads rows 32 to 35, whose missing samples count as zero.
TEST(PictureCells, ShortInputGivesDarkerCellsAndNoReadPastTheBytes) {
    auto px = solid(64, 36, {200, 100, 50, 255});
    px.resize(px.size() / 2);
    const auto cells = picture_probe::cells_of(px, 64, 36);
    ASSERT_EQ(cells.size(), 144u);
    EXPECT_EQ(cells[0], (Cell{200, 100, 50}));
    EXPECT_EQ(cells[143], (Cell{0, 0, 0}));
    EXPECT_EQ(picture_probe::cells_of({}, 64, 36)[70], (Cell{0, 0, 0}));
}

TEST(PictureCells, OneColourIsFlatAndOneCellThreeAwayIsNot) {
    auto cells = picture_probe::cells_of(solid(160, 90, {30, 60, 90, 255}), 160, 90);
    EXPECT_TRUE(presenter::flat(cells));
    // One channel of each cell, picked by its index, goes up by 2. With the first cell put back,
    // the cells still differ by no more than 2 per channel.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i][i % 3] = static_cast<std::uint8_t>(cells[i][i % 3] + 2);
    cells[0] = {30, 60, 90};
    EXPECT_TRUE(presenter::flat(cells));
    // 77 % 3 is 2, so this cell's green was still 60, and 63 is 3 away from the first cell.
    cells[77][1] = 63;
    EXPECT_FALSE(presenter::flat(cells));
    EXPECT_TRUE(presenter::flat({}));
}

// Band figures add up from start and finish does not clear them: both logged lines report the same
// 30 + 40 ms and 2.0 + 1.5 MB, though start is called once.
TEST(ShowTimes, SlowShowLinesAtMostEveryTenSecondsWithTheSkippedCount) {
    pennon_platform::ManualClock clock;
    pennon::testing::ScopedCapture log;
    ShowTimes t;
    t.start();
    t.band(30ms, 64, 2'000'000);
    t.band(40ms, 16, 1'500'000);
    const auto ms = [](double v) {
        return std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double, std::milli>(v));
    };
    t.finish(ms(99.9), 5ms, 1920, 1080);
    // A show under 100 ms neither counts as skipped nor starts the ten-second wait.
    EXPECT_EQ(t.skipped, 0u);
    EXPECT_FALSE(t.last_line);
    t.finish(100ms, 5ms, 1920, 1080);
    clock.advance(5s);
    t.finish(150ms, 5ms, 1920, 1080);
    clock.advance(4s);
    t.finish(150ms, 5ms, 1920, 1080);
    EXPECT_EQ(t.skipped, 2u);
    // This makes 5 + 4 + 1 seconds since the first line, so the next one is due: the skipped shows
    // did not restart the wait.
    clock.advance(1s);
    t.finish(120ms, 6ms, 1920, 1080);
    EXPECT_EQ(t.skipped, 0u);
    EXPECT_EQ(log->count_containing("Slow picture show"), 2u);
    EXPECT_EQ(log->count_containing("Slow picture show: 100 ms (uploads 70 ms in 2 bands, slowest 40 ms for 16 rows; "
                                    "submit 5 ms), 1920x1080, 3.5 MB uploaded; 0 more skipped since the last line"),
              1u);
    EXPECT_EQ(log->count_containing("Slow picture show: 120 ms (uploads 70 ms in 2 bands, slowest 40 ms for 16 rows; "
                                    "submit 6 ms), 1920x1080, 3.5 MB uploaded; 2 more skipped since the last line"),
              1u);
}

}  // namespace
}  // namespace pennon_render_gpu::presenter_rules_test
