// The SIMD layer: detection against the kernel's CPU flags, and every vector
// operation at every level against plain scalar arithmetic.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "strata/common/simd/level.hpp"
#include "vec_probe.hpp"

namespace strata_common::simd_test {
namespace {

using simd::Level;

// Reads the first line starting with "flags" and splits what follows the colon into words. An
// unreadable file or a missing line gives an empty set, which the caller must treat as a failure
// rather than as a CPU without features.
std::set<std::string> cpu_flags() {
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("flags", 0) == 0) {
            std::istringstream in(line.substr(line.find(':') + 1));
            std::set<std::string> s;
            for (std::string w; in >> w;) s.insert(w);
            return s;
        }
    }
    return {};
}

TEST(SimdLevel, DetectionMatchesCpuFlags) {
    const auto flags = cpu_flags();
    ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
    auto has = [&](const char* f) { return flags.count(f) != 0; };
    // Some kernels do not list "abm" (LZCNT) even when CPUID reports it.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 0x80000001 reports LZCNT in bit 5 of ECX, the third output register.
    const bool lzcnt = has("abm") || (__get_cpuid(0x80000001u, &a, &b, &c, &d) && ((c >> 5) & 1u));
    const bool sse42 = has("sse4_2") && has("popcnt");
    const bool avx2 =
        sse42 && has("avx2") && has("fma") && has("bmi1") && has("bmi2") && has("f16c") && lzcnt && has("movbe");
    // The levels nest: AVX2 is expected only when the SSE4.2 conditions hold too, so a CPU lacking
    // just one of the extra flags, such as movbe, is expected to drop to Sse42.
    const Level expected = avx2 ? Level::Avx2 : (sse42 ? Level::Sse42 : Level::Fallback);
    EXPECT_EQ(simd::detect(), expected);
    const auto levels = simd::supported_levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), Level::Fallback);
    EXPECT_EQ(levels.back(), expected);
    // The strict comparison rules out duplicates as well as wrong order; other tests rely on
    // Fallback coming first.
    for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i - 1], levels[i]);
    EXPECT_TRUE(simd::supported(Level::Fallback));
    EXPECT_EQ(simd::supported(Level::Avx2), avx2);
    EXPECT_EQ(simd::name(Level::Sse42), "sse4.2");
}

// Compares bits, so -0.0 and 0.0 count as different and a lost sign is caught. NaNs match whatever
// their payload, since operations may produce different ones.
bool same_float(float x, float y) {
    if (std::isnan(x) && std::isnan(y)) return true;
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}

// Models the x86 truncating conversion, which yields INT32_MIN for NaN and out-of-range values,
// where a plain C++ cast would be undefined. The lower bound is the next float below -2^31 and is
// excluded, so -2^31 itself still converts. NaN fails both comparisons, which is why the condition
// is written negated. So 3e9 gives INT32_MIN and -7.25 gives -7.
std::int32_t x86_trunc(float x) {
    if (!(x > -2147483904.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

// Builds the shared input from a fixed seed, mixing random lanes with chosen edge cases. Adding or
// reordering draws changes every value drawn after them.
test::ProbeIn make_input() {
    test::ProbeIn in{};
    const float special[16] = {NAN,   INFINITY, -INFINITY, -0.0f,  0.0f,   0.5f,   -0.5f, 1.5f,
                               -2.5f, 3e9f,     -3e9f,     1e-40f, 255.5f, -7.25f, 1e30f, 2.0f};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-100, 100);
    for (int k = 0; k < 16; ++k) {
        in.a[k] = special[k];
        // Every third lane pairs two special values: lane 0 gets NaN against NaN, and lane 12 gets
        // 255.5 on both sides, which exercises the equality masks.
        in.b[k] = k % 3 == 0 ? special[(k * 5) % 16] : d(rng);
        in.c[k] = d(rng);
        in.i[k] = static_cast<std::int32_t>(rng());
        // Every fourth lane repeats i, so integer comparisons, min and max also meet ties.
        in.j[k] = k % 4 == 0 ? in.i[k] : static_cast<std::int32_t>(rng());
        in.u[k] = static_cast<std::uint16_t>(rng());
        // Odd lanes stay within a byte while even lanes use the full 16 bits, covering both small
        // factors and wrapping products.
        in.w[k] = static_cast<std::uint16_t>(k % 2 ? rng() % 256 : rng());
    }
    for (int k = 0; k < 32; ++k) {
        in.p[k] = static_cast<std::uint8_t>(rng());
        in.q[k] = static_cast<std::uint8_t>(k % 5 ? rng() : 255);
    }
    return in;
}

TEST(SimdVec, EveryOperationAtEveryLevelMatchesScalar) {
    const test::ProbeIn in = make_input();
    // Only supported levels may run, because executing instructions the CPU lacks would fault.
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(std::string(simd::name(level)));
        test::ProbeOut out{};
        test::run_probe(level, in, out);
        for (int w = 0; w < 3; ++w) {
            for (int k = 0; k < 16; ++k) {
                const float a = in.a[k], b = in.b[k], c = in.c[k];
                std::uint32_t abs_bits = std::bit_cast<std::uint32_t>(a) & 0x7fffffffu;
                // The order here must match the op index of out.f. Min and max are spelled as
                // comparisons because the choice matters: with a NaN on either side the comparison
                // is false and b is returned. The last entry differs by level, since a fused
                // multiply-add rounds once and a separate multiply and add round twice.
                const float expect[12] = {a + b,
                                          a - b,
                                          a * b,
                                          a / b,
                                          a < b ? a : b,
                                          a > b ? a : b,
                                          std::floor(a),
                                          std::ceil(a),
                                          std::sqrt(a),
                                          std::bit_cast<float>(abs_bits),
                                          -a,
                                          level == Level::Avx2 ? std::fma(a, b, c) : a * b + c};
                for (int op = 0; op < 12; ++op)
                    EXPECT_TRUE(same_float(out.f[w][op][k], expect[op]))
                        << "width " << w << " op " << op << " lane " << k << ": " << a << ", " << b << ", " << c
                        << " -> " << out.f[w][op][k] << " expected " << expect[op];
            }
        }
        for (int w = 0; w < 2; ++w) {
            for (int k = 0; k < 16; ++k) {
                const float a = in.a[k], b = in.b[k];
                // A true lane has all bits set, which reads as -1. Entry 5 is the unordered test,
                // true if either side is NaN. The last entry compares the selected float by its
                // bits, so even a NaN must come through unchanged.
                const std::int32_t m[8] = {a < b ? -1 : 0,  a <= b ? -1 : 0,
                                           a == b ? -1 : 0, a > b ? -1 : 0,
                                           a >= b ? -1 : 0, (std::isnan(a) || std::isnan(b)) ? -1 : 0,
                                           x86_trunc(a),    std::bit_cast<std::int32_t>(a < b ? a : b)};
                for (int op = 0; op < 8; ++op)
                    EXPECT_EQ(out.m[w][op][k], m[op]) << "width " << w << " mask op " << op << " lane " << k;
                // Unsigned copies make sums, differences and products wrap modulo 2^32; signed
                // overflow would be undefined.
                const std::uint32_t i = static_cast<std::uint32_t>(in.i[k]);
                const std::uint32_t j = static_cast<std::uint32_t>(in.j[k]);
                const std::int32_t si = in.i[k], sj = in.j[k];
                // Entry 3 combines and, or and xor in one value that equals i ^ j. Entry 6 covers
                // three shifts: left, logical right on the unsigned j, and arithmetic right on the
                // signed sj, which keeps the sign.
                const std::int32_t ints[10] = {
                    static_cast<std::int32_t>(i + j),
                    static_cast<std::int32_t>(i - j),
                    static_cast<std::int32_t>(i * j),
                    static_cast<std::int32_t>((i & j) ^ (i | j)),
                    std::min(si, sj),
                    std::max(si, sj),
                    static_cast<std::int32_t>((i << 3) + (j >> 7) + static_cast<std::uint32_t>(sj >> 5)),
                    si > sj ? si : sj,
                    std::bit_cast<std::int32_t>(static_cast<float>(si)),
                    si <= sj ? -1 : 0};
                for (int op = 0; op < 10; ++op)
                    EXPECT_EQ(out.ints[w][op][k], ints[op]) << "width " << w << " int op " << op << " lane " << k;
                // Widened to 32 bits because two 16-bit values would promote to int, where a
                // product such as 65535 * 65535 overflows.
                const std::uint32_t u = in.u[k], v = in.w[k];
                // In entry 5 the sum is cut to 16 bits before the shift. For 255 and 255, 65025 +
                // 255 = 65280 and the shift gives 255; for 300 and 255, 76755 wraps to 11219 and
                // gives 43.
                const std::uint16_t u16[7] = {
                    static_cast<std::uint16_t>(u + v),
                    static_cast<std::uint16_t>(u - v),
                    static_cast<std::uint16_t>(u * v),
                    static_cast<std::uint16_t>(std::min(u, v)),
                    static_cast<std::uint16_t>(std::max(u, v)),
                    static_cast<std::uint16_t>((static_cast<std::uint16_t>(u * v + 255) >> 8) | (u & v)),
                    static_cast<std::uint16_t>(u << 4)};
                for (int op = 0; op < 7; ++op)
                    EXPECT_EQ(out.u16[w][op][k], u16[op]) << "width " << w << " u16 op " << op << " lane " << k;
            }
        }
        for (int k = 0; k < 32; ++k) {
            const std::uint8_t p = in.p[k], q = in.q[k];
            // The 16-bit product is reinterpreted as signed before saturating, so large products
            // fall to zero: 255 * 255 = 65025 reads as -511 and gives 0, while 16 * 20 = 320 gives
            // 255 and 10 * 20 stays 200.
            const auto prod = static_cast<std::int16_t>(static_cast<std::uint16_t>(p * q));
            const std::uint8_t sat = static_cast<std::uint8_t>(prod < 0 ? 0 : (prod > 255 ? 255 : prod));
            const std::uint8_t u8[6] = {std::min(p, q), std::max(p, q), static_cast<std::uint8_t>((p & q) | 1), sat,
                                        std::min(p, q), std::max(p, q)};
            for (int op = 0; op < 6; ++op) EXPECT_EQ(out.u8[op][k], u8[op]) << "u8 op " << op << " lane " << k;
        }
        for (int k = 0; k < 16; ++k) {
            // Sixteen 32-bit lanes narrow to bytes in four groups of four. The first two groups
            // use the full signed range, the third spans 0 to 511 so it can fall on either side of
            // the upper limit, and the fourth already fits a byte and must pass unchanged. The
            // order also checks that narrowing does not shuffle the groups.
            const std::int32_t src[16] = {in.i[0],       in.i[1],       in.i[2],       in.i[3],
                                          in.j[0],       in.j[1],       in.j[2],       in.j[3],
                                          in.i[4] & 511, in.i[5] & 511, in.i[6] & 511, in.i[7] & 511,
                                          in.j[4] & 255, in.j[5] & 255, in.j[6] & 255, in.j[7] & 255};
            const std::int32_t v = src[k];
            EXPECT_EQ(out.u8[6][k], v < 0 ? 0 : (v > 255 ? 255 : v)) << "pack lane " << k;
        }
    }
}

}  // namespace
}  // namespace strata_common::simd_test
