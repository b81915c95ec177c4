#pragma once
// Per-level kernels of reconstruction (internal to recon.cpp), one body
// (recon_body.inc) compiled once per SIMD level; strata/common/simd/level.hpp
// tells how levels are split. The fallback level is the plain reference the
// others equal bit for bit.
#include <cstddef>
#include <cstdint>

namespace h263_decoder::decoder {

// Block kinds as the kernels take them (DctBlock::Kind's values).
enum : std::uint8_t { kKindZero, kKindDc, kKindHorizontal, kKindVertical, kKindFull };

#define H263_RECON_KERNELS                                                                                            \
    /* Adds the inverse DCT of a block of `kind` (coefficients row-major, `basis` [frequency][sample]) */             \
    /* to the 8x8 samples at `dst`. */                                                                                \
    void idct_add(const float* coeffs, std::uint8_t kind, const float* basis, std::uint8_t* dst, std::size_t stride); \
    /* Half-pixel prediction of `width` (8 or 16) x `height` samples from `src`, which has one more column */         \
    /* and row readable. */                                                                                           \
    void predict(const std::uint8_t* src, std::size_t stride, bool hx, bool hy, std::uint8_t* dst,                    \
                 std::size_t dst_stride, int width, int height);

namespace fallback {
H263_RECON_KERNELS
}
namespace sse42 {
H263_RECON_KERNELS
}
namespace avx2 {
H263_RECON_KERNELS
}

#undef H263_RECON_KERNELS

}  // namespace h263_decoder::decoder
