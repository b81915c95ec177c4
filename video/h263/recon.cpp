#include "video/h263/recon.hpp"

#include <algorithm>
#include <cmath>

namespace h263_decoder::decoder {

namespace {

constexpr std::uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

constexpr float kInvSqrt2 = 0.70710677f;

float dc_value(std::uint8_t code) { return code == 255 ? 1024.0f : 8.0f * code; }

// kCos[n][k] = cos((2n + 1) k pi / 16), each pair evaluated in single precision.
struct CosTable {
    float v[8][8];
    CosTable() {
        for (int n = 0; n < 8; ++n)
            for (int k = 0; k < 8; ++k)
                v[n][k] = std::cos(static_cast<float>((2 * n + 1) * k) * 3.14159265358979f / 16.0f);
    }
};
const CosTable& cos_table() {
    static const CosTable t;
    return t;
}

// One-dimensional transform of 8 frequencies to 8 samples, with C(0) folded in.
inline void idct_1d(const float* in, std::size_t stride, float* out) {
    const auto& c = cos_table().v;
    for (int n = 0; n < 8; ++n) {
        float s = in[0] * kInvSqrt2 * c[n][0];
        for (int k = 1; k < 8; ++k) s += in[k * stride] * c[n][k];
        out[n] = s;
    }
}

inline int round_clamp(float v) {
    float r = v + (v < 0 ? -0.5f : 0.5f);
    int i = static_cast<int>(std::clamp(r, -4096.0f, 4096.0f));
    return std::clamp(i, -256, 255);
}

inline void add_sample(std::uint8_t& px, float v) {
    px = static_cast<std::uint8_t>(std::clamp(int{px} + round_clamp(v), 0, 255));
}

}  // namespace

void inverse_rle(const parser::Block& block, BlockStore& store, std::size_t x, std::size_t y,
                 std::uint8_t quantizer) {
    DctBlock& out = store.blocks()[x / 8 + store.per_row() * (y / 8)];
    if (block.coefficients.empty()) {
        if (block.intradc) {
            out.kind = DctBlock::Kind::Dc;
            out.coeffs[0] = dc_value(*block.intradc);
        } else {
            out.kind = DctBlock::Kind::Zero;
        }
        return;
    }
    std::fill(std::begin(out.coeffs), std::end(out.coeffs), 0.0f);
    std::size_t pos = 0;
    if (block.intradc) {
        out.coeffs[0] = dc_value(*block.intradc);
        pos = 1;
    }
    const std::int32_t q = quantizer;
    for (const auto& c : block.coefficients) {
        pos += c.run;
        if (pos > 63) {
            out.kind = DctBlock::Kind::Zero;
            return;
        }
        std::int32_t mag = q * (2 * std::abs(std::int32_t{c.level}) + 1);
        if ((q & 1) == 0) mag -= 1;
        std::int32_t rec = c.level < 0 ? -mag : mag;
        rec = std::clamp(rec, -2048, 2047);
        out.coeffs[kZigZag[pos]] = static_cast<float>(rec);
        ++pos;
    }
    bool row0_only = true;
    bool col0_only = true;
    for (int i = 1; i < 64; ++i) {
        if (out.coeffs[i] == 0.0f) continue;
        if (i >= 8) row0_only = false;
        if (i % 8 != 0) col0_only = false;
    }
    if (row0_only && col0_only)
        out.kind = out.coeffs[0] != 0.0f ? DctBlock::Kind::Dc : DctBlock::Kind::Zero;
    else if (row0_only)
        out.kind = DctBlock::Kind::Horizontal;
    else if (col0_only)
        out.kind = DctBlock::Kind::Vertical;
    else
        out.kind = DctBlock::Kind::Full;
}

void idct_channel(BlockStore& store, std::span<std::uint8_t> plane, std::size_t width) {
    if (width == 0) return;
    const std::size_t height = plane.size() / width;
    const std::size_t per_row = store.per_row();
    auto blocks = store.blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const DctBlock& b = blocks[i];
        if (b.kind == DctBlock::Kind::Zero) continue;
        const std::size_t bx = (i % per_row) * 8;
        const std::size_t by = (i / per_row) * 8;
        if (bx >= width || by >= height) continue;
        const std::size_t cols = std::min<std::size_t>(8, width - bx);
        const std::size_t rows = std::min<std::size_t>(8, height - by);
        float out[64];
        switch (b.kind) {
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
            case DctBlock::Kind::Full: {
                float tmp[64];
                for (int v = 0; v < 8; ++v) idct_1d(b.coeffs + v * 8, 1, tmp + v * 8);
                float col[8];
                for (int x = 0; x < 8; ++x) {
                    idct_1d(tmp + x, 8, col);
                    for (int y = 0; y < 8; ++y) out[y * 8 + x] = col[y] * 0.25f;
                }
                break;
            }
        }
        for (std::size_t y = 0; y < rows; ++y) {
            std::uint8_t* line = plane.data() + (by + y) * width + bx;
            for (std::size_t x = 0; x < cols; ++x) add_sample(line[x], out[y * 8 + x]);
        }
    }
}

void gather_block(std::span<const std::uint8_t> source, std::size_t width, std::size_t x, std::size_t y,
                  types::MotionVector mv, std::span<std::uint8_t> dest, std::size_t dest_width) {
    if (width == 0 || dest_width == 0) return;
    const std::size_t height = source.size() / width;
    const std::size_t dest_height = dest.size() / dest_width;
    if (height == 0) return;
    const std::size_t cols = x < dest_width ? std::min<std::size_t>(8, dest_width - x) : 0;
    const std::size_t rows = y < dest_height ? std::min<std::size_t>(8, dest_height - y) : 0;
    const std::int64_t dx = mv.x >> 1;  // floor for negative vectors
    const std::int64_t dy = mv.y >> 1;
    const bool hx = mv.x & 1;
    const bool hy = mv.y & 1;
    const std::int64_t sx0 = static_cast<std::int64_t>(x) + dx;
    const std::int64_t sy0 = static_cast<std::int64_t>(y) + dy;
    const std::int64_t max_x = static_cast<std::int64_t>(width) - 1;
    const std::int64_t max_y = static_cast<std::int64_t>(height) - 1;
    if (!hx && !hy && sx0 >= 0 && sy0 >= 0 && sx0 + 8 <= static_cast<std::int64_t>(width) &&
        sy0 + 8 <= static_cast<std::int64_t>(height)) {
        for (std::size_t j = 0; j < rows; ++j)
            std::copy_n(source.data() + (sy0 + j) * width + sx0, cols, dest.data() + (y + j) * dest_width + x);
        return;
    }
    auto s = [&](std::int64_t sx, std::int64_t sy) -> int {
        sx = std::clamp<std::int64_t>(sx, 0, max_x);
        sy = std::clamp<std::int64_t>(sy, 0, max_y);
        return source[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx)];
    };
    for (std::size_t j = 0; j < rows; ++j) {
        std::uint8_t* out = dest.data() + (y + j) * dest_width + x;
        const std::int64_t sy = sy0 + static_cast<std::int64_t>(j);
        for (std::size_t i = 0; i < cols; ++i) {
            const std::int64_t sx = sx0 + static_cast<std::int64_t>(i);
            int a = s(sx, sy);
            int v;
            if (!hx && !hy)
                v = a;
            else if (hx && !hy)
                v = (a + s(sx + 1, sy) + 1) >> 1;
            else if (!hx && hy)
                v = (a + s(sx, sy + 1) + 1) >> 1;
            else
                v = (a + s(sx + 1, sy) + s(sx, sy + 1) + s(sx + 1, sy + 1) + 2) >> 2;
            out[i] = static_cast<std::uint8_t>(v);
        }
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
