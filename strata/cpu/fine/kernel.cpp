/*
 * Checks the arguments of each pixel operation, works out how many units it may touch and passes
 * raw pointers to the implementation for the requested SIMD level. The unit differs by kernel:
 * float operations count columns of 16 values, while byte operations mostly count chunks of 32
 * bytes, which are two columns. Where destination, source and coverage differ in length, the
 * shortest one sets the count, so lengths are clamped rather than rejected. Packing and unpacking
 * convert between the column-major buffers and the row slices of a region.
 */
#include "strata/cpu/fine/kernel.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/panic.hpp"
#include "strata/cpu/fine/dispatch.hpp"
#include "strata/cpu/fine/level.hpp"

namespace strata_cpu {

void fine_fatal_index(std::size_t index, std::size_t len) {
    pennon::panic("index out of bounds: the len is " + std::to_string(len) + " but the index is " +
                  std::to_string(index));
}

}  // namespace strata_cpu

namespace strata_cpu::fine {

namespace {

// The view borrows the mask's bytes, so the MaskRepr must outlive it. A null mask gives nullopt,
// meaning unmasked, while a 100 by 50 mask must hold at least 5000 bytes. The size_t cast keeps
// the product from overflowing.
std::optional<MaskView> mask_view(const MaskRepr* m) {
    if (!m) return std::nullopt;
    if (m->data.size() < std::size_t{m->width} * m->height) pennon::panic("mask data shorter than its size");
    return MaskView{m->data.data(), m->width, m->height};
}

// Absent coverage passes and means full coverage. A present but empty list also passes, yet it
// clamps the later count to zero, so nothing is drawn.
void check_alphas(const std::optional<std::span<const std::uint8_t>>& a, std::size_t group) {
    if (a && a->size() % group != 0)
        pennon::panic("coverage length " + std::to_string(a->size()) + " is not a multiple of " +
                      std::to_string(group));
}

// Columns the layer-mask sampler yields from x on (it stops at 65535).
void check_mask_columns(std::uint16_t x, std::size_t cols) {
    // With x = 65530, five columns pass and six panic.
    if (std::size_t{x} + cols > 65535u) pennon::panic("layer mask sampler ran out of columns");
}

// Rounds to nearest by adding 0.5 and truncating: 0.5 becomes 128.0 and gives 128, and 1.2 is held
// at 255. Both clamps must precede the cast, since converting an out-of-range float to a byte is
// undefined.
std::uint8_t pack_one(float v) {
    float t = v * 255.0f + 0.5f;
    t = t > 0.0f ? t : 0.0f;  // NaN gives 0
    t = t < 255.0f ? t : 255.0f;
    return static_cast<std::uint8_t>(t);
}

// Checks only the rows below r.height, against the width passed in and not r.width. A height of 0
// passes, and the pack and unpack loops then do nothing.
void check_region(const Region& r, std::uint16_t width) {
    if (r.height > 4) pennon::panic("region height above 4");
    for (std::uint16_t i = 0; i < r.height; ++i)
        if (r.rows[i].size() < std::size_t{4} * width) pennon::panic("region row shorter than the packed width");
}

}  // namespace

// ---------------------------------------------------------------- F32Kernel

void F32Kernel::copy_solid(Level level, std::span<float> dst, std::array<float, 4> color) {
    // The division rounds down, so values past the last whole column stay untouched.
    STRATA_AT_LEVEL(level, f32_copy_solid(dst.data(), dst.size() / 16, color.data()));
}

void F32Kernel::alpha_composite_solid(Level level, std::span<float> dst, std::array<float, 4> color, Alphas alphas) {
    check_alphas(alphas, 4);
    const std::size_t cols = dst.size() / 16;
    if (!alphas) {
        STRATA_AT_LEVEL(level, f32_composite_solid(dst.data(), cols, color.data()));
    } else {
        // Coverage can shorten the fill: 10 columns with 24 coverage bytes composite only the
        // first 6.
        const std::size_t n = std::min(cols, alphas->size() / 4);
        STRATA_AT_LEVEL(level, f32_composite_solid_cov(dst.data(), n, color.data(), alphas->data()));
    }
}

void F32Kernel::alpha_composite_buffer(Level level, std::span<float> dst, std::span<const float> src, Alphas alphas) {
    check_alphas(alphas, 4);
    // One column is 16 values in both spans; the shorter span decides, and coverage may lower the
    // count further.
    std::size_t cols = std::min(dst.size(), src.size()) / 16;
    if (!alphas) {
        STRATA_AT_LEVEL(level, f32_composite_buffer(dst.data(), src.data(), cols));
    } else {
        cols = std::min(cols, alphas->size() / 4);
        STRATA_AT_LEVEL(level, f32_composite_buffer_cov(dst.data(), src.data(), cols, alphas->data()));
    }
}

// Handles each mix and compose pair through one entry point, with the enums passed on as plain
// bytes. Null coverage and mask pointers tell the per-level code that there is none.
void F32Kernel::blend(Level level, std::span<float> dst, std::uint16_t x, std::uint16_t y, BlendSource<float> src,
                      BlendMode mode, Alphas alphas, const MaskRepr* mask) {
    check_alphas(alphas, 4);
    const auto mv = mask_view(mask);
    std::size_t cols = dst.size() / 16;
    // A repeated source is read again for each column, so it needs one full column but doesn't
    // limit the count. A buffer source advances with dst and does limit it.
    if (src.repeat) {
        if (src.values.size() < 16) pennon::panic("blend source shorter than one column");
    } else {
        cols = std::min(cols, src.values.size() / 16);
    }
    if (alphas) cols = std::min(cols, alphas->size() / 4);
    const std::uint8_t* a = alphas ? alphas->data() : nullptr;
    // Points into the local mv, which has to stay alive until the dispatched call returns.
    const MaskView* m = mv ? &*mv : nullptr;
    STRATA_AT_LEVEL(level,
                    f32_blend(dst.data(), src.values.data(), src.repeat, cols, static_cast<std::uint8_t>(mode.mix),
                              static_cast<std::uint8_t>(mode.compose), a, m, x, y));
}

void F32Kernel::apply_opacity(Level level, std::span<float> dst, float opacity) {
    STRATA_AT_LEVEL(level, f32_scale(dst.data(), dst.size() / 16, opacity));
}

void F32Kernel::apply_layer_mask(Level level, std::span<float> dst, const MaskRepr& mask, std::uint16_t x,
                                 std::uint16_t y) {
    const auto mv = mask_view(&mask);
    const std::size_t cols = dst.size() / 16;
    // Runs before any pixel is changed, so a span that reaches too far right panics with dst
    // intact.
    check_mask_columns(x, cols);
    STRATA_AT_LEVEL(level, f32_layer_mask(dst.data(), cols, *mv, x, y));
}

void F32Kernel::apply_tint(Level level, std::span<float> dst, const Tint& tint) {
    if (tint.texel) {
        // The texel tint works on bytes, so the floats make a round trip through 8 bits and come
        // back as multiples of 1/255. Steps of 1024 values are 256 whole pixels, so no pixel is
        // split; 1600 values take steps of 1024 and 576.
        std::array<std::uint8_t, 1024> src{}, out{};
        for (std::size_t at = 0; at < dst.size(); at += 1024) {
            const std::size_t n = std::min<std::size_t>(1024, dst.size() - at);
            for (std::size_t i = 0; i < n; ++i) {
                // The argument order matters: std::max(0.0f, v) returns its first argument when v
                // is NaN, so NaN ends up as 0 and the cast stays in range.
                const float v = std::min(255.0f, std::max(0.0f, dst[at + i] * 255.0f + 0.5f));
                src[i] = static_cast<std::uint8_t>(v);
            }
            tint.texel->apply(std::span<const std::uint8_t>(src.data(), n), std::span<std::uint8_t>(out.data(), n),
                              tint.texel->mult, tint.texel->add);
            for (std::size_t i = 0; i < n; ++i) dst[at + i] = static_cast<float>(out[i]) / 255.0f;
        }
        return;
    }
    const auto& c = tint.color;
    // Premultiplies the tint to match the buffer: colour 1, 0.5, 0 with alpha 0.5 becomes 0.5,
    // 0.25, 0, 0.5.
    const float t[4] = {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
    const bool alpha_mask = tint.mode == strata_common::TintMode::AlphaMask;
    STRATA_AT_LEVEL(level, f32_tint(dst.data(), dst.size() / 16, t, alpha_mask));
}

void F32Kernel::pack(std::span<const float> buf, std::uint16_t width, Region& region) {
    check_region(region, width);
    // Must come before the length check, where width - 1u would wrap to a huge number for width 0.
    if (width == 0) return;
    for (std::uint16_t r = 0; r < region.height; ++r) {
        // Asks only for what row r reads, up to its pixel in the last column: width 3 and r = 1
        // need 2 * 16 + 4 + 4 = 40 values. The check runs per row, so earlier rows may already be
        // stored when it panics.
        if (buf.size() < std::size_t{width - 1u} * 16 + 4 * r + 4)
            pennon::panic("buffer shorter than the packed width");
        for (std::size_t c = 0; c < width; ++c)
            for (int k = 0; k < 4; ++k) region.rows[r][4 * c + k] = pack_one(buf[16 * c + 4 * r + k]);
    }
}

// The inverse of pack for byte values: b / 255 scaled by 255 and rounded in pack_one gives b
// again. Buffer rows at or beyond region.height keep their previous values.
void F32Kernel::unpack(const Region& region, std::uint16_t width, std::span<float> buf) {
    check_region(region, width);
    if (width == 0) return;
    for (std::uint16_t r = 0; r < region.height; ++r) {
        if (buf.size() < std::size_t{width - 1u} * 16 + 4 * r + 4)
            pennon::panic("buffer shorter than the loaded width");
        for (std::size_t c = 0; c < width; ++c)
            for (int k = 0; k < 4; ++k)
                buf[16 * c + 4 * r + k] = static_cast<float>(region.rows[r][4 * c + k]) / 255.0f;
    }
}

// Works on a single column through raw pointers, so s, b and out must each have room for 16
// floats.
void F32Kernel::mix(Level level, const float* s, const float* b, BlendMode mode, float* out) {
    STRATA_AT_LEVEL(level,
                    f32_mix(s, b, static_cast<std::uint8_t>(mode.mix), static_cast<std::uint8_t>(mode.compose), out));
}

void F32Kernel::compose(Level level, const float* s, const float* b, const float* cov, BlendMode mode, float* out) {
    STRATA_AT_LEVEL(level, f32_compose(s, b, cov, static_cast<std::uint8_t>(mode.mix),
                                       static_cast<std::uint8_t>(mode.compose), out));
}

// ---------------------------------------------------------------- U8Kernel

void U8Kernel::copy_solid(Level, std::span<std::uint8_t> dst, std::array<std::uint8_t, 4> color) {
    // The fill below writes whole 32-bit words, so both the length and the address must be
    // multiples of 4.
    if (dst.size() % 4 != 0 || reinterpret_cast<std::uintptr_t>(dst.data()) % 4 != 0)
        pennon::panic("span cannot be addressed as 32-bit pixels");
    std::uint32_t word;
    // Copying the bytes into the word keeps R, G, B, A in memory order on any endianness; building
    // it with shifts would not.
    std::memcpy(&word, color.data(), 4);
    auto* p = reinterpret_cast<std::uint32_t*>(dst.data());
    std::fill(p, p + dst.size() / 4, word);
}

void U8Kernel::alpha_composite_solid(Level level, std::span<std::uint8_t> dst, std::array<std::uint8_t, 4> color,
                                     Alphas alphas) {
    check_alphas(alphas, 8);
    if (!alphas) {
        // Without coverage the count is in blocks of 64 bytes, or four columns; the covered path
        // below uses 32-byte chunks with 8 coverage bytes each. dst should therefore be a multiple
        // of the unit of the path taken.
        STRATA_AT_LEVEL(level, u8_composite_solid(dst.data(), dst.size() / 64, color.data()));
    } else {
        const std::size_t n = std::min(dst.size() / 32, alphas->size() / 8);
        STRATA_AT_LEVEL(level, u8_composite_solid_cov(dst.data(), n, color.data(), alphas->data()));
    }
}

void U8Kernel::alpha_composite_buffer(Level level, std::span<std::uint8_t> dst, std::span<const std::uint8_t> src,
                                      Alphas alphas) {
    check_alphas(alphas, 8);
    std::size_t chunks = std::min(dst.size(), src.size()) / 32;
    if (!alphas) {
        STRATA_AT_LEVEL(level, u8_composite_buffer(dst.data(), src.data(), chunks));
    } else {
        // Each chunk uses 8 coverage bytes, so 40 of them allow at most 5 chunks, which is 10
        // columns.
        chunks = std::min(chunks, alphas->size() / 8);
        STRATA_AT_LEVEL(level, u8_composite_buffer_cov(dst.data(), src.data(), chunks, alphas->data()));
    }
}

void U8Kernel::blend(Level level, std::span<std::uint8_t> dst, std::uint16_t x, std::uint16_t y,
                     BlendSource<std::uint8_t> src, BlendMode mode, Alphas alphas, const MaskRepr* mask) {
    check_alphas(alphas, 8);
    const auto mv = mask_view(mask);
    std::size_t chunks = dst.size() / 32;
    if (src.repeat) {
        // A repeated source must fill a whole chunk here, which is why a solid byte colour is laid
        // out as eight pixels and not four.
        if (src.values.size() < 32) pennon::panic("blend source shorter than one chunk");
    } else {
        chunks = std::min(chunks, src.values.size() / 32);
    }
    if (alphas) chunks = std::min(chunks, alphas->size() / 8);
    const std::uint8_t* a = alphas ? alphas->data() : nullptr;
    const MaskView* m = mv ? &*mv : nullptr;
    STRATA_AT_LEVEL(level,
                    u8_blend(dst.data(), src.values.data(), src.repeat, chunks, static_cast<std::uint8_t>(mode.mix),
                             static_cast<std::uint8_t>(mode.compose), a, m, x, y));
}

// Written as its own switch because STRATA_AT_LEVEL makes the call as a statement and drops its
// result.
std::uint8_t U8Kernel::opacity_byte(Level level, float opacity) {
    std::uint8_t b = 0;
    switch (level) {
        case Level::Fallback: b = fallback::u8_opacity_byte(opacity); break;
        case Level::Sse42: b = sse42::u8_opacity_byte(opacity); break;
        case Level::Avx2: b = avx2::u8_opacity_byte(opacity); break;
    }
    return b;
}

void U8Kernel::apply_opacity(Level level, std::span<std::uint8_t> dst, float opacity) {
    // Converted once for the whole span, so each pixel is scaled by the same byte.
    const std::uint8_t v = opacity_byte(level, opacity);
    STRATA_AT_LEVEL(level, u8_scale(dst.data(), dst.size() / 16, v));
}

void U8Kernel::apply_layer_mask(Level level, std::span<std::uint8_t> dst, const MaskRepr& mask, std::uint16_t x,
                                std::uint16_t y) {
    // The address is never null, so mask_view either returns a view or panics, and *mv below
    // always has a value.
    const auto mv = mask_view(&mask);
    const std::size_t cols = dst.size() / 16;
    check_mask_columns(x, cols);
    STRATA_AT_LEVEL(level, u8_layer_mask(dst.data(), cols, *mv, x, y));
}

std::array<std::uint8_t, 4> U8Kernel::tint_bytes(const std::array<float, 4>& c) {
    // Alpha is replaced by 1 so that one loop handles all four channels: colour is multiplied by
    // alpha, and 1 * c[3] leaves alpha itself. The input 1, 0.5, 0, 0.5 gives the bytes 128, 64,
    // 0, 128.
    const float v[4] = {c[0], c[1], c[2], 1.0f};
    std::array<std::uint8_t, 4> t{};
    for (int k = 0; k < 4; ++k) {
        float x = v[k] * c[3];
        x = x * 255.0f;
        x = x + 0.5f;
        // A comparison with NaN is false, so NaN becomes 0 here before the cast.
        x = x > 0.0f ? x : 0.0f;
        x = x < 255.0f ? x : 255.0f;
        t[k] = static_cast<std::uint8_t>(x);
    }
    return t;
}

void U8Kernel::apply_tint(Level level, std::span<std::uint8_t> dst, const Tint& tint) {
    if (tint.texel) {
        if (dst.empty()) return;
        std::array<std::uint8_t, 1024> src{};
        for (std::size_t at = 0; at < dst.size(); at += 1024) {
            const std::size_t n = std::min<std::size_t>(1024, dst.size() - at);
            // The input is copied out first so that apply reads from src while it writes to dst,
            // and the two spans don't overlap.
            std::memcpy(src.data(), dst.data() + at, n);
            tint.texel->apply(std::span<const std::uint8_t>(src.data(), n), dst.subspan(at, n), tint.texel->mult,
                              tint.texel->add);
        }
        return;
    }
    const auto t = tint_bytes(tint.color);
    const bool alpha_mask = tint.mode == strata_common::TintMode::AlphaMask;
    STRATA_AT_LEVEL(level, u8_tint(dst.data(), dst.size() / 32, t.data(), alpha_mask));
}

void U8Kernel::pack(Level level, std::span<const std::uint8_t> buf, std::uint16_t width, Region& region) {
    check_region(region, width);
    // Asks for all 16 bytes of each column whatever the region's height, unlike the float version,
    // which needs only the rows it reads.
    if (buf.size() < std::size_t{16} * width) pennon::panic("buffer shorter than the packed width");
    const std::uint8_t* src = buf.data();
    // Full-height regions take the SIMD path, which writes four rows at once; a shorter region has
    // no valid slice for the missing rows and uses the loop below.
    if (region.height == 4) {
        std::uint8_t* rows[4];
        for (int r = 0; r < 4; ++r) rows[r] = region.rows[r].data();
        STRATA_AT_LEVEL(level, u8_pack4(src, rows, width));
        return;
    }
    // Pixel by pixel straight into the row: four small stores read back as one
    // wide load would stall on every step.
    for (std::uint16_t r = 0; r < region.height; ++r) {
        std::uint8_t* row = region.rows[r].data();
        for (std::size_t c = 0; c < width; ++c) std::memcpy(row + 4 * c, src + 16 * c + 4 * r, 4);
    }
}

// Copies pixels without conversion, so a later pack restores the same bytes. For a region of
// height 2, bytes 8 to 15 of each column keep what buf held.
void U8Kernel::unpack(const Region& region, std::uint16_t width, std::span<std::uint8_t> buf) {
    check_region(region, width);
    if (buf.size() < std::size_t{16} * width) pennon::panic("buffer shorter than the loaded width");
    for (std::uint16_t r = 0; r < region.height; ++r)
        for (std::size_t c = 0; c < width; ++c) std::memcpy(&buf[16 * c + 4 * r], &region.rows[r][4 * c], 4);
}

// Takes twice as many pixels as the float version, because the byte kernel's unit is two columns;
// s, b and out each need 32 bytes.
void U8Kernel::mix(Level level, const std::uint8_t* s, const std::uint8_t* b, BlendMode mode, std::uint8_t* out) {
    STRATA_AT_LEVEL(level,
                    u8_mix(s, b, static_cast<std::uint8_t>(mode.mix), static_cast<std::uint8_t>(mode.compose), out));
}

void U8Kernel::compose(Level level, const std::uint8_t* s, const std::uint8_t* b, const std::uint8_t* cov,
                       BlendMode mode, std::uint8_t* out) {
    STRATA_AT_LEVEL(level, u8_compose(s, b, cov, static_cast<std::uint8_t>(mode.mix),
                                      static_cast<std::uint8_t>(mode.compose), out));
}

}  // namespace strata_cpu::fine
