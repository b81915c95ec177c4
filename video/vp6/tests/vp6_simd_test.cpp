// Every SIMD level's transform and sub-pixel filters equal their plain forms
// bit for bit, on random blocks from small values to the whole 16-bit range
// (where the 32-bit wrapping products and the 16-bit cut of the row pass
// matter) and on random pictures at every fraction and tap set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "strata/common/simd/level.hpp"
#include "video/vp6/recon.hpp"
#include "video/vp6/recon_level.hpp"
#include "video/vp6/tables.hpp"

namespace vp6_simd_test {

namespace {

using Level = strata_common::simd::Level;
namespace vd = vp6_duck;

struct Kernels {
    decltype(&vd::fallback::idct) idct;
    decltype(&vd::fallback::bilinear_8x8) bilinear;
    decltype(&vd::fallback::bicubic_8x8) bicubic;
};

Kernels of(Level l) {
    switch (l) {
        case Level::Avx2: return {vd::avx2::idct, vd::avx2::bilinear_8x8, vd::avx2::bicubic_8x8};
        case Level::Sse42: return {vd::sse42::idct, vd::sse42::bilinear_8x8, vd::sse42::bicubic_8x8};
        case Level::Fallback: break;
    }
    return {vd::fallback::idct, vd::fallback::bilinear_8x8, vd::fallback::bicubic_8x8};
}

TEST(Vp6Simd, TransformEqualsThePlainFormAtEveryLevel) {
    std::mt19937 rng(6);
    // Magnitude limits: dequantised values of ordinary blocks, then values
    // whose sums leave 16 bits, then anything.
    const int limits[] = {64, 2048, 32767};
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        const Kernels k = of(level);
        for (int limit : limits) {
            std::uniform_int_distribution<int> value(-limit, limit);
            for (int n = 0; n < 3000; ++n) {
                alignas(16) std::int16_t block[64] = {}, want[64];
                // Sparse blocks (one row, one column, a corner) as often as full ones.
                const int shape = n % 4;
                for (int i = 0; i < 64; ++i) {
                    const bool keep = shape == 0 || (shape == 1 && i < 8) || (shape == 2 && i % 8 == 0) ||
                                      (shape == 3 && i % 8 < 3 && i < 24);
                    if (keep) block[i] = static_cast<std::int16_t>(value(rng));
                }
                std::memcpy(want, block, sizeof block);
                vd::plain::vp_idct(want);
                k.idct(block);
                ASSERT_TRUE(std::equal(block, block + 64, want)) << "block " << n << " limit " << limit;
            }
        }
    }
}

TEST(Vp6Simd, FiltersEqualThePlainFormsAtEveryLevel) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> byte(0, 255);
    alignas(16) std::uint8_t src[16 * 12];
    for (Level level : strata_common::simd::supported_levels()) {
        SCOPED_TRACE(std::string(strata_common::simd::name(level)));
        const Kernels k = of(level);
        for (int round = 0; round < 20; ++round) {
            // Flat areas, edges of 0 and 255 (where the taps clamp) and noise.
            for (auto& b : src) b = static_cast<std::uint8_t>(round % 3 == 0 ? (byte(rng) & 1) * 255 : byte(rng));
            const std::uint8_t* block = src + 34;
            for (int fx = 0; fx < 8; ++fx) {
                for (int fy = 0; fy < 8; ++fy) {
                    std::uint8_t got[8 * 24] = {}, want[8 * 24] = {};
                    vd::plain::bilinear_8x8(block, want, 24, fx, fy);
                    k.bilinear(block, got, 24, fx, fy);
                    ASSERT_TRUE(std::equal(got, got + sizeof got, want)) << "bilinear " << fx << "," << fy;
                    for (int set = 0; set < 17; ++set) {
                        const auto* taps = vd::tables::kBicubic[set];
                        std::memset(got, 0, sizeof got);
                        std::memset(want, 0, sizeof want);
                        vd::plain::bicubic_8x8(block, want, 24, taps, fx, fy);
                        k.bicubic(block, got, 24, taps[fx], taps[fy], fx, fy);
                        ASSERT_TRUE(std::equal(got, got + sizeof got, want))
                            << "bicubic set " << set << " " << fx << "," << fy;
                    }
                }
            }
        }
    }
}

}  // namespace

}  // namespace vp6_simd_test
