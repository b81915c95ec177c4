/*
 * Checks the arithmetic that turns fill matrices into texture coordinates and line styles into
 * stroke numbers. The transform tests build a matrix with fixed, pass it to the transform under
 * test, and push pixel positions through apply to see where they land in the unit square. The
 * stroke tests compare packed codes and reach figures with sums written out by hand.
 */
#include "render/tessellate_paint.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pennon_render::tessellate::tessellate_paint_test {
namespace {

namespace sw = swf::types;

// Scales are rounded to 16.16 bits, so 1.0 becomes 65536; tx and ty are twips, 20 to a pixel.
sw::Matrix fixed(double a, double b, double c, double d, int tx, int ty) {
    auto f = [](double v) { return swf::Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); };
    return sw::Matrix{f(a), f(b), f(c), f(d), swf::Twips{tx}, swf::Twips{ty}};
}

// Texture coordinates of a vertex position.
std::pair<float, float> apply(const TextureTransform& t, float x, float y) {
    // a and b multiply x while c and d multiply y, so swapping b and c would transpose any
    // rotation or skew.
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

TEST(BitmapTransform, MapsBitmapCornersToUnitSquare) {
    // A 40x20 bitmap drawn at 2x scale, moved by (100, 60) px.
    auto t = bitmap_transform(fixed(2 * 20, 0, 0, 2 * 20, 2000, 1200), 40, 20);
    EXPECT_EQ(t.k, 1.0f);
    auto [u0, v0] = apply(t, 100, 60);
    // The far corner is 100 + 40 * 2 = 180 and 60 + 20 * 2 = 100.
    auto [u1, v1] = apply(t, 180, 100);
    EXPECT_NEAR(u0, 0, 1e-6);
    EXPECT_NEAR(v0, 0, 1e-6);
    EXPECT_NEAR(u1, 1, 1e-6);
    EXPECT_NEAR(v1, 1, 1e-6);
}

TEST(BitmapTransform, ZeroSizedBitmapGivesFiniteCoordinates) {
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 10u}, std::pair{10u, 0u}}) {
        // The second matrix is singular as well, so both degenerate inputs are met together.
        for (const auto& m : {fixed(20, 0, 0, 20, 0, 0), fixed(0, 0, 0, 0, 5, 5)}) {
            auto t = bitmap_transform(m, w, h);
            auto [u, v] = apply(t, 123.5f, -77.0f);
            EXPECT_TRUE(std::isfinite(u) && std::isfinite(v)) << w << "x" << h;
        }
    }
}

TEST(BitmapTransform, NearSingularFallsBackToPlainScaling) {
    // One bit of scale each way gives a determinant of 2^-32, which is non-zero yet still takes
    // the fallback, marked by k = 0.
    auto t = bitmap_transform(fixed(1.0 / 65536, 0, 0, 1.0 / 65536, 0, 0), 8, 4);
    EXPECT_EQ(t.k, 0.0f);
    EXPECT_FLOAT_EQ(t.a, 1.0f / 8);
    EXPECT_FLOAT_EQ(t.d, 1.0f / 4);
}

TEST(GradientTransform, SquareToUnitAndSingularFallback) {
    // A gradient square of 100 px wide centred at (50, 50) px: scale 100*20/32768.
    double s = 100.0 * 20 / 32768;
    auto t = gradient_transform(fixed(s, 0, 0, s, 1000, 1000));
    auto [u0, v0] = apply(t, 0, 0);
    auto [u1, v1] = apply(t, 100, 100);
    EXPECT_NEAR(u0, 0, 1e-4);
    EXPECT_NEAR(v0, 0, 1e-4);
    EXPECT_NEAR(u1, 1, 1e-4);
    EXPECT_NEAR(v1, 1, 1e-4);
    auto f = gradient_transform(fixed(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(f.k, 0.0f);
    EXPECT_FLOAT_EQ(f.tx, 0.5f);
}

TEST(StrokeCode, PacksAndClamps) {
    sw::LineStyle l;
    l.width = swf::Twips{70000};
    l.flags.bits = sw::LineStyleFlag::PIXEL_HINTING | sw::LineStyleFlag::NO_H_SCALE | sw::LineStyleFlag::BEVEL;
    float code = stroke_code(l, STROKE_CAP | STROKE_HORIZONTAL);
    // Width clamps to 65535, hinting adds 65536, vertical-only scaling is mode 2, and the flags
    // are 18 because a bevel adds no round bit. The sum stays below 2^24, so a float holds it
    // exactly.
    EXPECT_EQ(code, 65535.0f + 65536 + 131072 * 2 + 524288 * 18);
    l.width = swf::Twips{-5};
    l.flags.bits = sw::LineStyleFlag::NO_H_SCALE | sw::LineStyleFlag::NO_V_SCALE;  // round join
    // The negative width clamps to 0 and the mode is 0, leaving just the round-join flag.
    EXPECT_EQ(stroke_code(l, 0), 524288.0f * 1);
    l.flags.bits = sw::LineStyleFlag::NO_V_SCALE | sw::LineStyleFlag::MITER;
    EXPECT_EQ(stroke_code(l, 0), 131072.0f);
}

TEST(StrokeReach, Figures) {
    StrokeReach none;
    // With no stroke noted, even the constant 1 pixel margin is left out.
    EXPECT_EQ(none.pixels(1, 0, 0, 1), 0.0f);
    StrokeReach one;
    one.note(LineScaleMode::Both, 2.0f, 1.0f);
    EXPECT_NEAR(one.pixels(1, 0, 0, 1), (2 + 0.525) / 2 * 1.0009765625 + 1, 1e-5);
    EXPECT_TRUE(std::isinf(one.pixels(INFINITY, 0, 0, 1)));
    // A 4:1 stretch widens the reach by the anisotropy.
    EXPECT_NEAR(one.pixels(4, 0, 0, 1),
                (std::max(2.0f * std::sqrt(17.0f / 2), 1.0f) + 0.525) / 2 * 4 * 1.0009765625 + 1, 1e-3);
}

}  // namespace
}  // namespace pennon_render::tessellate::tessellate_paint_test
