// Bevel, gradient glow and bevel, convolution and displacement map: the edge
// cases that show their arithmetic and their compose rules.
#include <gtest/gtest.h>

#include <vector>

#include "render/software/filters/bevel.hpp"
#include "render/software/tests/filters_test_support.hpp"

namespace pennon_render_software::filters::other_filters_test {
namespace {

using testing::levels;
using testing::shape_pixels;
using testing::view_of;

std::vector<std::uint8_t> pixel_at(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t x,
                                   std::uint32_t y) {
    const auto* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    return {p, p + 4};
}

std::vector<std::uint8_t> block(std::uint32_t w, std::uint32_t h, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                                std::uint32_t y1, std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) std::copy(c.begin(), c.end(), px.data() + (y * w + x) * 4);
    }
    return px;
}

TEST(Bevel, DistanceZeroKeepsOrClearsTheRegion) {
    const auto src = shape_pixels(40, 30, 3);
    for (Level level : levels()) {
        auto px = src;
        BevelParams b{{0, 0, 0, 255}, {255, 255, 255, 255}, 4 << 16, 4 << 16, 0, 0, 256, 1};
        bevel_at(view_of(px, 40, 30), b, level);
        EXPECT_EQ(px, src);
        b.flags |= BEVEL_KNOCKOUT;
        bevel_at(view_of(px, 40, 30), b, level);
        EXPECT_EQ(px, std::vector<std::uint8_t>(src.size(), 0));
    }
}

TEST(Bevel, HighlightWhereTheMaskRisesAlongTheAngle) {
    // Angle 0, distance 4: the highlight is sampled at +x, so the left edge of
    // an opaque block (mask rising toward +x) lights up, the right edge shades.
    const auto src = block(40, 20, 10, 5, 30, 15, {100, 100, 100, 255});
    for (Level level : levels()) {
        auto px = src;
        BevelParams b{{0, 0, 255, 255}, {255, 0, 0, 255}, 2 << 16, 2 << 16, 0, 4 << 16, 512, 0x80 | 1};
        bevel_at(view_of(px, 40, 20), b, level);
        const auto left = pixel_at(px, 40, 10, 10), right = pixel_at(px, 40, 29, 10);
        EXPECT_GT(left[0], 100);
        EXPECT_LT(left[2], 100);
        EXPECT_GT(right[2], 100);
        EXPECT_LT(right[0], 100);
        EXPECT_EQ(pixel_at(px, 40, 5, 10), (std::vector<std::uint8_t>{0, 0, 0, 0}));  // inner: nothing outside
        // A highlight colour with alpha 0 contributes nothing.
        auto clear_hl = src;
        BevelParams c = b;
        c.highlight_color = {255, 0, 0, 0};
        bevel_at(view_of(clear_hl, 40, 20), c, level);
        EXPECT_EQ(pixel_at(clear_hl, 40, 10, 10)[0], 100);
    }
    // A bitmap with no alpha is left alone.
    std::vector<std::uint8_t> clear(40 * 20 * 4, 0);
    auto px = clear;
    bevel_at(view_of(px, 40, 20), {{0, 0, 0, 255}, {255, 255, 255, 255}, 4 << 16, 4 << 16, 0, 4 << 16, 256, 1},
             Level::None);
    EXPECT_EQ(px, clear);
}

TEST(Gradient, RampWeightsAndFlatAreas) {
    std::vector<GradientRecord> recs{{{0, 0, 0, 0}, 0}, {{255, 0, 0, 255}, 128}, {{0, 0, 255, 255}, 255}};
    const auto ramp = ramp_of(recs);
    EXPECT_EQ(ramp[0], (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(ramp[64], (Rgba{127, 0, 0, 127}));
    EXPECT_EQ(ramp[128], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(ramp[255], (Rgba{0, 0, 255, 255}));

    // A glow whose ratio-0 colour is clear does nothing to a bitmap without alpha.
    std::vector<std::uint8_t> clear(30 * 30 * 4, 0);
    auto px = clear;
    GradientParams g{recs, 4 << 16, 4 << 16, 0, 0, 256, 1};
    gradient_effect_at(view_of(px, 30, 30), g, false, Level::None);
    EXPECT_EQ(px, clear);
    // A bevel whose colour at 128 is opaque covers every pixel, far areas too.
    gradient_effect_at(view_of(px, 30, 30), g, true, Level::None);
    EXPECT_EQ(pixel_at(px, 30, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // Empty colours: nothing.
    auto src = shape_pixels(30, 30, 8);
    px = src;
    gradient_effect_at(view_of(px, 30, 30), GradientParams{{}, 4 << 16, 4 << 16, 0, 0, 256, 1}, false, Level::None);
    EXPECT_EQ(px, src);
}

TEST(Gradient, GlowInteriorTakesTheLastRampEntryAndOuterKeepsOpaquePixels) {
    const auto src = block(40, 40, 10, 10, 30, 30, {10, 20, 30, 255});
    std::vector<GradientRecord> recs{{{0, 0, 0, 0}, 0}, {{0, 255, 0, 255}, 255}};
    for (Level level : levels()) {
        // Inner with knockout: ramp colour times the pixel's alpha.
        auto px = src;
        gradient_effect_at(view_of(px, 40, 40), {recs, 3 << 16, 3 << 16, 0, 0, 256, 0x80 | 0x40 | 1}, false, level);
        EXPECT_EQ(pixel_at(px, 40, 20, 20), (std::vector<std::uint8_t>{0, 255, 0, 255}));
        // Outer without knockout leaves opaque pixels unchanged.
        px = src;
        gradient_effect_at(view_of(px, 40, 40), {recs, 3 << 16, 3 << 16, 0, 0, 256, 1}, false, level);
        EXPECT_EQ(pixel_at(px, 40, 20, 20), (std::vector<std::uint8_t>{10, 20, 30, 255}));
        EXPECT_GT(pixel_at(px, 40, 9, 20)[1], 0);
    }
}

TEST(Convolution, KernelsAndEdges) {
    const std::uint32_t w = 5, h = 4;
    auto src = shape_pixels(w, h, 21, 1.0);
    for (std::size_t i = 0; i < src.size(); i += 4) src[i + 3] = std::max<std::uint8_t>(src[i + 3], 100);
    {  // 1 x 1 doubling: colour capped by the doubled alpha.
        auto px = src;
        convolution(view_of(px, w, h), {1, 1, {2.0f}, 0, 0, {}, 0});
        for (std::size_t i = 0; i < px.size(); i += 4) {
            const int a = std::min(255, src[i + 3] * 2);
            EXPECT_EQ(px[i + 3], a);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(px[i + c], std::min(a, src[i + c] * 2));
        }
    }
    {  // 3 x 3 with the first value 1: the picture moves up and left by one.
        auto px = src;
        std::vector<float> m(9, 0.0f);
        m[0] = 1.0f;
        convolution(view_of(px, w, h), {3, 3, m, 1, 0, {255, 0, 0, 0}, 0});
        EXPECT_EQ(pixel_at(px, w, 1, 1), pixel_at(src, w, 2, 2));
        // Right edge: default colour (255, 0, 0, 0): red capped by alpha 0.
        EXPECT_EQ(pixel_at(px, w, w - 1, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
        px = src;
        convolution(view_of(px, w, h), {3, 3, m, 1, 0, {}, CONVOLUTION_CLAMP});
        EXPECT_EQ(pixel_at(px, w, w - 1, h - 1), pixel_at(src, w, w - 1, h - 1));
    }
    {  // Preserved alpha 0 makes every colour 0; a short matrix does nothing.
        std::vector<std::uint8_t> px{10, 20, 30, 0};
        convolution(view_of(px, 1, 1), {1, 1, {3.0f}, 0, 0, {}, CONVOLUTION_PRESERVE_ALPHA});
        EXPECT_EQ(px, (std::vector<std::uint8_t>{0, 0, 0, 0}));
        auto keep = src;
        convolution(view_of(keep, w, h), {3, 3, {1.0f, 2.0f}, 0, 0, {}, 0});
        EXPECT_EQ(keep, src);
    }
}

TEST(Displacement, ModesAndMapCoverage) {
    const std::uint32_t w = 8, h = 6;
    const auto src = shape_pixels(w, h, 4, 1.0);
    std::vector<std::uint8_t> map(4 * 4 * 4);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i * 37);
    {  // Both components 0: no displacement.
        auto px = src;
        displacement_map(view_of(px, w, h),
                         {MapPixels{map, 4, 4}, 0, 0, 0, 0, 30, 30, 1, 1, {}, DisplacementMode::Wrap});
        EXPECT_EQ(px, src);
        auto none = src;
        displacement_map(view_of(none, w, h), {std::nullopt, 0, 0, 1, 2, 30, 30, 1, 1, {}, DisplacementMode::Wrap});
        EXPECT_EQ(none, src);
    }
    {  // Wrap by exactly one bitmap width gives each pixel back.
        std::vector<std::uint8_t> red(w * h * 4, 0);
        for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 192;  // (192 - 128) * 32 / 256 = width
        auto px = src;
        displacement_map(view_of(px, w, h),
                         {MapPixels{red, w, h}, 0, 0, 1, 0, 4.0f * w, 0, 1, 1, {}, DisplacementMode::Wrap});
        EXPECT_EQ(px, src);
    }
    {  // Colour mode: pixels displaced out take the premultiplied fill colour.
        std::vector<std::uint8_t> red(w * h * 4, 0);
        for (std::size_t i = 0; i < red.size(); i += 4) red[i] = 255;
        auto px = src;
        displacement_map(
            view_of(px, w, h),
            {MapPixels{red, w, h}, 0, 0, 1, 0, 1000.0f, 0, 1, 1, {255, 0, 0, 128}, DisplacementMode::Color});
        EXPECT_EQ(pixel_at(px, w, 3, 3), (std::vector<std::uint8_t>{128, 0, 0, 128}));
    }
    {  // An empty map: every position is outside, map values 127.5 shift by -0.5 * scale / 256.
        auto px = src;
        displacement_map(view_of(px, w, h),
                         {MapPixels{{}, 0, 0}, 0, 0, 1, 2, 512.0f, 0, 1, 1, {}, DisplacementMode::Wrap});
        // Offset -1 pixel in x: pixel x reads pixel x - 1 (wrapping).
        EXPECT_EQ(pixel_at(px, w, 3, 2), pixel_at(src, w, 2, 2));
        EXPECT_EQ(pixel_at(px, w, 0, 2), pixel_at(src, w, w - 1, 2));
    }
}

}  // namespace
}  // namespace pennon_render_software::filters::other_filters_test
