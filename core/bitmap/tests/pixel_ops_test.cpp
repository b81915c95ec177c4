/*
 * Checks the pixel operations by comparing stored pixels, or colours read back, with hand-worked
 * values or a plain reference. Color values here are premultiplied, while colours given to try_new
 * and set_pixel32 are straight ARGB, so a round trip can lose a step: green 0x80 at alpha 0x80 is
 * stored as 64 and returns as 0x7F. Some tests also read the dirty region or sync state, because a
 * write that clips to nothing must not mark the bitmap.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/bitmap/blend.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::pixel_ops_test {
namespace {

using pennon_bitmap_test::RecordingRenderer;

// Pixel (x, y) of a test pattern: distinct, premultiplied-valid colours.
Color pattern(std::uint32_t x, std::uint32_t y, bool transparent) {
    // Alpha varies from pixel to pixel and is 0 at (0, 0), so merging copies meet clear and partly
    // clear pixels.
    const std::uint32_t a = transparent ? (x * 37 + y * 11) % 256 : 255;
    return premultiply(a << 24 | ((x * 13) & 0xFF) << 16 | ((y * 29) & 0xFF) << 8 | ((x + y) & 0xFF), true);
}

BitmapData patterned(std::uint32_t w, std::uint32_t h, bool transparent) {
    auto bd = *BitmapData::try_new(w, h, transparent, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) bd->pixel_mut(x, y) = pattern(x, y, transparent);
    return bd;
}

std::vector<Color> snapshot(const BitmapData& bd) { return {bd->pixels().begin(), bd->pixels().end()}; }

TEST(CopyPixels, NegativeSourceRectShiftsDestination) {
    RecordingRenderer r;
    auto src = patterned(10, 10, false);
    auto dst = *BitmapData::try_new(10, 10, false, 0xFF000000);
    // Clipping drops source columns -5 to -1 and moves the destination start by the same 5, so
    // source column 0 lands on column 5.
    copy_pixels(r, dst, src, {-5, 0, 10, 10}, 0, 0, false);
    for (std::uint32_t x = 0; x < 10; ++x)
        EXPECT_EQ(dst->pixel(x, 3), x < 5 ? (Color{0, 0, 0, 255}) : src->pixel(x - 5, 3)) << x;
    EXPECT_EQ(dst->dirty_region().x_min, 5u);
}

// Copying within one bitmap equals copying from a snapshot of it.
TEST(CopyPixels, OverlapEqualsSnapshotCopy) {
    RecordingRenderer r;
    // The blocks move down, right, left, down-left and up-left, overlapping their source. With {0,
    // 0, 10, 10} to (0, 5), rows 5 to 9 are both source and destination, so a plain top-down copy
    // would read rows it had already overwritten.
    struct Case {
        IntRect src;
        std::int32_t dx, dy;
        bool merge;
    } cases[] = {{{0, 0, 10, 10}, 0, 5, false}, {{5, 0, 10, 10}, 0, 5, false}, {{0, 0, 10, 10}, 3, 0, false},
                 {{3, 0, 10, 10}, 0, 0, false}, {{0, 0, 10, 10}, 0, 5, true},  {{5, 0, 10, 10}, 0, 5, true},
                 {{0, 0, 12, 9}, 3, 0, true},   {{3, 2, 12, 9}, 0, 2, true},   {{2, 6, 14, 9}, 1, 1, true}};
    for (const auto& c : cases) {
        auto bd = patterned(20, 20, true);
        // One clone stays untouched as the source and the other takes the result, so the expected
        // copy never reads its own output.
        auto copy = *bd.clone_data(r);
        auto expect = *bd.clone_data(r);
        copy_pixels(r, expect, copy, c.src, c.dx, c.dy, c.merge);
        copy_pixels(r, bd, bd, c.src, c.dx, c.dy, c.merge);
        EXPECT_EQ(snapshot(bd), snapshot(expect)) << c.src.x << "," << c.src.y << " -> " << c.dx << "," << c.dy;
    }
}

TEST(CopyPixels, TransparentOntoOpaque) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(4, 4, true, 0x80FF0000);
    auto dst = *BitmapData::try_new(4, 4, false, 0xFF0000FF);
    copy_pixels(r, dst, src, {0, 0, 4, 4}, 0, 0, false);  // blends although merge is off
    const Color s = src->pixel(0, 0);
    // The source is stored as {128, 0, 0, 128}, so blue becomes 255 * 128 >> 8 = 127.
    EXPECT_EQ(dst->pixel(1, 1), (Color{s.r, 0, static_cast<std::uint8_t>((255 * (256 - s.a)) >> 8), 255}));
    // Without blend (copy_on_cpu direct), straight colours with alpha 255.
    auto dst2 = *BitmapData::try_new(4, 4, false, 0xFF0000FF);
    // Red 128 at alpha 128 must go back to 255 before alpha is forced; the stored bytes alone
    // would read 0xFF800000.
    copy_on_cpu(r, src, dst2, {0, 0, 4, 4}, {0, 0, 4, 4}, false);
    EXPECT_EQ(get_pixel32(r, dst2, 2, 2), 0xFFFF0000u);
}

TEST(FillRect, RegionsIncludingNegativeSizes) {
    RecordingRenderer r;
    // A negative size extends left or up: x 20 with width -10 covers columns 10 to 19, the maxima
    // being exclusive. INT32_MAX + INT32_MAX wrapped to 32 bits is -2, which would make the empty
    // third case span whole rows.
    struct Case {
        IntRect rect;
        PixelRegion expect;
    } cases[] = {{{20, 0, -10, 1}, {10, 0, 20, 1}},
                 {{-5, -5, 10, 10}, {0, 0, 5, 5}},
                 {{INT32_MAX, 0, INT32_MAX, 3}, {0, 0, 0, 0}},
                 {{INT32_MIN, 2, -1, 3}, {0, 0, 0, 0}},
                 {{30, 30, -100, -100}, {0, 0, 30, 30}}};
    for (const auto& c : cases) {
        auto bd = *BitmapData::try_new(30, 30, true, 0);
        fill_rect(r, bd, c.rect, 0xFF00FF00);
        std::uint32_t filled = 0;
        for (std::uint32_t y = 0; y < 30; ++y)
            for (std::uint32_t x = 0; x < 30; ++x) {
                const bool in = x >= c.expect.x_min && x < c.expect.x_max && y >= c.expect.y_min && y < c.expect.y_max;
                filled += bd->pixel(x, y).a != 0;
                EXPECT_EQ(bd->pixel(x, y).g, in ? 255 : 0);
            }
        EXPECT_EQ(filled, c.expect.width() * c.expect.height());
    }
}

TEST(ColorTransform, Table) {
    RecordingRenderer r;
    // In the first row the formula would raise alpha to 255, so 0x80 shows that it did not run.
    // The third clamps 128 + 255 to 255, the fourth halves red as 255 * 128 >> 8 = 127, and the
    // last clamps 128 - 300 to 0 and 128 + 300 to 255.
    struct Case {
        ChannelTransform ct;
        std::uint32_t in, out;
    } cases[] = {
        {{256, 256, 256, 512, 0, 0, 0, 0}, 0x80FF8000, 0x80FF7F00},  // no change, early out
        {{256, 256, 256, 256, 0, 0, 0, 255}, 0x00000000, 0x00000000},
        {{256, 256, 256, 256, 0, 0, 0, 255}, 0x80FF8000, 0xFFFF7F00},
        {{128, 256, 256, 256, 0, 0, 0, 0}, 0xFFFF8000, 0xFF7F8000},
        {{256, 256, 256, 256, -300, 300, 0, 0}, 0xFF808080, 0xFF00FF80},
    };
    for (const auto& c : cases) {
        auto bd = *BitmapData::try_new(3, 3, true, c.in);
        color_transform(r, bd, 0, 0, 3, 3, c.ct);
        EXPECT_EQ(get_pixel32(r, bd, 1, 1), c.out) << std::hex << c.in;
    }
    auto bd = *BitmapData::try_new(3, 3, true, 0xFFFFFFFF);
    color_transform(r, bd, 5, 0, 9, 3, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(bd->sync_state(), SyncState::InSync);  // clamped to nothing
}

TEST(SinglePixels, ReadAndWrite) {
    RecordingRenderer r;
    auto opaque = *BitmapData::try_new(2, 2, false, 0x12345678);
    EXPECT_EQ(get_pixel32(r, opaque, 1, 1), 0xFF345678u);
    EXPECT_EQ(get_pixel(r, opaque, 1, 1), 0x345678u);
    EXPECT_EQ(get_pixel32(r, opaque, 2, 0), 0u);
    auto clear = *BitmapData::try_new(2, 2, true, 0);
    // The pixel's alpha of 0 is kept, and white premultiplied by 0 stores as zeros.
    set_pixel(r, clear, 0, 0, 0x00FFFFFF);
    EXPECT_EQ(clear->pixel(0, 0), (Color{0, 0, 0, 0}));
    set_pixel32(r, clear, 1, 0, 0x80FF8000);
    EXPECT_EQ(clear->pixel(1, 0), (Color{128, 64, 0, 128}));
    set_pixel(r, clear, 1, 0, 0x0000FF);  // red in the low byte, alpha kept
    EXPECT_EQ(clear->pixel(1, 0), (Color{128, 0, 0, 128}));
    // This lies outside the 2x2 bitmap, so x_max stays at the 2 left by the write to column 1.
    set_pixel32(r, clear, 7, 7, 0xFFFFFFFF);
    EXPECT_EQ(clear->dirty_region().x_max, 2u);
}

TEST(Blend, EveryLevelEqualsFormula) {
    std::mt19937 rng(7);
    for (auto level : strata_common::simd::supported_levels()) {
        // Lengths around multiples of 8 leave tails of different sizes after whole vectors; 0 is
        // the empty row.
        for (std::size_t n : {0, 1, 3, 7, 8, 15, 16, 17, 31, 33, 64, 100}) {
            for (bool opaque : {false, true}) {
                std::vector<Color> src(n), a(n), b(n);
                for (std::size_t i = 0; i < n; ++i) {
                    // Invalid pixels (channel above alpha) too: the 8-bit wrap must match.
                    auto v = rng();
                    src[i] = Color{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
                    if (i % 5 == 0) src[i].a = 255;
                    // Coming after the alpha 255 line, this wins where both match, at indexes 0,
                    // 35 and 70.
                    if (i % 7 == 0) src[i].a = 0;
                    v = rng();
                    a[i] = b[i] =
                        Color{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
                }
                blend_row_at(level, a.data(), src.data(), n, opaque);
                blend_row_reference(b.data(), src.data(), n, opaque);
                EXPECT_TRUE(a == b) << strata_common::simd::name(level) << " n=" << n;
            }
        }
    }
}

TEST(BlendAndTransform, ZeroAlphaSourceLeavesTarget) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(2, 1, true, 0);
    set_pixel32(r, src, 1, 0, 0xFFFFFFFF);
    auto dst = *BitmapData::try_new(2, 1, true, 0xFF0000FF);
    // Red of the white pixel becomes 255 * 128 >> 8 = 127, hence 0x7F.
    blend_and_transform(r, src, dst, {0, 0, 2, 1}, {0, 0, 2, 1}, {128, 256, 256, 256, 0, 0, 0, 0});
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(get_pixel32(r, dst, 1, 0), 0xFF7FFFFFu);
}

}  // namespace
}  // namespace pennon_bitmap::pixel_ops_test
