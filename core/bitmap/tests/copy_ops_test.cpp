/*
 * Small bitmaps are built, put through the copy and analysis operations, and the pixels, counts or
 * rectangles that come out are compared with expected values. Colours pass through set_pixel32 and
 * get_pixel32 as straight ARGB but are stored premultiplied, so some expected values carry the
 * rounding of that trip, while pixels() and pixel() show the stored form. Table rows get a fresh
 * target each and don't depend on one another; in the tests without a loop the calls build on the
 * pixels left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/copy_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::copy_ops_test {
namespace {

using pennon_bitmap_test::RecordingRenderer;

TEST(PixelDissolve, SeedsAndCoverage) {
    RecordingRenderer r;
    struct Case {
        std::int32_t w, h, seed, n, expect_seed;
        std::uint32_t expect_filled;
    } cases[] = {
        {1, 1, 7, 5, 3, 1},         // E = 2: seed mod 4
        {10, 10, 1000, 0, 232, 1},  // E = 8: first pixel only, seed reduced
        {10, 10, -5, 0, -5, 1},     // remainder keeps the sign
    };
    for (const auto& c : cases) {
        auto src = *BitmapData::try_new(20, 20, true, 0xFFFFFFFF);
        auto dst = *BitmapData::try_new(20, 20, true, 0);
        // The colour argument is 0, so a pixel with alpha can only have been copied from the white
        // source. The seeds are remainders: 7 % 4 = 3, 1000 % 256 = 232, and -5 % 256 = -5 because
        // C++ keeps the sign of the left side. A count of 0 still writes one pixel.
        EXPECT_EQ(pixel_dissolve(r, dst, src, {0, 0, c.w, c.h}, 0, 0, c.seed, c.n, 0), c.expect_seed);
        std::uint32_t filled = 0;
        for (auto p : dst->pixels()) filled += p.a != 0;
        EXPECT_EQ(filled, c.expect_filled);
    }
    // With n >= the cell count every pixel is written, each exactly once after the first.
    auto dst = *BitmapData::try_new(10, 10, true, 0);
    // With the same bitmap as source and target, the given colour is written instead of copied
    // pixels. The bitmap starts at 0, so a missed cell would show.
    pixel_dissolve(r, dst, dst, {0, 0, 10, 10}, 0, 0, 12345, 100, 0xFF00FF00);
    for (auto p : dst->pixels()) EXPECT_EQ(p, (Color{0, 255, 0, 255}));
    // Partial dissolves write exactly the count (plus the first pixel).
    auto part = *BitmapData::try_new(13, 7, true, 0);
    // 13 by 7 gives 91 cells; 40 plus the first pixel makes 41. A cell visited twice would lower
    // the count.
    pixel_dissolve(r, part, part, {0, 0, 13, 7}, 0, 0, 99, 40, 0xFFFFFFFF);
    std::uint32_t filled = 0;
    for (auto p : part->pixels()) filled += p.a != 0;
    EXPECT_EQ(filled, 41u);
}

TEST(Threshold, Table) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(4, 1, true, 0);
    set_pixel32(r, src, 0, 0, 0x80FF0000);  // stored red 128
    set_pixel32(r, src, 1, 0, 0xFFFF0000);
    struct Case {
        std::u16string_view op;
        std::uint32_t value, mask;
        std::uint32_t passed;
    } cases[] = {{u"==", 0x12345678, 0, 4},          {u"==", 0x00800000, 0x00FF0000, 1},
                 {u">=", 0x00800000, 0x00FF0000, 2}, {u"<", 0x00800000, 0x00FF0000, 2},
                 {u"!=", 0, 0xFF000000, 2},          {u"<=", 0, 0xFFFFFFFF, 2}};
    for (const auto& c : cases) {
        auto op = threshold_operation_from(c.op);
        ASSERT_TRUE(op);
        auto dst = *BitmapData::try_new(4, 1, false, 0xFF000000);
        // Pixel and value are both masked before comparing, and the pixel is taken as stored: red
        // 128, 255, 0, 0. Mask 0 makes both sides 0, so == passes all 4; under the red mask, ==
        // 0x80 passes one and >= 0x80 passes two.
        EXPECT_EQ(threshold(r, dst, src, {0, 0, 4, 1}, 0, 0, *op, c.value, 0x80FFFFFF, c.mask, false), c.passed);
    }
    EXPECT_FALSE(threshold_operation_from(u"=<"));
    // An opaque target keeps the colour's own alpha.
    auto dst = *BitmapData::try_new(4, 1, false, 0xFF000000);
    // Value 0 under mask 0 passes every pixel, and white at alpha 128 is stored as 255 * 128 / 255
    // = 128 per channel.
    threshold(r, dst, src, {0, 0, 4, 1}, 0, 0, ThresholdOperation::Equal, 0, 0x80FFFFFF, 0, false);
    EXPECT_EQ(dst->pixel(0, 0), (Color{128, 128, 128, 128}));
}

TEST(CopyChannel, Table) {
    RecordingRenderer r;
    struct Case {
        bool transparent;
        std::uint32_t from, to, expect;
    } cases[] = {{true, 1, 4, 0xFF0000FF}, {true, 3, 1, 0xFF000000}, {false, 1, 8, 0xFF000000},
                 {true, 1, 8, 0xFF000000}, {true, 8, 2, 0xFF00FF00}, {true, 2, 16, 0xFF000000}};
    for (const auto& c : cases) {
        auto src = *BitmapData::try_new(2, 2, true, 0xFFFF0000);
        auto dst = *BitmapData::try_new(2, 2, c.transparent, 0xFF000000);
        // Channels are single bits: 1 red, 2 green, 4 blue, 8 alpha. A source of 3 is not taken as
        // red, or the target would turn red, and a target of 16 changes nothing.
        copy_channel(r, dst, src, {0, 0, 2, 2}, 0, 0, c.from, c.to);
        EXPECT_EQ(get_pixel32(r, dst, 1, 1), c.expect) << c.from << "->" << c.to;
    }
    // Red 255 copied into the alpha of a black transparent pixel: black at alpha 255.
    auto src = *BitmapData::try_new(1, 1, true, 0x80FF0000);
    auto dst = *BitmapData::try_new(1, 1, true, 0x00000000);
    // The stored red is only 128; alpha 255 comes out because the channel is read as a straight
    // value, 128 * 255 / 128.
    copy_channel(r, dst, src, {0, 0, 1, 1}, 0, 0, 1, 8);
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0xFF000000u);
}

TEST(MergeAndPalette, Table) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(1, 1, true, 0x80FF8000);
    auto dst = *BitmapData::try_new(1, 1, true, 0xFF0000FF);
    // 256 takes the source whole, and 300 is clamped to it. Green 0x80 at alpha 0x80 is stored as
    // 64 and reads back as 64 * 255 / 128 = 127, hence 0x7F.
    merge(r, dst, src, {0, 0, 1, 1}, 0, 0, 256, 256, 256, 300);
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0x80FF7F00u);
    // -4 is clamped to 0, which keeps the target's channel.
    merge(r, dst, src, {0, 0, 1, 1}, 0, 0, -4, 0, 0, 0);
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0x80FF7F00u);
    PaletteTable zero{}, alpha{};
    for (std::uint32_t i = 0; i < 256; ++i) alpha[i] = 0xFF000000u;
    PaletteTable red = zero;
    red[255] = 0x00123456;
    // The straight red 255 picks the entry, not the stored 128. An entry may set other channels
    // than its own, and the four looked-up entries combine: 0x00123456 with 0xFF000000.
    palette_map(r, dst, src, {0, 0, 1, 1}, 0, 0, red, zero, zero, alpha);
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0xFF123456u);
}

TEST(Compare, Table) {
    RecordingRenderer r;
    auto a = *BitmapData::try_new(3, 3, true, 0x80FF0000);
    EXPECT_EQ(compare(r, a, a).kind, CompareResult::Kind::Equal);
    auto b = *a.clone_data(r);
    EXPECT_EQ(compare(r, a, b).kind, CompareResult::Kind::Equal);
    auto c = *BitmapData::try_new(3, 3, true, 0xC0FFFFFF);
    auto d = *BitmapData::try_new(3, 3, true, 0xC0FFFFFF);
    set_pixel32(r, d, 1, 1, 0x80FFFFFF);
    auto res = compare(r, c, d);
    ASSERT_EQ(res.kind, CompareResult::Kind::Different);
    // Where only alpha differs, the result is white with the alpha difference: 0xC0 - 0x80 = 0x40.
    // Equal pixels give 0.
    EXPECT_EQ(get_pixel32(r, *res.difference, 1, 1), 0x40FFFFFFu);
    EXPECT_EQ(get_pixel32(r, *res.difference, 0, 0), 0u);
    set_pixel32(r, d, 2, 2, 0xC0FF00FF);
    res = compare(r, c, d);
    // A colour difference is given per channel at full alpha: green 255 - 0, red and blue 0.
    EXPECT_EQ(get_pixel32(r, *res.difference, 2, 2), 0xFF00FF00u);
}

TEST(FloodFill, FourConnectedNotDiagonal) {
    RecordingRenderer r;
    // A checkerboard corner: (0,0) and (1,1) touch only diagonally.
    auto bd = *BitmapData::try_new(6, 6, true, 0xFFFFFFFF);
    fill_rect(r, bd, {1, 0, 1, 1}, 0xFF000000);
    fill_rect(r, bd, {0, 1, 1, 1}, 0xFF000000);
    EXPECT_TRUE(flood_fill(r, bd, 0, 0, 0xFFFF0000));
    EXPECT_EQ(get_pixel32(r, bd, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(get_pixel32(r, bd, 1, 1), 0xFFFFFFFFu);
    EXPECT_FALSE(flood_fill(r, bd, 0, 0, 0xFFFF0000));  // already that colour
    EXPECT_FALSE(flood_fill(r, bd, 6, 0, 0xFF00FF00));
    // The white area reaches (1,1) from the far corner, while the two black pixels are left as
    // they are.
    EXPECT_TRUE(flood_fill(r, bd, 5, 5, 0xFF00FF00));
    EXPECT_EQ(get_pixel32(r, bd, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(get_pixel32(r, bd, 1, 0), 0xFF000000u);
}

TEST(Scroll, Table) {
    RecordingRenderer r;
    struct Case {
        std::int32_t dx, dy;
    } cases[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 3}, {-4, -1}, {8, 0}, {0, -8}, {0, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        auto bd = *BitmapData::try_new(8, 8, true, 0);
        // Red holds the column and green the row, so each pixel tells where it came from.
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) bd->pixel_mut(x, y) = Color{std::uint8_t(x), std::uint8_t(y), 0, 255};
        std::vector<Color> before(bd->pixels().begin(), bd->pixels().end());
        scroll(r, bd, c.dx, c.dy);
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 8; ++x) {
                // With dx = 3, column 5 takes old column 2, and columns 0 to 2 keep their pixels.
                // The 64-bit arithmetic is needed for INT32_MIN, whose absolute value doesn't fit
                // 32 bits.
                const std::int64_t sx = std::int64_t{x} - c.dx, sy = std::int64_t{y} - c.dy;
                const bool moved = std::abs(std::int64_t{c.dx}) < 8 && std::abs(std::int64_t{c.dy}) < 8 && sx >= 0 &&
                                   sx < 8 && sy >= 0 && sy < 8;
                EXPECT_EQ(bd->pixel(x, y), moved ? before[sy * 8 + sx] : before[y * 8 + x]) << c.dx << "," << c.dy;
            }
    }
}

TEST(ColorBoundsRect, Table) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(8, 8, true, 0);
    set_pixel32(r, bd, 0, 0, 0xFFFF0000);
    // A lone match at (0,0) gives width 0, unlike the one at (0,5) below, so width 0 doesn't prove
    // that nothing matched.
    EXPECT_EQ(color_bounds_rect(r, bd, true, 0xFFFFFFFF, 0xFFFF0000).width, 0);
    set_pixel32(r, bd, 0, 0, 0);
    set_pixel32(r, bd, 0, 5, 0xFFFF0000);
    const IntRect one = color_bounds_rect(r, bd, true, 0xFFFFFFFF, 0xFFFF0000);
    EXPECT_EQ((std::array{one.x, one.y, one.width, one.height}), (std::array{0, 5, 1, 1}));
    set_pixel32(r, bd, 6, 2, 0xFFFF0000);
    const IntRect two = color_bounds_rect(r, bd, true, 0xFFFFFFFF, 0xFFFF0000);
    // Matches at (0,5) and (6,2) span columns 0 to 6 and rows 2 to 5, both ends included: 7 by 4.
    EXPECT_EQ((std::array{two.x, two.y, two.width, two.height}), (std::array{0, 2, 7, 4}));
    // Opaque: the mask gains the alpha byte, so colour 0x00FF0000 doesn't match alpha 255.
    auto op = *BitmapData::try_new(4, 4, false, 0xFFFF0000);
    EXPECT_EQ(color_bounds_rect(r, op, true, 0x00FFFFFF, 0xFFFF0000).width, 4);
}

TEST(HitTests, Table) {
    RecordingRenderer r;
    auto bd = *BitmapData::try_new(4, 4, true, 0);
    set_pixel32(r, bd, 2, 2, 0x80FFFFFF);
    // At threshold 0 a fully transparent pixel fails the point test but passes the rectangle test.
    EXPECT_FALSE(hit_test_point(r, bd, 0, 0, 0));
    EXPECT_TRUE(hit_test_rectangle(r, bd, 0, {0, 0, 1, 1}));
    EXPECT_TRUE(hit_test_point(r, bd, 0x80, 2, 2));
    EXPECT_FALSE(hit_test_point(r, bd, 0x81, 2, 2));
    EXPECT_FALSE(hit_test_point(r, bd, 0, -1, 2));
    // The negative size covers columns and rows 1 to 2, which include the pixel at (2,2).
    EXPECT_TRUE(hit_test_rectangle(r, bd, 0x10, {3, 3, -2, -2}));
    EXPECT_FALSE(hit_test_rectangle(r, bd, 0x10, {INT32_MAX, 0, INT32_MAX, 4}));
    auto other = *BitmapData::try_new(2, 2, true, 0xFF000000);
    // The second bitmap covers (1,1) to (2,2), and a hit needs one shared pixel that reaches both
    // thresholds; (2,2) does.
    EXPECT_TRUE(hit_test_bitmapdata(r, bd, 0, 0, 1, other, 1, 1, 1));
    EXPECT_FALSE(hit_test_bitmapdata(r, bd, 0, 0, 1, other, 4, 0, 0));  // side by side
    EXPECT_FALSE(hit_test_bitmapdata(r, bd, 0, 0, 1, other, 0, 0, 1));
    // The offset between the two bitmaps, 4294967295, doesn't fit 32 bits and must not wrap into
    // an overlap.
    EXPECT_FALSE(hit_test_bitmapdata(r, bd, INT32_MAX, 0, 0, other, INT32_MIN, 0, 0));
}

}  // namespace
}  // namespace pennon_bitmap::copy_ops_test
