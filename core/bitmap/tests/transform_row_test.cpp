// The colour transform's SIMD levels against the plain formula, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/bitmap/transform_row.hpp"

namespace pennon_bitmap::transform_row_test {
namespace {

TEST(TransformRow, EveryLevelEqualsFormulaForEveryChannelAndAlpha) {
    const ChannelTransform cases[] = {
        {256, 256, 256, 512, 0, 0, 0, 0},        {256, 256, 256, 256, 0, 0, 0, 255},
        {128, 300, 0, 200, 10, -20, 255, -5},    {-256, -1, 1, 256, 255, 255, -255, 0},
        {4000, 257, 255, 90, -255, 3, 0, 7},     {-32768, 32767, 512, -100, 300, -300, 1000, 64},
        {1 << 22, -(1 << 22), 7, 1, 0, 0, 0, 0}, {1 << 23, 256, 256, 256, -(1 << 24), 0, 0, 0},
    };
    // Every (channel, alpha) pair, invalid pixels (channel above alpha) included,
    // at row lengths that end in every tail length.
    std::vector<Color> base;
    std::mt19937 rng(31);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            const auto v = rng();
            base.push_back(Color{std::uint8_t(c), std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(a)});
        }
    for (const auto& ct : cases)
        for (bool transparent : {true, false})
            for (auto level : strata_common::simd::supported_levels())
                for (std::size_t n : {base.size(), std::size_t{1}, std::size_t{7}, std::size_t{9}, std::size_t{15}}) {
                    std::vector<Color> want(base.begin(), base.begin() + n), got = want;
                    transform_row_reference(want.data(), n, ct, transparent);
                    transform_row_at(level, got.data(), n, ct, transparent);
                    ASSERT_TRUE(want == got) << strata_common::simd::name(level) << " mult " << ct.r_mult << " n=" << n
                                             << " transparent=" << transparent;
                }
}

TEST(TransformRow, WorkedValues) {
    // Alpha add 255 leaves alpha-0 pixels and makes the others opaque.
    Color px[] = {{0, 0, 0, 0}, {64, 32, 0, 128}, {10, 10, 10, 255}};
    transform_row_at(strata_common::simd::Level::Fallback, px, 3, {256, 256, 256, 256, 0, 0, 0, 255}, true);
    EXPECT_EQ(px[0], (Color{0, 0, 0, 0}));
    EXPECT_EQ(px[1], (Color{127, 64, 0, 255}));
    EXPECT_EQ(px[2], (Color{10, 10, 10, 255}));
}

}  // namespace
}  // namespace pennon_bitmap::transform_row_test
