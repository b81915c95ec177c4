#pragma once
// Per-level kernels of reconstruction (internal to recon.cpp), one body
// (recon_body.inc) compiled once per SIMD level; strata/common/simd/level.hpp
// tells how levels are split. Each equals its plain form in recon.cpp bit for
// bit.
#include <cstddef>
#include <cstdint>

namespace vp6_duck {

#define VP6_RECON_KERNELS                                                                                             \
    void idct(std::int16_t* block);                                                                                   \
    /* The transform written to 8x8 pixels as put_block or add_block writes it. */                                    \
    void idct_put(const std::int16_t* block, std::uint8_t* dst, std::size_t stride);                                  \
    void idct_add(const std::int16_t* block, std::uint8_t* dst, std::size_t stride);                                  \
    void bilinear_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride, int fx, \
                      int fy);                                                                                        \
    void bicubic_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride,          \
                     const std::int16_t* tx, const std::int16_t* ty, int fx, int fy);                                 \
    /* vp31_loop_filter across a horizontal edge: 12 columns, `step` between rows, rows 16 bytes readable. */         \
    void loop_filter_rows(std::uint8_t* px, std::ptrdiff_t step, int strength);                                       \
    /* vp31_loop_filter across a vertical edge: 12 rows `stride` apart, two pixels either side readable. */           \
    void loop_filter_columns(std::uint8_t* px, std::ptrdiff_t stride, int strength);                                  \
    std::uint16_t sample_variance(const std::uint8_t* o, std::size_t stride);

namespace fallback {
VP6_RECON_KERNELS
}
namespace sse42 {
VP6_RECON_KERNELS
}
namespace avx2 {
VP6_RECON_KERNELS
}

#undef VP6_RECON_KERNELS

}  // namespace vp6_duck
