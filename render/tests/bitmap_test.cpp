#include "render/bitmap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/tests/capture.hpp"

namespace pennon_render::bitmap_test {
namespace {

TEST(Bitmap, WrongLengthIsFixedWithAWarning) {
    pennon::testing::ScopedCapture cap;
    Bitmap b = Bitmap::make(2, 2, BitmapFormat::Rgb, {1, 2, 3});
    EXPECT_EQ(b.data.size(), 12u);
    EXPECT_EQ(b.data[2], 3);
    EXPECT_EQ(b.data[11], 0);
    Bitmap c = Bitmap::make(1, 1, BitmapFormat::Rgba, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(c.data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(cap->count_containing("Incorrect bitmap data size, expected 12 bytes, got 3"), 1u);
    EXPECT_EQ(cap->count_containing("Incorrect bitmap data size, expected 4 bytes, got 6"), 1u);
    // Data of the right length is left alone, with no warning.
    Bitmap d{{1, 2, 3, 4}, 1, 1, BitmapFormat::Rgba};
    d.resize_data(4);
    EXPECT_EQ(d.data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(cap->count_containing("Incorrect bitmap data size"), 2u);
}

TEST(Bitmap, RgbToRgbaDropsPartialPixel) {
    Bitmap b{{10, 20, 30, 40, 50, 60, 70}, 2, 1, BitmapFormat::Rgb};
    b.to_rgba();
    EXPECT_EQ(b.format, BitmapFormat::Rgba);
    EXPECT_EQ(b.data, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

// BT.601 studio range by the textbook float formula, for checking the fixed point.
std::array<int, 3> reference(int y, int u, int v) {
    double c = 1.164383 * (y - 16);
    auto cl = [](double x) { return std::clamp(int(std::lround(x)), 0, 255); };
    return {cl(c + 1.596027 * (v - 128)), cl(c - 0.812968 * (v - 128) - 0.391762 * (u - 128)),
            cl(c + 2.017232 * (u - 128))};
}

TEST(Yuv420, MatchesTheFloatFormulaAndSharesChromaPer2x2) {
    // 3x3 picture: chroma planes 2x2.
    std::vector<std::uint8_t> y = {16, 235, 128, 60, 90, 200, 255, 0, 77};
    std::vector<std::uint8_t> u = {128, 16, 240, 90};
    std::vector<std::uint8_t> v = {128, 240, 16, 200};
    auto rgba = yuv420_to_rgba(y, u, v, 3, 3);
    ASSERT_EQ(rgba.size(), 36u);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            int ci = (row / 2) * 2 + col / 2;
            auto want = reference(y[row * 3 + col], u[ci], v[ci]);
            const std::uint8_t* px = &rgba[(row * 3 + col) * 4];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], want[k], 1) << row << "," << col << " ch " << k;
            EXPECT_EQ(px[3], 255);
        }
}

TEST(Yuv420, AlphaPlaneLowersColours) {
    // 2x1: Y plane 2, U and V 1 each, alpha 2.
    Bitmap b{{235, 235, 128, 128, 0, 100}, 2, 1, BitmapFormat::Yuva420p};
    b.to_rgba();
    EXPECT_EQ(b.data, (std::vector<std::uint8_t>{0, 0, 0, 0, 100, 100, 100, 100}));
}

TEST(Yuv420, ShortPlanesDoNotReadPastTheData) {
    // A 64x64 picture needs 6144 bytes; give far fewer. Under the address
    // sanitizer a read past the end fails this test.
    for (std::size_t len : {0u, 1u, 4096u, 5000u, 6143u}) {
        for (auto fmt : {BitmapFormat::Yuv420p, BitmapFormat::Yuva420p}) {
            Bitmap b{std::vector<std::uint8_t>(len, 200), 64, 64, fmt};
            b.to_rgba();
            EXPECT_EQ(b.data.size(), 64u * 64u * 4u);
            EXPECT_EQ(b.format, BitmapFormat::Rgba);
        }
    }
}

TEST(Bitmap, AsColors) {
    Bitmap b{{1, 2, 3, 4, 5, 6, 7}, 2, 1, BitmapFormat::Rgb};
    auto c = b.as_colors();
    ASSERT_EQ(c.size(), 2u);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &c[1], 4);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[3], 255);
    Bitmap y{{1, 2, 3}, 1, 1, BitmapFormat::Yuv420p};
    EXPECT_TRUE(y.as_colors().empty());
}

TEST(PixelRegion, ClampWithIntersection) {
    struct Case {
        PixelRegion a;
        int ax, ay;
        PixelRegion b;
        int bx, by, w, h;
        PixelRegion want_a, want_b;
    } cases[] = {
        // Source 0..10 at origin 0 copied to dest at origin 5 in a 12-wide target.
        {{0, 0, 10, 10}, 0, 0, {5, 5, 15, 15}, 5, 5, 12, 12, {0, 0, 10, 10}, {5, 5, 15, 15}},
        // Size cuts the intersection.
        {{0, 0, 10, 10}, 0, 0, {0, 0, 10, 10}, 0, 0, 4, 6, {0, 0, 4, 6}, {0, 0, 4, 6}},
        // Disjoint: both empty.
        {{0, 0, 10, 10}, 0, 0, {20, 20, 30, 30}, 0, 0, 100, 100, {}, {}},
        // Negative origin offsets clamp to zero.
        {{0, 0, 10, 10}, -3, 0, {0, 0, 10, 10}, 0, 0, 100, 100, {0, 0, 7, 10}, {3, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        PixelRegion a = c.a, b = c.b;
        PixelRegion::clamp_with_intersection(a, c.ax, c.ay, b, c.bx, c.by, c.w, c.h);
        EXPECT_EQ(a, c.want_a);
        EXPECT_EQ(b, c.want_b);
    }
}

}  // namespace
}  // namespace pennon_render::bitmap_test
