#include "video/h263/recon.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace h263_decoder::decoder {

namespace {

constexpr std::uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

constexpr float kInvSqrt2 = 0.70710677f;

float dc_value(std::uint8_t code) { return code == 255 ? 1024.0f : 8.0f * code; }

// kBasis[k][n] = C(k) cos((2n + 1) k pi / 16), each pair evaluated in single
// precision, C(0) = 1/sqrt(2): row k is what frequency k adds to samples 0..7.
struct Basis {
    alignas(32) float v[8][8];
    Basis() {
        for (int k = 0; k < 8; ++k)
            for (int n = 0; n < 8; ++n) {
                float c = std::cos(static_cast<float>((2 * n + 1) * k) * 3.14159265358979f / 16.0f);
                v[k][n] = k == 0 ? kInvSqrt2 * c : c;
            }
    }
};
const Basis& basis() {
    static const Basis b;
    return b;
}

// One-dimensional transform of the 8 frequencies at in[0], in[stride], ...
inline void idct_1d(const float* in, std::size_t stride, float* out) {
    const auto& b = basis().v;
    for (int n = 0; n < 8; ++n) out[n] = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float f = in[k * stride];
        if (f == 0.0f) continue;
        for (int n = 0; n < 8; ++n) out[n] += f * b[k][n];
    }
}

// The full 8x8 transform: rows over u, then columns over v; rows without a
// nonzero frequency are left out of both passes.
inline void idct_2d(const float* coeffs, std::uint8_t row_mask, float* out) {
    const auto& b = basis().v;
    alignas(32) float rows[8][8];
    for (int v = 0; v < 8; ++v) {
        if (!(row_mask & (1u << v))) continue;
        float r[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int u = 0; u < 8; ++u) {
            const float f = coeffs[v * 8 + u];
            for (int x = 0; x < 8; ++x) r[x] += f * b[u][x];
        }
        for (int x = 0; x < 8; ++x) rows[v][x] = r[x];
    }
    for (int y = 0; y < 8; ++y) {
        float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int v = 0; v < 8; ++v) {
            if (!(row_mask & (1u << v))) continue;
            const float c = b[v][y];
            for (int x = 0; x < 8; ++x) acc[x] += rows[v][x] * c;
        }
        for (int x = 0; x < 8; ++x) out[y * 8 + x] = acc[x] * 0.25f;
    }
}

// Rounds half away from zero, clamps to [-256, 255], adds to the prediction
// and clamps to a sample; branch-free so that rows vectorise.
inline std::uint8_t add_sample(std::uint8_t px, float v) {
    float r = v + std::copysign(0.5f, v);
    r = std::min(std::max(r, -256.0f), 255.0f);
    int i = static_cast<int>(r);
    int sum = int{px} + i;
    return static_cast<std::uint8_t>(std::min(std::max(sum, 0), 255));
}

#if defined(__SSE2__)
// The same arithmetic as idct_2d, four lanes at a time: each lane's results are
// those of the plain form bit for bit.
inline void idct_2d_sse2(const float* coeffs, std::uint8_t row_mask, float* out) {
    const auto& b = basis().v;
    alignas(16) float rows[8][8];
    for (int v = 0; v < 8; ++v) {
        if (!(row_mask & (1u << v))) continue;
        __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
        for (int u = 0; u < 8; ++u) {
            const __m128 f = _mm_set1_ps(coeffs[v * 8 + u]);
            lo = _mm_add_ps(lo, _mm_mul_ps(f, _mm_load_ps(b[u])));
            hi = _mm_add_ps(hi, _mm_mul_ps(f, _mm_load_ps(b[u] + 4)));
        }
        _mm_store_ps(rows[v], lo);
        _mm_store_ps(rows[v] + 4, hi);
    }
    const __m128 quarter = _mm_set1_ps(0.25f);
    for (int y = 0; y < 8; ++y) {
        __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
        for (int v = 0; v < 8; ++v) {
            if (!(row_mask & (1u << v))) continue;
            const __m128 c = _mm_set1_ps(b[v][y]);
            lo = _mm_add_ps(lo, _mm_mul_ps(_mm_load_ps(rows[v]), c));
            hi = _mm_add_ps(hi, _mm_mul_ps(_mm_load_ps(rows[v] + 4), c));
        }
        _mm_storeu_ps(out + y * 8, _mm_mul_ps(lo, quarter));
        _mm_storeu_ps(out + y * 8 + 4, _mm_mul_ps(hi, quarter));
    }
}

// add_sample over 8 samples.
inline void add_row8_sse2(std::uint8_t* line, const float* o) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 lo_limit = _mm_set1_ps(-256.0f), hi_limit = _mm_set1_ps(255.0f);
    auto residual = [&](__m128 v) {
        __m128 r = _mm_add_ps(v, _mm_or_ps(half, _mm_and_ps(v, sign)));
        r = _mm_min_ps(_mm_max_ps(r, lo_limit), hi_limit);
        return _mm_cvttps_epi32(r);
    };
    const __m128i res = _mm_packs_epi32(residual(_mm_loadu_ps(o)), residual(_mm_loadu_ps(o + 4)));
    __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line));
    px = _mm_unpacklo_epi8(px, _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(line), _mm_packus_epi16(_mm_add_epi16(px, res), res));
}
#endif

void idct_block_with(const DctBlock& b, DctBlock::Kind kind, const Plane& plane, std::size_t bx, std::size_t by,
                     bool vector_paths) {
    if (kind == DctBlock::Kind::Zero) return;
    alignas(16) float out[64];
    switch (kind) {
        case DctBlock::Kind::Zero: break;
        case DctBlock::Kind::Dc: std::fill(std::begin(out), std::end(out), b.coeffs[0] * 0.125f); break;
        case DctBlock::Kind::Horizontal: {
            float row[8];
            idct_1d(b.coeffs, 1, row);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) out[y * 8 + x] = row[x] * kInvSqrt2 * 0.25f;
            break;
        }
        case DctBlock::Kind::Vertical: {
            float col[8];
            idct_1d(b.coeffs, 8, col);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) out[y * 8 + x] = col[y] * kInvSqrt2 * 0.25f;
            break;
        }
        case DctBlock::Kind::Full:
#if defined(__SSE2__)
            if (vector_paths) {
                idct_2d_sse2(b.coeffs, b.row_mask, out);
                break;
            }
#endif
            idct_2d(b.coeffs, b.row_mask, out);
            break;
    }
    for (std::size_t y = 0; y < 8; ++y) {
        std::uint8_t* line = plane.row(by + y) + bx;
        const float* o = out + y * 8;
#if defined(__SSE2__)
        if (vector_paths) {
            add_row8_sse2(line, o);
            continue;
        }
#endif
        for (std::size_t x = 0; x < 8; ++x) line[x] = add_sample(line[x], o[x]);
    }
}

}  // namespace

DctBlock::Kind dequantise(const parser::Block& block, DctBlock& out, std::uint8_t quantizer) {
    if (block.coefficients.empty()) {
        if (!block.intradc) return DctBlock::Kind::Zero;
        out.coeffs[0] = dc_value(*block.intradc);
        return DctBlock::Kind::Dc;
    }
    // Rows are cleared when first written; what the kind leaves unread stays as
    // it was.
    std::uint8_t rows = 0;
    auto touch = [&](std::uint8_t cell) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (cell / 8));
        if (!(rows & bit)) {
            std::fill_n(out.coeffs + (cell / 8) * 8, 8, 0.0f);
            rows = static_cast<std::uint8_t>(rows | bit);
        }
    };
    std::size_t pos = 0;
    if (block.intradc) {
        touch(0);
        out.coeffs[0] = dc_value(*block.intradc);
        pos = 1;
    }
    const std::int32_t q = quantizer;
    bool row0_only = true;
    bool col0_only = true;
    for (const auto& c : block.coefficients) {
        pos += c.run;
        if (pos > 63) return DctBlock::Kind::Zero;
        std::int32_t mag = q * (2 * std::abs(std::int32_t{c.level}) + 1);
        if ((q & 1) == 0) mag -= 1;
        std::int32_t rec = c.level < 0 ? -mag : mag;
        rec = std::clamp(rec, -2048, 2047);
        const std::uint8_t cell = kZigZag[pos];
        touch(cell);
        out.coeffs[cell] = static_cast<float>(rec);
        if (cell >= 8) row0_only = false;
        if (cell % 8 != 0) col0_only = false;
        ++pos;
    }
    touch(0);  // coefficient 0 is read by every kind
    // A column transform reads column 0 of every row.
    if (col0_only)
        for (int v = 1; v < 8; ++v)
            if (!(rows & (1u << v))) out.coeffs[v * 8] = 0.0f;
    out.row_mask = rows;
    if (row0_only && col0_only) return out.coeffs[0] != 0.0f ? DctBlock::Kind::Dc : DctBlock::Kind::Zero;
    if (row0_only) return DctBlock::Kind::Horizontal;
    if (col0_only) return DctBlock::Kind::Vertical;
    return DctBlock::Kind::Full;
}

void idct_block(const DctBlock& block, DctBlock::Kind kind, const Plane& plane, std::size_t x, std::size_t y) {
    idct_block_with(block, kind, plane, x, y, true);
}

void idct_block_reference(const DctBlock& block, DctBlock::Kind kind, const Plane& plane, std::size_t x,
                          std::size_t y) {
    idct_block_with(block, kind, plane, x, y, false);
}

void gather_block(const Plane& source, std::size_t x, std::size_t y, types::MotionVector mv, const Plane& dest) {
    const std::int64_t dx = mv.x >> 1;  // floor for negative vectors
    const std::int64_t dy = mv.y >> 1;
    const bool hx = mv.x & 1;
    const bool hy = mv.y & 1;
    const std::int64_t sx0 = static_cast<std::int64_t>(x) + dx;
    const std::int64_t sy0 = static_cast<std::int64_t>(y) + dy;
    const std::int64_t border = source.border;
    // Inside the source and its border (one more column and row for half
    // pixels): the border holds the clamped samples already.
    if (sx0 >= -border && sy0 >= -border && sx0 + 9 <= source.width + border && sy0 + 9 <= source.height + border) {
        const std::uint8_t* src = source.origin + sy0 * static_cast<std::int64_t>(source.stride) + sx0;
        for (std::size_t j = 0; j < 8; ++j) {
            const std::uint8_t* a = src + j * source.stride;
            const std::uint8_t* c = a + source.stride;
            std::uint8_t* out = dest.row(y + j) + x;
            if (!hx && !hy) {
                std::memcpy(out, a, 8);
#if defined(__SSE2__)
            } else if (!(hx && hy)) {
                // (p + q + 1) >> 1 is the rounding average of the instruction.
                const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
                const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hx ? a + 1 : c));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_avg_epu8(p, q));
#else
            } else if (hx && !hy) {
                for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>((a[i] + a[i + 1] + 1) >> 1);
            } else if (!hx) {
                for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>((a[i] + c[i] + 1) >> 1);
#endif
            } else {
                for (int i = 0; i < 8; ++i)
                    out[i] = static_cast<std::uint8_t>((a[i] + a[i + 1] + c[i] + c[i + 1] + 2) >> 2);
            }
        }
        return;
    }
    const std::int64_t max_x = static_cast<std::int64_t>(source.width) - 1;
    const std::int64_t max_y = static_cast<std::int64_t>(source.height) - 1;
    auto s = [&](std::int64_t sx, std::int64_t sy) -> int {
        sx = std::clamp<std::int64_t>(sx, 0, max_x);
        sy = std::clamp<std::int64_t>(sy, 0, max_y);
        return source.row(static_cast<std::size_t>(sy))[sx];
    };
    for (std::size_t j = 0; j < 8; ++j) {
        std::uint8_t* out = dest.row(y + j) + x;
        const std::int64_t sy = sy0 + static_cast<std::int64_t>(j);
        for (std::size_t i = 0; i < 8; ++i) {
            const std::int64_t sx = sx0 + static_cast<std::int64_t>(i);
            int a = s(sx, sy);
            int v;
            if (!hx && !hy) v = a;
            else if (hx && !hy) v = (a + s(sx + 1, sy) + 1) >> 1;
            else if (!hx && hy) v = (a + s(sx, sy + 1) + 1) >> 1;
            else v = (a + s(sx + 1, sy) + s(sx, sy + 1) + s(sx + 1, sy + 1) + 2) >> 2;
            out[i] = static_cast<std::uint8_t>(v);
        }
    }
}

void extend_border(const Plane& plane) {
    const std::size_t b = plane.border;
    if (b == 0 || plane.width == 0 || plane.height == 0) return;
    for (std::size_t y = 0; y < plane.height; ++y) {
        std::uint8_t* line = plane.row(y);
        std::memset(line - b, line[0], b);
        std::memset(line + plane.width, line[plane.width - 1], b);
    }
    const std::size_t span = plane.width + 2 * b;
    const std::uint8_t* first = plane.row(0) - b;
    const std::uint8_t* last = plane.row(plane.height - 1) - b;
    for (std::size_t j = 1; j <= b; ++j) {
        std::memcpy(plane.origin - j * plane.stride - b, first, span);
        std::memcpy(plane.row(plane.height - 1 + j) - b, last, span);
    }
}

types::MotionVector chroma_vector(const types::MotionVector (&mvs)[4]) {
    auto component = [](std::int16_t s) -> std::int16_t {
        std::int16_t q = static_cast<std::int16_t>(s >> 4);
        int f = s & 15;
        if (f <= 2) return static_cast<std::int16_t>(2 * q);
        if (f <= 13) return static_cast<std::int16_t>(2 * q + 1);
        return static_cast<std::int16_t>(2 * q + 2);
    };
    std::int16_t sx = static_cast<std::int16_t>(mvs[0].x + mvs[1].x + mvs[2].x + mvs[3].x);
    std::int16_t sy = static_cast<std::int16_t>(mvs[0].y + mvs[1].y + mvs[2].y + mvs[3].y);
    return types::MotionVector{component(sx), component(sy)};
}

}  // namespace h263_decoder::decoder
