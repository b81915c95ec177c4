/*
 * Runs the pixel loops of the blur, glow and colour filters, choosing the AVX2 kernel, the SSE4.2
 * kernel or a scalar loop by the Level passed in. A box blur starts at box_params, whose result
 * feeds rows or rows_bytes for the horizontal pass and columns for the vertical one. rows,
 * rows_bytes, color_matrix and compose have no scalar loop: they return how much was done, 0 at
 * Level::None, and leave the remainder to the caller. Nothing is kept here between calls; scratch
 * memory that outlives a call belongs to the caller.
 */
#include "render/software/filters/blur_simd.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "render/software/filters/blur_simd_levels.hpp"

namespace pennon_render_software::blur_simd {

namespace {

// Saturates because casting a float outside the int64 range is undefined. The upper limit rounds
// to 2 to the power 63 as a float, so the >= test also stops that value, which no longer fits.
std::int64_t sat_i64(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0f) return INT64_MAX;
    if (v <= -9223372036854775808.0f) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

// Floats in one vector, the unit in which rows and rows_bytes size their scratch buffers.
std::size_t lanes_of(Level level) { return level == Level::Avx2 ? 8 : 4; }

// NaN fails the comparison and becomes 0, so applying this before minhi keeps NaN out of the byte
// conversions below.
inline float max0(float x) { return x > 0.0f ? x : 0.0f; }
inline float minhi(float x, float hi) { return x < hi ? x : hi; }

}  // namespace

// Splits the width into a centre tap, radius whole taps on each side and two weighted edge taps.
// For w = 4, half is 1.5, so radius is 1, edge_weight is 127/255 and scale is 1 / (254/255 + 3),
// about 0.2502.
BoxParams box_params(float w) {
    const float half = (w - 1.0f) * 0.5f;
    const float fl = std::floor(half);
    // A whole half gives its last tap to the edge, at full weight: w = 5 has half 2, so radius 1,
    // edge_weight 1 and scale 1/5. At w = 1 this yields radius -1, which rows and rows_bytes turn
    // away.
    const float r = (half - fl == 0.0f) ? half - 1.0f : fl;
    BoxParams p;
    p.radius = sat_i64(r);
    // The weight is rounded down to a step of 1/255 before scale is derived from it, so the taps
    // still add up to 1 after scaling.
    p.edge_weight = std::floor((half - static_cast<float>(p.radius)) * 255.0f) / 255.0f;
    p.scale = 1.0f / (p.edge_weight * 2.0f + (static_cast<float>(p.radius) * 2.0f + 1.0f));
    return p;
}

std::size_t rows(Level level, int lanes, std::span<float> band, std::size_t row_length, std::vector<float>& scratch,
                 const BoxParams& box) {
    if (level == Level::None || row_length == 0 || box.radius < 0) return 0;
    const std::size_t L = lanes_of(level);
    // Room for the whole taps plus the edge tap beyond them, so the window can hang over either
    // end of a row and read zeros there.
    const std::size_t pad = static_cast<std::size_t>(box.radius + 1);
    // With four lanes row_length counts floats, four to a pixel, so the blur moves along
    // row_length / 4 positions.
    const std::size_t elems = lanes == 1 ? row_length : row_length / 4;
    // Each position holds one vector of L floats taken from several rows at once. A row of 100
    // floats with one lane, radius 1 and AVX2 needs (100 + 2 * 2) * 8 = 832 floats, zeroed anew on
    // each call.
    scratch.assign((elems + 2 * pad) * L, 0.0f);
    std::vector<float> line(elems * L, 0.0f);
    auto f = lanes == 1 ? (level == Level::Avx2 ? avx2::rows1 : sse42::rows1)
                        : (level == Level::Avx2 ? avx2::rows4 : sse42::rows4);
    const std::size_t done =
        f(band.data(), band.size(), row_length, scratch.data(), line.data(), box.radius, box.edge_weight, box.scale);
    // The count comes from a kernel that works on raw pointers; a value above the band size means
    // memory past the band was touched, so going on is not an option.
    if (done > band.size()) pennon::panic("box rows: more floats blurred than the band holds");
    return done;
}

std::size_t rows_bytes(Level level, std::uint8_t* px_rows, std::size_t stride, std::size_t rows, std::size_t px,
                       std::vector<float>& padded, std::vector<float>& line, const BoxParams& box, bool capped) {
    if (level == Level::None || px == 0 || box.radius < 0) return 0;
    // Here px already counts pixels, so unlike in rows there is no division by four.
    const std::size_t L = lanes_of(level);
    const std::size_t pad = static_cast<std::size_t>(box.radius + 1);
    // Only the middle is ever written: the padding stays zero across calls.
    if (padded.size() != (px + 2 * pad) * L) padded.assign((px + 2 * pad) * L, 0.0f);
    // Unlike padded, line is only resized, so it can still hold values from an earlier call.
    line.resize(px * L);
    auto f = level == Level::Avx2 ? avx2::rows4_bytes : sse42::rows4_bytes;
    const std::size_t done =
        f(px_rows, stride, rows, px, padded.data(), line.data(), box.radius, box.edge_weight, box.scale, capped);
    if (done > rows) pennon::panic("box rows: more rows written than asked for");
    return done;
}

// Slides a window down the columns: sum holds, per column, the rows mm - r to mm + r of the
// current output row, so the cost of a row does not grow with the radius. Only out.size() / width
// whole rows are written.
void columns(Level level, std::span<const float> src, std::size_t stride, std::span<float> out, std::size_t width,
             std::size_t rows, std::size_t first, const BoxParams& box) {
    if (width == 0) return;
    std::vector<float> zero(width, 0.0f), sum(width, 0.0f);
    const std::size_t out_rows = out.size() / width;
    if (level == Level::None) {
        // Same arithmetic as the vector kernels, one column at a time.
        const std::int64_t r = box.radius, n = static_cast<std::int64_t>(rows), f = static_cast<std::int64_t>(first);
        // Rows above or below the source read as zeros, so the blur fades towards the top and
        // bottom edges.
        auto row_at = [&](std::int64_t k) -> const float* {
            return (k < 0 || k >= n) ? zero.data() : src.data() + static_cast<std::size_t>(k) * stride;
        };
        // Builds the window for the first output row, leaving out rows outside the source since
        // they would add zero. With r = 1 and first = 0 it adds rows 0 and 1.
        for (std::int64_t k = std::max<std::int64_t>(f - r, 0); k <= std::min(n - 1, f + r); ++k) {
            const float* row = row_at(k);
            for (std::size_t c = 0; c < width; ++c) sum[c] = sum[c] + row[c];
        }
        for (std::size_t m = 0; m < out_rows; ++m) {
            const std::int64_t mm = f + static_cast<std::int64_t>(m);
            // The rows a and b lie just outside the window and take the edge weight; c0 is the
            // topmost row inside it, which drops out next.
            const float *a = row_at(mm - r - 1), *b = row_at(mm + r + 1), *c0 = row_at(mm - r);
            float* o = out.data() + m * width;
            for (std::size_t c = 0; c < width; ++c) {
                // The small addend lifts results that float rounding left just under a whole
                // number before the fraction is cut: 99.9999 gives 100 and not 99.
                o[c] = filters::trunc_u32(((a[c] + b[c]) * box.edge_weight + sum[c]) * box.scale + 0.001f);
                // Must follow the output, which needs the old window. Row b was an edge tap for
                // this row and becomes a full tap for the next one.
                sum[c] = (sum[c] + b[c]) - c0[c];
            }
        }
        return;
    }
    auto fn = level == Level::Avx2 ? avx2::columns : sse42::columns;
    fn(src.data(), stride, out.data(), out_rows, width, rows, first, zero.data(), sum.data(), box.radius,
       box.edge_weight, box.scale);
}

void quads_in(Level level, const std::uint8_t* src, std::size_t src_len, float* out, std::size_t out_len) {
    // The shorter buffer sets the count, so neither is overrun; floats of out past it are left as
    // they were.
    const std::size_t n = std::min(src_len, out_len);
    if (level == Level::Avx2) return avx2::quads_in(src, out, n);
    if (level == Level::Sse42) return sse42::quads_in(src, out, n);
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<float>(src[k]);
}

namespace {
// Colour is capped at the truncated alpha so that the result stays valid premultiplied colour: r =
// 200.7 with a = 150.2 is stored as 150 and 150.
void pixel_out(float r, float g, float b, float a, std::uint8_t* o) {
    const float ab = filters::trunc_u32(minhi(max0(a), 255.0f));
    const float c[3] = {r, g, b};
    for (int k = 0; k < 3; ++k)
        o[k] = static_cast<std::uint8_t>(minhi(filters::trunc_u32(minhi(max0(c[k]), 255.0f)), ab));
    o[3] = static_cast<std::uint8_t>(ab);
}
}  // namespace

void quads_out(Level level, const float* in, std::size_t len, std::uint8_t* out) {
    // A trailing group of fewer than four floats is dropped.
    const std::size_t pixels = len / 4;
    if (level == Level::Avx2) return avx2::quads_out(in, pixels, out);
    if (level == Level::Sse42) return sse42::quads_out(in, pixels, out);
    for (std::size_t p = 0; p < pixels; ++p)
        pixel_out(in[p * 4], in[p * 4 + 1], in[p * 4 + 2], in[p * 4 + 3], out + p * 4);
}

void bytes_out(Level level, const float* in, std::size_t len, std::uint8_t* out) {
    if (level == Level::Avx2) return avx2::bytes_out(in, len, out);
    if (level == Level::Sse42) return sse42::bytes_out(in, len, out);
    for (std::size_t k = 0; k < len; ++k)
        out[k] = static_cast<std::uint8_t>(filters::trunc_u32(minhi(max0(in[k]), 255.0f)));
}

// Interleaves four separate channel planes into pixels, with the same alpha cap as quads_out.
void planes_out(Level level, const float* r, const float* g, const float* b, const float* a, std::size_t n,
                std::uint8_t* out) {
    if (level == Level::Avx2) return avx2::planes_out(r, g, b, a, n, out);
    if (level == Level::Sse42) return sse42::planes_out(r, g, b, a, n, out);
    for (std::size_t i = 0; i < n; ++i) pixel_out(r[i], g[i], b[i], a[i], out + i * 4);
}

void lerp(Level level, const float* left, const float* right, const float* weight, float* out, std::size_t n) {
    if (level == Level::Avx2) return avx2::lerp(left, right, weight, out, n);
    if (level == Level::Sse42) return sse42::lerp(left, right, weight, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = left[i] + (right[i] - left[i]) * weight[i];
}

// Blends with one weight for the whole run and rounds to the nearest whole number: upper 10, lower
// 13 and t = 0.5 give 11.5, stored as 12.
void lerp_whole(Level level, const float* upper, const float* lower, float t, float* out, std::size_t n) {
    if (level == Level::Avx2) return avx2::lerp_whole(upper, lower, t, out, n);
    if (level == Level::Sse42) return sse42::lerp_whole(upper, lower, t, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = filters::trunc_u32(((lower[i] - upper[i]) * t + upper[i]) + 0.5f);
}

void grow_across(Level level, const float* padded, std::uint32_t factor, const float* fracs, float* out,
                 std::size_t n) {
    if (level == Level::Avx2) return avx2::grow_across(padded, factor, fracs, out, n);
    if (level == Level::Sse42) return sse42::grow_across(padded, factor, fracs, out, n);
    // Factor 1 needs its own branch because it starts one value further in: output k blends
    // padded[k + 1] and padded[k + 2], where the loop below would pair padded[k] and padded[k +
    // 1].
    if (factor == 1) {
        for (std::size_t k = 0; k < n; ++k) out[k] = padded[k + 1] + (padded[k + 2] - padded[k + 1]) * fracs[k];
        return;
    }
    std::size_t k = 0;
    const std::size_t b = factor;
    for (std::size_t j = 0; k < n; ++j) {
        // The first pair serves only half a factor of outputs, the later ones a full factor. With
        // factor 4, outputs 0 and 1 blend padded[0] and padded[1], outputs 2 to 5 blend padded[1]
        // and padded[2], and n cuts the last run short.
        const std::size_t end = std::min<std::size_t>(n, b * (j + 1) - b / 2);
        for (; k < end; ++k) out[k] = padded[j] + (padded[j + 1] - padded[j]) * fracs[k];
    }
}

std::size_t color_matrix(Level level, const float* matrix, std::uint8_t* px, std::size_t n) {
    if (level == Level::Avx2) return avx2::color_matrix(matrix, px, n);
    if (level == Level::Sse42) return sse42::color_matrix(matrix, px, n);
    // Zero tells color_matrix_line that no pixel has been done, so it runs its scalar form over
    // the whole run.
    return 0;
}

void alpha_in(Level level, const std::uint8_t* px, std::size_t n, float* out) {
    if (level == Level::Avx2) return avx2::alpha_in(px, n, out);
    if (level == Level::Sse42) return sse42::alpha_in(px, n, out);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(px[i * 4 + 3]);
}

void over_255(Level level, float* x, std::size_t n) {
    if (level == Level::Avx2) return avx2::over_255(x, n);
    if (level == Level::Sse42) return sse42::over_255(x, n);
    for (std::size_t i = 0; i < n; ++i) x[i] = x[i] / 255.0f;
}

// Bilinear mix of four rows of corner values: t varies by column, while fy is the same for the
// whole row.
void lerp_row(Level level, const float* a0, const float* a1, const float* b0, const float* b1, const float* t, float fy,
              float* out, std::size_t n) {
    if (level == Level::Avx2) return avx2::lerp_row(a0, a1, b0, b1, t, fy, out, n);
    if (level == Level::Sse42) return sse42::lerp_row(a0, a1, b0, b1, t, fy, out, n);
    for (std::size_t i = 0; i < n; ++i) {
        const float top = a0[i] + (a1[i] - a0[i]) * t[i];
        const float bottom = b0[i] + (b1[i] - b0[i]) * t[i];
        out[i] = top + (bottom - top) * fy;
    }
}

// The return value counts pixels from the start of px; glow.cpp finishes the others with
// compose_px, which has to keep the same arithmetic or a seam would show.
std::size_t compose(Level level, const float* color, float k, int mode, std::uint8_t* px, const float* mask,
                    std::size_t n) {
    if (level == Level::Avx2) return avx2::compose(color, k, mode, px, mask, n);
    if (level == Level::Sse42) return sse42::compose(color, k, mode, px, mask, n);
    return 0;
}

}  // namespace pennon_render_software::blur_simd
