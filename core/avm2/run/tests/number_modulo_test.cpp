// Number remainders are fmod's to the bit, on the integer path and off it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/avm2/run/number_modulo.hpp"

namespace pennon_core::avm2::number_modulo_test {
namespace {

// Runs number_modulo and std::fmod over a table of operand pairs and compares the results. The
// pairs mix signs, signed zeros, fractions, infinities and NaN with magnitudes around 2^31 and
// 2^53, where an integer shortcut would reach its limits.
TEST(NumberModulo, IsFmodToTheBit) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double big = 9007199254740992.0;  // 2^53
    const double cases[][2] = {
        {7, 3},
        {-7, 3},
        {7, -3},
        {-7, -3},
        {6, 3},
        {-6, 3},
        {0, 5},
        {-0.0, 5},
        {5, 0},
        {-5, -0.0},
        {3.6e13, 2147483647},
        {-3.6e13, 2147483647},
        {big - 1, 3},
        {big, 3},
        {big + 2, 7},
        {-big, 10},
        {1e300, 7},
        {7.5, 2},
        {-7.5, 2},
        {7, 2.5},
        {0.1, 0.03},
        {inf, 3},
        {3, inf},
        {-3, inf},
        {nan, 3},
        {3, nan},
        {2147483648.0, -1},
        {-2147483648.0, -1},
    };
    for (const auto& c : cases) {
        const double got = number_modulo(c[0], c[1]), want = std::fmod(c[0], c[1]);
        // NaN has many bit patterns, so any NaN will do here.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << c[0] << " % " << c[1];
            continue;
        }
        // Bits are compared because == takes -0.0 and 0.0 as equal: -6 by 3 has to give -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << c[0] << " % " << c[1];
    }
}

}  // namespace
}  // namespace pennon_core::avm2::number_modulo_test
