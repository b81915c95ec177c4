/*
 * Rebuilds samples from parsed blocks and motion vectors. gather_block writes the predicted
 * samples, dequantise turns run/level pairs into coefficients and reports a kind, and idct_block
 * adds the inverse transform to what the plane holds, so prediction has to come first. The kind
 * must travel with its DctBlock, since for some kinds the coefficients are partly stale.
 * extend_border prepares a finished plane as a source for later predictions. The inner loops go
 * through kernels selected once for the processor.
 */
#include "video/h263/recon.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "strata/common/simd/level.hpp"
#include "video/h263/recon_level.hpp"

namespace h263_decoder::decoder {

namespace {

constexpr float kInvSqrt2 = 0.70710677f;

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

struct Kernels {
    decltype(&fallback::idct_add) idct_add;
    decltype(&fallback::predict) predict;
};

Kernels kernels_of(strata_common::simd::Level level) {
    switch (level) {
        case strata_common::simd::Level::Avx2: return {avx2::idct_add, avx2::predict};
        case strata_common::simd::Level::Sse42: return {sse42::idct_add, sse42::predict};
        case strata_common::simd::Level::Fallback: break;
    }
    return {fallback::idct_add, fallback::predict};
}

// The kernels of this processor's level, chosen once.
const Kernels& kernels() {
    static const Kernels k = kernels_of(strata_common::simd::detect());
    return k;
}

}  // namespace

DctBlock::Kind dequantise(const parser::Block& block, DctBlock& out, std::uint8_t quantizer) {
    if (block.coefficients.empty()) {
        if (!block.intradc) return DctBlock::Kind::Zero;
        // Only coefficient 0 is written; the other 63 keep whatever they held before, and the Dc
        // kind tells the transform not to use them.
        out.coeffs[0] = dc_value(*block.intradc);
        return DctBlock::Kind::Dc;
    }
    if (block.coefficients.overflowed()) return DctBlock::Kind::Zero;
    // Clearing the whole block costs less than tracking the rows written.
    std::fill(std::begin(out.coeffs), std::end(out.coeffs), 0.0f);
    unsigned rows = 1;  // coefficient 0 is read by every kind
    unsigned cols = 1;
    std::size_t pos = 0;
    if (block.intradc) {
        out.coeffs[0] = dc_value(*block.intradc);
        pos = 1;
    }
    const std::int32_t q = quantizer;
    const std::int32_t even = (q & 1) == 0 ? 1 : 0;
    for (const auto& c : block.coefficients) {
        pos += c.run;
        // A run past the last place drops the whole block, the DC value included. Coefficients
        // already written stay in out, which is why the returned kind has to be obeyed.
        if (pos > 63) return DctBlock::Kind::Zero;
        // Signs are taken apart by masks: they are as good as random, so
        // branches on them would be mispredicted half the time.
        const std::int32_t level = c.level;
        const std::int32_t sign = level >> 31;
        // The size is q(2|level| + 1), less one for even q. With q 6 and level -3 the mask gives
        // 3, mag is 41 and rec is -41.
        const std::int32_t mag = q * (2 * ((level ^ sign) - sign) + 1) - even;
        const std::int32_t rec = std::clamp((mag ^ sign) - sign, -2048, 2047);
        const std::uint8_t cell = kZigZag[pos];
        out.coeffs[cell] = static_cast<float>(rec);
        // Cell 10 is row 1, column 2, and sets bit 1 of rows and bit 2 of cols; block_kind gets
        // these masks to pick the kind.
        rows |= 1u << (cell >> 3);
        cols |= 1u << (cell & 7);
        ++pos;
    }
    return block_kind(out, rows, cols);
}

void idct_block(const DctBlock& block, DctBlock::Kind kind, const Plane& plane, std::size_t x, std::size_t y) {
    if (kind == DctBlock::Kind::Zero) return;
    kernels().idct_add(block.coeffs, static_cast<std::uint8_t>(kind), &basis().v[0][0], plane.row(y) + x, plane.stride);
}

const float* idct_basis() { return &basis().v[0][0]; }

void gather_block(const Plane& source, std::size_t x, std::size_t y, types::MotionVector mv, const Plane& dest,
                  int size) {
    const std::int64_t dx = mv.x >> 1;  // floor for negative vectors
    const std::int64_t dy = mv.y >> 1;
    // The low bit is the half step left after flooring: -3 becomes -2 whole pixels plus a half,
    // which is -1.5.
    const bool hx = mv.x & 1;
    const bool hy = mv.y & 1;
    const std::int64_t sx0 = static_cast<std::int64_t>(x) + dx;
    const std::int64_t sy0 = static_cast<std::int64_t>(y) + dy;
    const std::int64_t border = source.border;
    // Inside the source and its border (one more column and row for half
    // pixels): the border holds the clamped samples already.
    if (sx0 >= -border && sy0 >= -border && sx0 + size + 1 <= source.width + border &&
        sy0 + size + 1 <= source.height + border) {
        // Counted from origin with signed offsets, because sx0 and sy0 may be negative inside the
        // border.
        const std::uint8_t* src = source.origin + sy0 * static_cast<std::int64_t>(source.stride) + sx0;
        kernels().predict(src, source.stride, hx, hy, dest.row(y) + x, dest.stride, size, size);
        return;
    }
    // Blocks reaching beyond the border clamp each coordinate to the plane, which gives the same
    // samples as an endless border would.
    const std::int64_t max_x = static_cast<std::int64_t>(source.width) - 1;
    const std::int64_t max_y = static_cast<std::int64_t>(source.height) - 1;
    auto s = [&](std::int64_t sx, std::int64_t sy) -> int {
        sx = std::clamp<std::int64_t>(sx, 0, max_x);
        sy = std::clamp<std::int64_t>(sy, 0, max_y);
        return source.row(static_cast<std::size_t>(sy))[sx];
    };
    for (std::size_t j = 0; j < static_cast<std::size_t>(size); ++j) {
        std::uint8_t* out = dest.row(y + j) + x;
        const std::int64_t sy = sy0 + static_cast<std::int64_t>(j);
        for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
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

// Call it once the plane's samples are final, as later changes do not reach the border. The plane
// needs b spare samples on both sides of a row and b spare rows above and below.
void extend_border(const Plane& plane) {
    const std::size_t b = plane.border;
    if (b == 0 || plane.width == 0 || plane.height == 0) return;
    for (std::size_t y = 0; y < plane.height; ++y) {
        std::uint8_t* line = plane.row(y);
        std::memset(line - b, line[0], b);
        std::memset(line + plane.width, line[plane.width - 1], b);
    }
    // The top and bottom copies take rows already widened by the loop above, so the corners fill
    // with the corner samples; the two steps can't be swapped.
    const std::size_t span = plane.width + 2 * b;
    const std::uint8_t* first = plane.row(0) - b;
    const std::uint8_t* last = plane.row(plane.height - 1) - b;
    for (std::size_t j = 1; j <= b; ++j) {
        std::memcpy(plane.origin - j * plane.stride - b, first, span);
        std::memcpy(plane.row(plane.height - 1 + j) - b, last, span);
    }
}

// Divides the sum of the four vectors by eight, with remainders 3 to 13 of 16 going to the odd,
// half-pixel result. A sum of 20 has q 1 and f 4 and gives 3; a sum of -5 has q -1 and f 11 and
// gives -1.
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
