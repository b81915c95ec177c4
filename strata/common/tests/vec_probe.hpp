#pragma once
// Runs every operation of the portable vector types at one level over fixed
// inputs (see vec_probe_body.inc); the test compares the levels.
#include <cstdint>

#include "strata/common/simd/level.hpp"

namespace strata_common::test {

inline constexpr int PROBE_LANES = 16;

struct ProbeIn {
    float a[16], b[16], c[16];
    std::int32_t i[16], j[16];
    std::uint16_t u[16], w[16];
    std::uint8_t p[32], q[32];
};

struct ProbeOut {
    // float results, each for the 16 lanes, computed with F32x4, F32x8 and F32x16
    float f[3][12][16];
    std::int32_t m[2][8][16];  // masks and int results (F32x4 and F32x8 widths)
    std::int32_t ints[2][10][16];
    std::uint16_t u16[2][7][16];
    std::uint8_t u8[7][32];
};

void run_probe(simd::Level level, const ProbeIn& in, ProbeOut& out);

}  // namespace strata_common::test
