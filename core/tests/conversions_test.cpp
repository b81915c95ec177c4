#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/avm_rng.hpp"
#include "core/scripting/ecma_conversions.hpp"

namespace pennon_core::conversions_test {
namespace {

namespace ec = ecma_conversions;

TEST(EcmaConversions, ToUint32AndToInt32Edges) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        std::uint32_t u32;
        std::int32_t i32;
    };
    const Case cases[] = {
        {4294967296.5, 0, 0},
        {-1.0, 4294967295u, -1},
        {18446744073709551616.0 + 5.0, 0, 0},  // 2^64 + 5: the 5 is lost
        {-0.0, 0, 0},
        {std::nan(""), 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {2147483648.0, 2147483648u, -2147483647 - 1},
        {-2147483649.0, 2147483647u, 2147483647},
        {1.9, 1, 1},
        {-1.9, 4294967295u, -1},
        {9223372036854775808.0 + 4096.0 * 3, 12288, 12288},  // above 2^63: the full path
        {-4294967297.0, 4294967295u, -1},
        {1e20, 1661992960u, 1661992960},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ec::f64_to_wrapping_u32(c.x), c.u32) << c.x;
        EXPECT_EQ(ec::f64_to_wrapping_i32(c.x), c.i32) << c.x;
        if (std::isfinite(c.x) && std::fabs(c.x) < 9223372036854775808.0) {
            EXPECT_EQ(ec::f64_to_wrapping_u32_full(c.x), c.u32) << "both paths agree: " << c.x;
        }
    }
}

std::chrono::system_clock::time_point at_us(std::int64_t us) {
    return std::chrono::system_clock::time_point(std::chrono::microseconds(us));
}

TEST(AvmRng, FirstValuesFromAFixedClock) {
    // First values for a seed of 1,700,000,000,000,000 us since 1970, as an
    // independent model of the generator gives them.
    AvmRng rng;
    const std::int32_t expected[] = {1882862654, 181483519, 1075564163, 1151951129, 353567543};
    for (std::int32_t v : expected) EXPECT_EQ(rng.generate_random_number(at_us(1'700'000'000'000'000)), v);
}

TEST(AvmRng, RangeAndReseeding) {
    AvmRng a, b;
    for (int i = 0; i < 10000; ++i) {
        std::int32_t v = a.generate_random_number(at_us(123456789));
        EXPECT_GE(v, 0);
        EXPECT_EQ(v, b.generate_random_number(at_us(123456789)));  // same microsecond, same sequence
        EXPECT_LT(v / 2147483648.0, 1.0);
    }
    // A clock at a whole multiple of 2^32 us seeds with 0: seeded again next call.
    AvmRng c;
    c.generate_random_number(at_us(std::int64_t{1} << 40));
    EXPECT_EQ(c.state(), 0u);
    c.generate_random_number(at_us(3));
    EXPECT_EQ(c.state(), (3u >> 1) ^ 0x48000000u);
}

}  // namespace
}  // namespace pennon_core::conversions_test
