#pragma once
// Pixels from decoded data: the 8x8 inverse transform, writing or adding a block
// to a plane, the deblocking of one edge and the sub-pixel filters of motion
// compensation.
#include <cstddef>
#include <cstdint>

namespace vp6_duck {

// In place; 64 coefficients in raster order. The transform and the
// sub-pixel filters run at the processor's SIMD level.
void vp_idct(std::int16_t block[64]);
// The value every pixel of a DC-only block gets.
std::int16_t idct_dc_value(std::int16_t dc);

// The transform written straight into the picture: put_block or add_block
// of vp_idct's result, in one pass at the processor's SIMD level.
void idct_put(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);
void idct_add(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);

// `dst` is the block's top-left pixel.
void put_block(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);
void add_block(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);
void put_block_dc(std::int16_t v, std::uint8_t* dst, std::size_t stride);
void add_block_dc(std::int16_t v, std::uint8_t* dst, std::size_t stride);

// One edge of 12 positions, `step` across the edge, `stride` along it.
void vp31_loop_filter(std::uint8_t* px, std::ptrdiff_t step, std::ptrdiff_t stride, int strength);
// The same across a horizontal edge (12 columns, `step` between rows), at
// this processor's SIMD level; the rows must be 16 bytes readable.
void vp31_loop_filter_rows(std::uint8_t* px, std::ptrdiff_t step, int strength);
// And across a vertical edge (12 rows `stride` apart), at this processor's SIMD level.
void vp31_loop_filter_columns(std::uint8_t* px, std::ptrdiff_t stride, int strength);

// 8x8 outputs from the block whose own top-left pixel is at `src`, rows
// `src_stride` apart, readable with two pixels of margin on each side.
void copy_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride);
void bilinear_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride, int fx,
                  int fy);
void bicubic_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride,
                 const std::int16_t (*taps)[4], int fx, int fy);

// The measure of a reference block's detail by which the automatic filter
// choice takes bicubic: the variance (times 16, over 256) of 16 samples,
// every other pixel of every other row from `o`, whose 7 rows of 8 pixels
// must be readable; at this processor's SIMD level.
std::uint16_t sample_variance(const std::uint8_t* o, std::size_t stride);

// The plain forms of the kernels above that have SIMD forms: the reference
// every level equals.
namespace plain {
void vp_idct(std::int16_t block[64]);
void idct_put(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);
void idct_add(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride);
void bilinear_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride, int fx,
                  int fy);
void bicubic_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride,
                 const std::int16_t (*taps)[4], int fx, int fy);
std::uint16_t sample_variance(const std::uint8_t* o, std::size_t stride);
}  // namespace plain

}  // namespace vp6_duck
