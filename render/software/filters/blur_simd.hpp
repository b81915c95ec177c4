#pragma once
// The kernels of the CPU filters at the detected SIMD level. Level None runs
// the scalar forms; SSE4.2 and AVX2 the vector kernels, with identical results.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/software/filters/support.hpp"

namespace pennon_render_software::blur_simd {

// The box shape of a box width w > 1 (all in f32).
struct BoxParams {
    std::int64_t radius = 0;  // whole taps on each side of the centre
    float edge_weight = 0;    // the two taps just outside, a multiple of 1/255
    float scale = 0;          // 1 / (2 * edge_weight + 2 * radius + 1)
};
BoxParams box_params(float w);

// Blurs whole groups of rows of the band in place (one lane: 4 or 8 rows at a
// time; four lanes: 1 or 2 rows at a time) and returns the floats it did. Level
// None does nothing and returns 0.
std::size_t rows(Level level, int lanes, std::span<float> band, std::size_t row_length, std::vector<float>& scratch,
                 const BoxParams& box);

// `rows` rows of bytes (four a pixel, `stride` bytes apart) blurred across by
// whole groups and written back over the same bytes as bytes_out writes (or,
// capped, as quads_out writes) what rows with four lanes gives. Answers the rows
// done (0 at None); `padded` and `line` are kept between calls of the same px.
std::size_t rows_bytes(Level level, std::uint8_t* px_rows, std::size_t stride, std::size_t rows, std::size_t px,
                       std::vector<float>& padded, std::vector<float>& line, const BoxParams& box, bool capped);

// Output rows first .. first + out.size() / width - 1 of the vertical pass, read
// from `rows` source rows at `stride` floats apart.
void columns(Level level, std::span<const float> src, std::size_t stride, std::span<float> out, std::size_t width,
             std::size_t rows, std::size_t first, const BoxParams& box);

void quads_in(Level level, const std::uint8_t* src, std::size_t src_len, float* out, std::size_t out_len);
void quads_out(Level level, const float* in, std::size_t len, std::uint8_t* out);
// Floats holding whole numbers to bytes as they are, clamped to 0..255 (no alpha cap).
void bytes_out(Level level, const float* in, std::size_t len, std::uint8_t* out);
void planes_out(Level level, const float* r, const float* g, const float* b, const float* a, std::size_t n,
                std::uint8_t* out);
void lerp(Level level, const float* left, const float* right, const float* weight, float* out, std::size_t n);
void lerp_whole(Level level, const float* upper, const float* lower, float t, float* out, std::size_t n);
// Enlarges a padded row (rw + 2 values) by the power-of-two factor into n values.
void grow_across(Level level, const float* padded, std::uint32_t factor, const float* fracs, float* out, std::size_t n);
// Pixels done from the start of the run (whole groups of 4 or 8; 0 at None).
std::size_t color_matrix(Level level, const float* matrix, std::uint8_t* px, std::size_t n);
void alpha_in(Level level, const std::uint8_t* px, std::size_t n, float* out);
void over_255(Level level, float* x, std::size_t n);
void lerp_row(Level level, const float* a0, const float* a1, const float* b0, const float* b1, const float* t, float fy,
              float* out, std::size_t n);
// Glow compose over whole groups (0 at None); color is (r, g, b, a) / 255.
std::size_t compose(Level level, const float* color, float k, int mode, std::uint8_t* px, const float* mask,
                    std::size_t n);

}  // namespace pennon_render_software::blur_simd
