/*
 * Turns coefficient blocks into pixels, predicts blocks at sub-pixel offsets and smooths block
 * edges. The public transform, sub-pixel, row and column edge filters and variance go through one
 * function table that the first call fills; the block writers, DC fills, copy and vp31_loop_filter
 * run scalar code directly. A residual is transformed to 16-bit samples, then written with 128
 * added or added to the prediction, which must already be in the destination. Rounding, wraps and
 * clamps in plain decide exact pixel values, so a change there has to be made in the kernels of
 * every level too.
 */
#include "video/vp6/recon.hpp"

#include <algorithm>

#include "strata/common/simd/level.hpp"
#include "video/vp6/recon_level.hpp"

namespace vp6_duck {

namespace {

// Cosines of k * pi / 16 scaled by 65536 and rounded: C4 is 0.70711 * 65536 = 46341.
constexpr std::int32_t C1 = 64277, C2 = 60547, C3 = 54491, C4 = 46341, C5 = 36410, C6 = 25080, C7 = 12785;

// 32-bit wrapping product, arithmetic shift.
inline std::int32_t M(std::int32_t c, std::int32_t v) {
    // The product is formed unsigned because signed overflow is undefined. A 16-bit v loses
    // nothing, as 64277 * 32767 stays below 2^31. The shift floors: M(C4, -1) is -1, not 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) * static_cast<std::uint32_t>(v)) >> 16;
}
inline std::int32_t wadd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wsub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// One 8-point pass: the odd inputs give A to D, the even ones E to H, and butterflies combine
// them. The row pass keeps its full scale; the column pass rounds and divides by 16 for both.
template <bool kRow>
inline void idct_1d(const std::int32_t s[8], std::int32_t out[8]) {
    const std::int32_t bias = kRow ? 0 : 8;
    const int shift = kRow ? 0 : 4;
    const std::int32_t A = wadd(M(C1, s[1]), M(C7, s[7]));
    const std::int32_t B = wsub(M(C7, s[1]), M(C1, s[7]));
    const std::int32_t C = wadd(M(C3, s[3]), M(C5, s[5]));
    const std::int32_t D = wsub(M(C3, s[5]), M(C5, s[3]));
    const std::int32_t A1 = M(C4, wsub(A, C));
    const std::int32_t B1 = M(C4, wsub(B, D));
    const std::int32_t C2p = wadd(A, C);
    const std::int32_t D2p = wadd(B, D);
    std::int32_t sum04, dif04;
    if (kRow) {
        // Only the row pass wraps this sum to 16 bits: 30000 + 10000 becomes -25536 here, while
        // the column pass keeps 40000. Widening it would change the output for large coefficients.
        sum04 = static_cast<std::int16_t>(s[0] + s[4]);
        dif04 = static_cast<std::int16_t>(s[0] - s[4]);
    } else {
        sum04 = wadd(s[0], s[4]);
        dif04 = wsub(s[0], s[4]);
    }
    // Each output contains exactly one of E and F, so adding the bias to these two rounds all
    // eight column results before the shift by 4.
    const std::int32_t E = wadd(M(C4, sum04), bias);
    const std::int32_t F = wadd(M(C4, dif04), bias);
    const std::int32_t G = wadd(M(C2, s[2]), M(C6, s[6]));
    const std::int32_t H = wsub(M(C6, s[2]), M(C2, s[6]));
    const std::int32_t E1 = wsub(E, G), G1 = wadd(E, G);
    const std::int32_t A2 = wadd(F, A1), F1 = wsub(F, A1);
    const std::int32_t B2 = wsub(B1, H), H1 = wadd(B1, H);
    // The sum and difference pairs are 0/7, 1/2, 3/4 and 5/6, not mirror images throughout, so
    // keep the indices as they are.
    out[0] = wadd(G1, C2p) >> shift;
    out[7] = wsub(G1, C2p) >> shift;
    out[1] = wadd(A2, H1) >> shift;
    out[2] = wsub(A2, H1) >> shift;
    out[3] = wadd(E1, D2p) >> shift;
    out[4] = wsub(E1, D2p) >> shift;
    out[5] = wadd(F1, B2) >> shift;
    out[6] = wsub(F1, B2) >> shift;
}

inline std::uint8_t clamp255(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Filled by position in kernels_of. idct_put and idct_add share a type, as do the two loop
// filters, so swapping either pair still compiles and silently runs the wrong kernel.
struct Kernels {
    decltype(&fallback::idct) idct;
    decltype(&fallback::idct_put) idct_put;
    decltype(&fallback::idct_add) idct_add;
    decltype(&fallback::bilinear_8x8) bilinear;
    decltype(&fallback::bicubic_8x8) bicubic;
    decltype(&fallback::loop_filter_rows) loop_filter_rows;
    decltype(&fallback::loop_filter_columns) loop_filter_columns;
    decltype(&fallback::sample_variance) sample_variance;
};

Kernels kernels_of(strata_common::simd::Level level) {
    switch (level) {
        case strata_common::simd::Level::Avx2:
            return {avx2::idct,
                    avx2::idct_put,
                    avx2::idct_add,
                    avx2::bilinear_8x8,
                    avx2::bicubic_8x8,
                    avx2::loop_filter_rows,
                    avx2::loop_filter_columns,
                    avx2::sample_variance};
        case strata_common::simd::Level::Sse42:
            return {sse42::idct,
                    sse42::idct_put,
                    sse42::idct_add,
                    sse42::bilinear_8x8,
                    sse42::bicubic_8x8,
                    sse42::loop_filter_rows,
                    sse42::loop_filter_columns,
                    sse42::sample_variance};
        // Leaves the switch for the scalar-level return below, which also serves any value without
        // a case.
        case strata_common::simd::Level::Fallback: break;
    }
    return {fallback::idct,
            fallback::idct_put,
            fallback::idct_add,
            fallback::bilinear_8x8,
            fallback::bicubic_8x8,
            fallback::loop_filter_rows,
            fallback::loop_filter_columns,
            fallback::sample_variance};
}

// The kernels of this processor's level, chosen once.
const Kernels& kernels() {
    // Initialisation of a local static runs once even if several threads make the first call;
    // afterwards the table is only read.
    static const Kernels k = kernels_of(strata_common::simd::detect());
    return k;
}

}  // namespace

void vp_idct(std::int16_t block[64]) { kernels().idct(block); }
void idct_put(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    kernels().idct_put(block, dst, stride);
}
void idct_add(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    kernels().idct_add(block, dst, stride);
}

void bilinear_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride, int fx,
                  int fy) {
    kernels().bilinear(src, src_stride, dst, stride, fx, fy);
}

void bicubic_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride,
                 const std::int16_t (*taps)[4], int fx, int fy) {
    // The kernels take the two chosen filter rows rather than the table, but still get fx and fy
    // beside them.
    kernels().bicubic(src, src_stride, dst, stride, taps[fx], taps[fy], fx, fy);
}

namespace plain {

void vp_idct(std::int16_t block[64]) {
    // Row results stay 32 bits wide, since they can exceed 16 bits; narrowing happens only after
    // the column pass.
    std::int32_t tmp[64];
    std::int32_t s[8], o[8];
    for (int r = 0; r < 8; ++r) {
        bool zero = true;
        for (int i = 0; i < 8; ++i) zero = zero && block[8 * r + i] == 0;
        if (zero) {
            // Without bias a row of zeros transforms to zeros.
            for (int i = 0; i < 8; ++i) tmp[8 * r + i] = 0;
            continue;
        }
        for (int i = 0; i < 8; ++i) s[i] = block[8 * r + i];
        idct_1d<true>(s, o);
        for (int i = 0; i < 8; ++i) tmp[8 * r + i] = o[i];
    }
    for (int c = 0; c < 8; ++c) {
        for (int i = 0; i < 8; ++i) s[i] = tmp[8 * i + c];
        idct_1d<false>(s, o);
        for (int i = 0; i < 8; ++i) block[8 * i + c] = static_cast<std::int16_t>(o[i]);
    }
}

void idct_put(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    // The transform works in place and the caller's block is const, hence the copy.
    std::int16_t t[64];
    std::copy_n(block, 64, t);
    vp_idct(t);
    put_block(t, dst, stride);
}

void idct_add(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    std::int16_t t[64];
    std::copy_n(block, 64, t);
    vp_idct(t);
    add_block(t, dst, stride);
}

}  // namespace plain

// Both passes reduced to their DC term, with the same two floors and rounding. For dc = 100: M
// gives 70, then 49, and (49 + 8) >> 4 = 3, which is what vp_idct puts in all 64 places.
std::int16_t idct_dc_value(std::int16_t dc) { return static_cast<std::int16_t>((M(C4, M(C4, dc)) + 8) >> 4); }

void put_block(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    // The sum is cut to 16 bits before the clamp, so 32700 + 128 wraps negative and gives 0, not
    // 255.
    for (int r = 0; r < 8; ++r, dst += stride)
        for (int c = 0; c < 8; ++c) dst[c] = clamp255(static_cast<std::int16_t>(block[8 * r + c] + 128));
}

void add_block(const std::int16_t block[64], std::uint8_t* dst, std::size_t stride) {
    // Reads the prediction from dst and overwrites it, so a second call would add the residual
    // twice.
    for (int r = 0; r < 8; ++r, dst += stride)
        for (int c = 0; c < 8; ++c) dst[c] = clamp255(static_cast<std::int16_t>(block[8 * r + c] + dst[c]));
}

void put_block_dc(std::int16_t v, std::uint8_t* dst, std::size_t stride) {
    const std::uint8_t p = clamp255(static_cast<std::int16_t>(v + 128));
    for (int r = 0; r < 8; ++r, dst += stride) std::fill_n(dst, 8, p);
}

void add_block_dc(std::int16_t v, std::uint8_t* dst, std::size_t stride) {
    for (int r = 0; r < 8; ++r, dst += stride)
        for (int c = 0; c < 8; ++c) dst[c] = clamp255(static_cast<std::int16_t>(v + dst[c]));
}

void vp31_loop_filter_rows(std::uint8_t* px, std::ptrdiff_t step, int strength) {
    kernels().loop_filter_rows(px, step, strength);
}

void vp31_loop_filter_columns(std::uint8_t* px, std::ptrdiff_t stride, int strength) {
    kernels().loop_filter_columns(px, stride, strength);
}

std::uint16_t sample_variance(const std::uint8_t* o, std::size_t stride) {
    return kernels().sample_variance(o, stride);
}

void vp31_loop_filter(std::uint8_t* px, std::ptrdiff_t step, std::ptrdiff_t stride, int strength) {
    // Without branches on the pixels: an unchanged pair is written back as it was.
    for (int i = 0; i < 12; ++i, px += stride) {
        const int a = px[-2 * step], b = px[-step], c = px[0], d = px[step];
        // The step across the edge, which lies between b and c. With strength 10 and a = b = 100,
        // c = d = 160 gives (-60 + 180 + 4) >> 3 = 15.
        const int delta = ((a - d) + 3 * (c - b) + 4) >> 3;
        const int mag = delta < 0 ? -delta : delta;
        // From strength upwards the correction shrinks again: 15 at strength 10 folds to 20 - 15 =
        // 5, making b 105 and c 155.
        const int folded = delta >= 0 ? 2 * strength - delta : -2 * strength - delta;
        int v = mag >= strength ? folded : delta;
        // At twice the strength or more the step is kept as picture detail; without this the
        // folded value would change sign. Strength 0 therefore changes nothing.
        v = mag >= 2 * strength ? 0 : v;
        px[-step] = clamp255(b + v);
        px[0] = clamp255(c - v);
    }
}

void copy_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride) {
    for (int r = 0; r < 8; ++r, src += src_stride, dst += stride) std::copy_n(src, 8, dst);
}

namespace plain {

void bilinear_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride, int fx,
                  int fy) {
    // Weights are eighths. This path never reads the row below the block, but it reads column 8
    // even when fx is 0.
    if (fy == 0) {
        for (int r = 0; r < 8; ++r, src += src_stride, dst += stride)
            for (int c = 0; c < 8; ++c)
                dst[c] = static_cast<std::uint8_t>(((8 - fx) * src[c] + fx * src[c + 1] + 4) >> 3);
        return;
    }
    if (fx == 0) {
        for (int r = 0; r < 8; ++r, src += src_stride, dst += stride)
            for (int c = 0; c < 8; ++c)
                dst[c] = static_cast<std::uint8_t>(((8 - fy) * src[c] + fy * src[c + src_stride] + 4) >> 3);
        return;
    }
    // Nine rows, because the last output row blends with the one below it. Each pass rounds to 8
    // bits: at fx = fy = 4, top pixels 0 and 1 over two zeros give 1, where a single rounding
    // would give 0.
    std::uint8_t h[9][8];
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c)
            h[r][c] = static_cast<std::uint8_t>(
                ((8 - fx) * src[src_stride * r + c] + fx * src[src_stride * r + c + 1] + 4) >> 3);
    for (int r = 0; r < 8; ++r, dst += stride)
        for (int c = 0; c < 8; ++c)
            dst[c] = static_cast<std::uint8_t>(((8 - fy) * h[r][c] + fy * h[r + 1][c] + 4) >> 3);
}

void bicubic_8x8(const std::uint8_t* src, std::size_t src_stride, std::uint8_t* dst, std::size_t stride,
                 const std::int16_t (*taps)[4], int fx, int fy) {
    auto tap = [](const std::int16_t* k, const std::uint8_t* p, std::ptrdiff_t d) {
        // Weights are in 128ths, and 64 rounds to nearest. The samples run from one before p to
        // two after it, d apart.
        return clamp255((k[0] * p[-d] + k[1] * p[0] + k[2] * p[d] + k[3] * p[2 * d] + 64) >> 7);
    };
    // With fx and fy both 0 this path still applies taps[0], so the result is a plain copy only if
    // that row is 0, 128, 0, 0.
    if (fy == 0) {
        for (int r = 0; r < 8; ++r, src += src_stride, dst += stride)
            for (int c = 0; c < 8; ++c) dst[c] = tap(taps[fx], src + c, 1);
        return;
    }
    if (fx == 0) {
        for (int r = 0; r < 8; ++r, src += src_stride, dst += stride)
            for (int c = 0; c < 8; ++c) dst[c] = tap(taps[fy], src + c, static_cast<std::ptrdiff_t>(src_stride));
        return;
    }
    // Eleven rows: one above the block, its eight, and two below, as the vertical filter reaches.
    // They are already clamped to 8 bits.
    std::uint8_t t[11 * 8];
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 8; ++c)
            t[8 * r + c] = tap(taps[fx], src + static_cast<std::ptrdiff_t>(src_stride) * (r - 1) + c, 1);
    // Row 0 of t is source row -1, so output row r is centred on row r + 1 of t.
    for (int r = 0; r < 8; ++r, dst += stride)
        for (int c = 0; c < 8; ++c) dst[c] = tap(taps[fy], t + 8 * (r + 1) + c, 8);
}

std::uint16_t sample_variance(const std::uint8_t* o, std::size_t stride) {
    int sum = 0, sq = 0;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            const int v = o[2 * stride * i + 2 * j];
            sum += v;
            sq += v * v;
        }
    // Equals the variance of the 16 samples, rounded down. Eight samples of 0 and eight of 255
    // give (8323200 - 4161600) >> 8 = 16256, so the result fits 16 bits.
    return static_cast<std::uint16_t>((16 * sq - sum * sum) >> 8);
}

}  // namespace plain

}  // namespace vp6_duck
