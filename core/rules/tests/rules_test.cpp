// The shared number rules on edge values (NaN, infinities, −0, huge and
// negative values), and where the two machines' variants part.
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"
#include "gtest/gtest.h"

namespace pennon_rules::rules_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Only +∞ separates the two functions here: AVM2 clamps it to the highest coordinate and AVM1
// sends it to the lowest, where −∞ lands for both.
TEST(Units, PositionsToTwipsPartOnlyAtInfinities) {
    struct Case {
        double px;
        std::int32_t avm2, avm1;
    };
    // 0.07 × 20 is 1.4 and is cut to 1, and −0.07 gives −1, not −2. 107374182.35 × 20 comes to
    // 2147483647, the highest coordinate itself.
    const Case cases[] = {{0.07, 1, 1},           {-0.07, -1, -1},         {-0.0, 0, 0},
                          {kNaN, 0, 0},           {1e300, kMax32, kMax32}, {-1e300, kMin32, kMin32},
                          {kInf, kMax32, kMin32}, {-kInf, kMin32, kMin32}, {107374182.35, kMax32, kMax32}};
    for (const auto& c : cases) {
        EXPECT_EQ(pixels_to_twips(c.px), c.avm2) << c.px;
        EXPECT_EQ(avm1_position_twips(c.px), c.avm1) << c.px;
    }
    EXPECT_DOUBLE_EQ(twips_to_pixels(-1), -0.05);
}

TEST(Units, SaturationCutsTowardZero) {
    struct Case {
        double v;
        std::int16_t i16;
        std::int32_t i32;
    };
    // 32767.9 and −32768.9 end at the 16-bit bounds by clamping, yet reach the same numbers in 32
    // bits by truncation alone.
    const Case cases[] = {{kNaN, 0, 0},
                          {-0.0, 0, 0},
                          {-1.9, -1, -1},
                          {32767.9, 32767, 32767},
                          {-32768.9, -32768, -32768},
                          {1e300, 32767, kMax32},
                          {-kInf, -32768, kMin32},
                          {kInf, 32767, kMax32}};
    for (const auto& c : cases) {
        EXPECT_EQ(saturating_i16(c.v), c.i16) << c.v;
        EXPECT_EQ(saturating_i32(c.v), c.i32) << c.v;
    }
}

// A turn is taken off only outside [−180, 180], so both ends stay as they are: 181 becomes 181 −
// 360 = −179, while 540 leaves 180 and −540 leaves −180.
TEST(DisplayNumbers, RotationComesIntoRangeByTheTurnsRemainder) {
    struct Case {
        double set, stored;
    };
    const Case cases[] = {{0, 0},    {180, 180}, {-180, -180}, {181, -179}, {-181, 179},
                          {359, -1}, {540, 180}, {-540, -180}, {720, 0},    {-359.5, 0.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(rotation_into_range(c.set), c.stored) << c.set;
    // Huge values land inside a turn too.
    for (const double huge : {1e18, -1e18, 1e300, -1e300}) {
        const double r = rotation_into_range(huge);
        EXPECT_TRUE(r >= -180 && r <= 180) << huge;
    }
    // −0.0 equals 0.0 in a comparison, so the sign bit has to be read to see that it is kept.
    EXPECT_TRUE(std::signbit(rotation_into_range(-0.0)));
    // NaN equals nothing, itself included, so these need isnan instead of a table row.
    EXPECT_TRUE(std::isnan(rotation_into_range(kNaN)));
    EXPECT_TRUE(std::isnan(rotation_into_range(kInf)));
    EXPECT_TRUE(std::isnan(rotation_into_range(-kInf)));
}

TEST(DisplayNumbers, AlphaInFractionsAndInPerCent) {
    struct Case {
        double avm2_fraction;
        std::int16_t avm2;
        double avm1_percent;
        std::int16_t avm1;
    };
    // 0.999 and 99.9 per cent both come to 255.744 steps of 1/256 and are cut to 255. Infinities
    // part the machines: AVM2 saturates and AVM1 gives 0, though the finite 1e300 saturates in
    // both.
    const Case cases[] = {
        {1, 256, 100, 256},     {0.5, 128, 50, 128},       {-0.0, 0, -0.0, 0},           {kNaN, 0, kNaN, 0},
        {kInf, 32767, kInf, 0}, {-kInf, -32768, -kInf, 0}, {1e300, 32767, 1e300, 32767}, {-200, -32768, -20000, -32768},
        {0.999, 255, 99.9, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(alpha_to_multiplier(c.avm2_fraction), c.avm2) << c.avm2_fraction;
        EXPECT_EQ(avm1_alpha_to_multiplier(c.avm1_percent), c.avm1) << c.avm1_percent;
    }
    EXPECT_DOUBLE_EQ(multiplier_fraction(128), 0.5);
    EXPECT_DOUBLE_EQ(avm1_multiplier_percent(128), 50);
    EXPECT_DOUBLE_EQ(avm1_multiplier_percent(-32768), -12800);
}

TEST(Units, Avm1ColorPartsWrapWhereOthersSaturate) {
    struct Case {
        double v;
        std::int16_t wrapped, saturated;
    };
    // 65537.9 is cut to 65537 and wraps to 1; 32768 has the 16-bit pattern of −32768. 1e300 is a
    // whole multiple of 65536, so it wraps to 0 while saturation gives 32767.
    const Case cases[] = {{kNaN, 0, 0},           {kInf, 0, 32767},    {-kInf, 0, -32768},      {-0.0, 0, 0},
                          {32768, -32768, 32767}, {65537.9, 1, 32767}, {-32769, 32767, -32768}, {-1.9, -1, -1},
                          {1e300, 0, 32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(avm1_wrapping_i16(c.v), c.wrapped) << c.v;
        EXPECT_EQ(saturating_i16(c.v), c.saturated) << c.v;
    }
}

TEST(Units, Fixed8BitsSaturate) {
    struct Case {
        double v;
        std::int16_t bits;
    };
    // 0.0019 × 256 is 0.4864 and falls to 0; −0.0041 × 256 is −1.0496 and gives −1. 255 is already
    // too large, since the range ends just below 128.
    const Case cases[] = {{1, 256},      {-0.0, 0},       {kNaN, 0},    {0.0019, 0},     {-0.0041, -1},
                          {kInf, 32767}, {-kInf, -32768}, {255, 32767}, {-1e300, -32768}};
    for (const auto& c : cases) EXPECT_EQ(fixed8_bits(c.v), c.bits) << c.v;
}

// A colour transform a script reads and sets back unchanged keeps every
// multiplier's bits; between the steps of 1/256 a multiplier is cut toward
// zero, so small negative fractions give 0, not −1.
TEST(DisplayNumbers, MultipliersReadAndSetBackKeepTheirBits) {
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int b = -32768; b <= 32767; ++b) {
        const auto bits = static_cast<std::int16_t>(b);
        EXPECT_EQ(multiplier_fraction(bits), b / 256.0) << b;
        EXPECT_EQ(fixed8_bits(multiplier_fraction(bits)), bits) << b;
    }
    struct Case {
        double fraction;
        std::int16_t bits;
    };
    // −0.0039 × 256 is −0.9984, cut to 0, and −0.0040 × 256 is −1.024, cut to −1. 127.99609375 is
    // 32767 / 256, the largest multiplier that fits.
    const Case cases[] = {{1.0 / 512, 0},    {-1.0 / 512, 0},       {-0.0039, 0},           {-0.0040, -1},
                          {1.00390625, 257}, {127.99609375, 32767}, {127.999, 32767},       {128, 32767},
                          {-128, -32768},    {-128.004, -32768},    {-127.99609375, -32767}};
    for (const auto& c : cases) EXPECT_EQ(fixed8_bits(c.fraction), c.bits) << c.fraction;
}

TEST(DisplayNumbers, SizesRefuseNegativeAndNaN) {
    struct Case {
        double size;
        bool accepted;
    };
    // Zero of either sign passes, and −1e-300 shows there is no tolerance below it. Infinity is
    // accepted as a size.
    const Case cases[] = {{0, true},        {-0.0, true},   {1e300, true}, {kInf, true},
                          {-1e-300, false}, {-kInf, false}, {kNaN, false}};
    for (const auto& c : cases) EXPECT_EQ(size_accepted(c.size), c.accepted) << c.size;
}

TEST(DisplayNumbers, SoundLevelsInFactorsAndInPerCent) {
    struct Case {
        double avm2_factor;
        std::int32_t avm2;
        double avm1_percent;
        std::int32_t avm1;
    };
    // AVM1 sends what does not fit in 32 bits to kMin32 on either side, as 2147483647.5 shows,
    // while AVM2 saturates: 21474836.48 × 100 is 2147483648, one past the top, and gives kMax32.
    const Case cases[] = {{0.5, 50, 50.9, 50},
                          {-0.019, -1, -1.9, -1},
                          {kNaN, 0, kNaN, 0},
                          {kInf, kMax32, kInf, kMin32},
                          {-1e300, kMin32, -1e300, kMin32},
                          {-0.0, 0, -0.0, 0},
                          {21474836.48, kMax32, 2147483647.0, kMax32},
                          {1e300, kMax32, 2147483647.5, kMin32}};
    for (const auto& c : cases) {
        EXPECT_EQ(sound_percent(c.avm2_factor), c.avm2) << c.avm2_factor;
        EXPECT_EQ(avm1_sound_level(c.avm1_percent), c.avm1) << c.avm1_percent;
    }
}

}  // namespace
}  // namespace pennon_rules::rules_test
