// Script pixels to twips: × 20, cut toward zero, held to the signed 32-bit
// range, NaN 0, the one rule of the player that drawing, matrices and text
// formats take.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/avm1/globals/geometry.hpp"
#include "swf/value_types.hpp"

namespace avm1_twips_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Avm1Twips, PixelsBecomeTwipsByThePlayersRule) {
    const struct {
        double pixels;
        int32_t twips;
    } cases[] = {
        {0, 0},
        {-0.0, 0},
        {0.04, 0},
        {0.05, 1},
        {0.07, 1},
        {-0.07, -1},
        {1.234, 24},
        {-1.234, -24},
        {107374182.3, 2147483646},
        {107374182.4, kMax},
        {1e300, kMax},
        {kInf, kMax},
        {-107374182.4, kMin},
        {-107374182.45, kMin},
        {-1e300, kMin},
        {-kInf, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pennon_core::avm1::globals::pixels_to_twips(c.pixels), c.twips) << c.pixels;
        EXPECT_EQ(swf::Twips::from_pixels(c.pixels).get(), c.twips) << c.pixels;
    }
}

TEST(Avm1Twips, TwipsReadBackAsPixels) {
    for (const int32_t t : {0, 1, -1, 24, 2147483646, kMax, kMin}) EXPECT_EQ(swf::Twips{t}.to_pixels(), t / 20.0) << t;
}

}  // namespace

}  // namespace avm1_twips_test
