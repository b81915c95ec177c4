/*
 * Declares one list of kernels twice, in the namespaces sse42 and avx2, so that the dispatcher can
 * choose between two functions of the same name and signature. Kernels that return a count may
 * stop before the end of their input and leave the tail to the caller; the void ones have no way
 * to report a remainder. The compose modes live here too, because the glow filter and its kernel
 * must agree on their numbers.
 */
#pragma once
// The vector kernels of the CPU filters, one set per SIMD level (SSE4.2 and
// AVX2). Raw pointers and sizes only: the dispatch in blur_simd.cpp sizes every
// buffer. Each kernel computes exactly what its scalar form computes.
#include <cstddef>
#include <cstdint>

#define PENNON_BLUR_SIMD_DECLS                                                                                         \
    std::size_t rows1(float* band, std::size_t len, std::size_t row_length, float* padded, float* line,                \
                      std::int64_t radius, float edge, float scale);                                                   \
    std::size_t rows4(float* band, std::size_t len, std::size_t row_length, float* padded, float* line,                \
                      std::int64_t radius, float edge, float scale);                                                   \
    std::size_t rows4_bytes(std::uint8_t* px_rows, std::size_t stride, std::size_t rows, std::size_t px,               \
                            float* padded, float* line, std::int64_t radius, float edge, float scale, bool capped);    \
    void columns(const float* src, std::size_t stride, float* out, std::size_t out_rows, std::size_t width,            \
                 std::size_t rows, std::size_t first, const float* zero, float* sum, std::int64_t radius, float edge,  \
                 float scale);                                                                                         \
    void quads_in(const std::uint8_t* src, float* out, std::size_t n);                                                 \
    void quads_out(const float* in, std::size_t pixels, std::uint8_t* out);                                            \
    void bytes_out(const float* in, std::size_t n, std::uint8_t* out);                                                 \
    void planes_out(const float* r, const float* g, const float* b, const float* a, std::size_t n, std::uint8_t* out); \
    void lerp(const float* left, const float* right, const float* weight, float* out, std::size_t n);                  \
    void lerp_whole(const float* upper, const float* lower, float t, float* out, std::size_t n);                       \
    void grow_across(const float* padded, std::uint32_t factor, const float* fracs, float* out, std::size_t n);        \
    std::size_t color_matrix(const float* m, std::uint8_t* px, std::size_t n);                                         \
    void alpha_in(const std::uint8_t* px, std::size_t n, float* out);                                                  \
    void over_255(float* x, std::size_t n);                                                                            \
    void lerp_row(const float* a0, const float* a1, const float* b0, const float* b1, const float* t, float fy,        \
                  float* out, std::size_t n);                                                                          \
    std::size_t compose(const float* color, float k, int mode, std::uint8_t* px, const float* mask, std::size_t n);

namespace pennon_render_software::blur_simd::sse42 {
// The rows and columns kernels must keep the same types in both namespaces, since the dispatcher
// picks them with a conditional expression.
PENNON_BLUR_SIMD_DECLS
}
namespace pennon_render_software::blur_simd::avx2 {
// The second expansion is the last use of the macro, which is then undefined so that it does not
// leak into including files.
PENNON_BLUR_SIMD_DECLS
}
#undef PENNON_BLUR_SIMD_DECLS

namespace pennon_render_software::blur_simd {
// Compose modes of the glow kernel.
enum ComposeMode : int {
    // The outer modes must stay numbered below the inner ones: compose_px tells them apart with
    // mode <= OuterComposite. This mode replaces the source pixel with the glow alone.
    OuterPlain = 0,      // outer, not knockout, not composite
    // Glow scaled by one minus the source alpha, so nothing remains under opaque pixels.
    OuterKnockout = 1,   // outer, knockout
    // Glow laid beneath the source, which stays on top.
    OuterComposite = 2,  // outer, composite, not knockout
    // Glow scaled by the source alpha, without the source colour.
    InnerPlain = 3,      // inner, knockout or not composite
    // Glow laid over the source, whose alpha is kept.
    InnerComposite = 4,  // inner, composite, not knockout
};
}  // namespace pennon_render_software::blur_simd
