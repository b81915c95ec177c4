#include <gtest/gtest.h>

#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::draw_test {
namespace {

using pennon_bitmap_test::RecordingRenderer;

TEST(DrawBitmap, TranslationOnCpu) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(2, 2, true, 0xFFFF0000);
    auto dst = *BitmapData::try_new(4, 4, true, 0);
    BitmapDraw d;
    d.tx = 30;  // floor(30 / 20) = 1 pixel
    ASSERT_TRUE(draw_bitmap_on_cpu(r, dst, src, d));
    EXPECT_EQ(get_pixel32(r, dst, 0, 0), 0u);
    EXPECT_EQ(get_pixel32(r, dst, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(get_pixel32(r, dst, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(get_pixel32(r, dst, 3, 0), 0u);
    d.blend_mode = 12;
    auto before = std::vector<Color>(dst->pixels().begin(), dst->pixels().end());
    d.tx = 0;
    EXPECT_TRUE(draw_bitmap_on_cpu(r, dst, src, d));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), dst->pixels().begin()));
    d.blend_mode = 0;
    d.a = 2;
    EXPECT_FALSE(draw_bitmap_on_cpu(r, dst, src, d));  // scaled: needs the renderer
}

// Drawing a bitmap into itself reads it as it was before the draw, with or
// without a colour transform.
TEST(DrawBitmap, IntoItselfFromACopy) {
    RecordingRenderer r;
    for (bool transform : {false, true}) {
        auto bd = *BitmapData::try_new(6, 1, true, 0);
        for (std::uint32_t x = 0; x < 6; ++x) set_pixel32(r, bd, x, 0, 0x80000000u | (x * 40) << 16);
        auto copy = *bd.clone_data(r);
        auto expect = *bd.clone_data(r);
        BitmapDraw d;
        d.tx = 20;
        if (transform) d.color.g_add = 10;
        ASSERT_TRUE(draw_bitmap_on_cpu(r, expect, copy, d));
        ASSERT_TRUE(draw_bitmap_on_cpu(r, bd, bd, d));
        EXPECT_TRUE(std::equal(bd->pixels().begin(), bd->pixels().end(), expect->pixels().begin())) << transform;
    }
}

TEST(CopyWithAlphaSource, Table) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(4, 4, false, 0xFF804020);
    auto alpha = *BitmapData::try_new(4, 4, true, 0x80000000);
    auto dst = *BitmapData::try_new(4, 4, true, 0);
    copy_pixels_with_alpha_source(r, dst, src, {0, 0, 4, 4}, 1, 0, alpha, 0, 0, false);
    EXPECT_EQ(dst->pixel(0, 0), (Color{0, 0, 0, 0}));
    EXPECT_EQ(dst->pixel(1, 0), (Color{64, 32, 16, 128}));
    // Alpha bitmap out of range: those pixels are skipped.
    auto dst2 = *BitmapData::try_new(4, 4, true, 0);
    copy_pixels_with_alpha_source(r, dst2, src, {0, 0, 4, 4}, 0, 0, alpha, 2, 2, false);
    EXPECT_EQ(dst2->pixel(1, 1).a, 128);
    EXPECT_EQ(dst2->pixel(2, 2).a, 0);
    // Merge onto an opaque target keeps alpha blended and colour over.
    auto dst3 = *BitmapData::try_new(4, 4, false, 0xFF000000);
    copy_pixels_with_alpha_source(r, dst3, src, {0, 0, 4, 4}, 0, 0, alpha, 0, 0, false);
    EXPECT_EQ(dst3->pixel(3, 3), (Color{64, 32, 16, 255}));
}

// A rectangle far larger than the bitmaps (scripts give any) visits only the
// pixels inside them: the same result as the rectangle clipped, at once.
TEST(CopyWithAlphaSource, HugeRectangleVisitsOnlyThePixelsInside) {
    RecordingRenderer r;
    auto src = *BitmapData::try_new(6, 5, true, 0xC0804020);
    auto alpha = *BitmapData::try_new(5, 6, true, 0x90000000);
    set_pixel32(r, src, 2, 3, 0x40FFFFFF);
    for (const IntRect huge : {IntRect{-3, -2, INT32_MAX, INT32_MAX}, IntRect{1, 0, INT32_MAX, 3}}) {
        auto want = *BitmapData::try_new(7, 7, true, 0x20102030);
        auto got = *BitmapData::try_new(7, 7, true, 0x20102030);
        copy_pixels_with_alpha_source(r, want, src, {huge.x, huge.y, 12, std::min(huge.height, 12)}, 2, 1, alpha, 1, -1,
                                      true);
        copy_pixels_with_alpha_source(r, got, src, huge, 2, 1, alpha, 1, -1, true);
        EXPECT_TRUE(std::equal(got->pixels().begin(), got->pixels().end(), want->pixels().begin()));
    }
}

}  // namespace
}  // namespace pennon_bitmap::draw_test
