#pragma once
// The fine kernels' per-pixel operations on wide-tile buffers: column-major,
// 16 values per pixel column (rows 0 to 3, each premultiplied R, G, B, A),
// 32-bit floats in F32Kernel and bytes in U8Kernel. Coverage ("alphas") is
// one byte per pixel in the same order. Every operation runs at the SIMD level
// it is given and checks its preconditions (a breach is a panic).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "strata/common/paint.hpp"
#include "strata/common/simd/level.hpp"

namespace strata_cpu::fine {

using Level = strata_common::simd::Level;
using strata_common::BlendMode;
using strata_common::MaskRepr;
using strata_common::Tint;

// Up to four rows of the target (4 bytes per pixel), starting at the first
// column to store or load.
struct Region {
    std::array<std::span<std::uint8_t>, 4> rows{};
    std::uint16_t y = 0;       // band index
    std::uint16_t width = 0;   // pixels per row slice
    std::uint16_t height = 0;  // valid rows, 1 to 4
};

// The source of a blend: one column (colour repeated) or a buffer span.
template <class T>
struct BlendSource {
    std::span<const T> values;
    bool repeat = false;
    static BlendSource solid(std::span<const T> one_unit) { return {one_unit, true}; }
    static BlendSource buffer(std::span<const T> span) { return {span, false}; }
};

struct F32Kernel {
    using Alphas = std::optional<std::span<const std::uint8_t>>;
    static void copy_solid(Level level, std::span<float> dst, std::array<float, 4> color);
    static void alpha_composite_solid(Level level, std::span<float> dst, std::array<float, 4> color, Alphas alphas);
    static void alpha_composite_buffer(Level level, std::span<float> dst, std::span<const float> src, Alphas alphas);
    // Any blend mode; x, y locate the span's first column and top row for the mask.
    static void blend(Level level, std::span<float> dst, std::uint16_t x, std::uint16_t y, BlendSource<float> src,
                      BlendMode mode, Alphas alphas, const MaskRepr* mask);
    static void apply_opacity(Level level, std::span<float> dst, float opacity);
    static void apply_layer_mask(Level level, std::span<float> dst, const MaskRepr& mask, std::uint16_t x,
                                 std::uint16_t y);
    static void apply_tint(Level level, std::span<float> dst, const Tint& tint);
    // Buffer (starting at the first column to store) to target bytes and back.
    static void pack(std::span<const float> buf, std::uint16_t width, Region& region);
    static void unpack(const Region& region, std::uint16_t width, std::span<float> buf);
    // One column: mix and compose of the blend mode (cov: 16 factors or null).
    static void mix(Level level, const float* s, const float* b, BlendMode mode, float* out);
    static void compose(Level level, const float* s, const float* b, const float* cov, BlendMode mode, float* out);
};

struct U8Kernel {
    using Alphas = std::optional<std::span<const std::uint8_t>>;
    static void copy_solid(Level level, std::span<std::uint8_t> dst, std::array<std::uint8_t, 4> color);
    static void alpha_composite_solid(Level level, std::span<std::uint8_t> dst, std::array<std::uint8_t, 4> color,
                                      Alphas alphas);
    static void alpha_composite_buffer(Level level, std::span<std::uint8_t> dst, std::span<const std::uint8_t> src,
                                       Alphas alphas);
    static void blend(Level level, std::span<std::uint8_t> dst, std::uint16_t x, std::uint16_t y,
                      BlendSource<std::uint8_t> src, BlendMode mode, Alphas alphas, const MaskRepr* mask);
    static void apply_opacity(Level level, std::span<std::uint8_t> dst, float opacity);
    static std::uint8_t opacity_byte(Level level, float opacity);
    static void apply_layer_mask(Level level, std::span<std::uint8_t> dst, const MaskRepr& mask, std::uint16_t x,
                                 std::uint16_t y);
    static void apply_tint(Level level, std::span<std::uint8_t> dst, const Tint& tint);
    static std::array<std::uint8_t, 4> tint_bytes(const std::array<float, 4>& color);
    static void pack(Level level, std::span<const std::uint8_t> buf, std::uint16_t width, Region& region);
    static void unpack(const Region& region, std::uint16_t width, std::span<std::uint8_t> buf);
    // Eight pixels (32 bytes): mix and compose of the blend mode (cov: 32 bytes or null).
    static void mix(Level level, const std::uint8_t* s, const std::uint8_t* b, BlendMode mode, std::uint8_t* out);
    static void compose(Level level, const std::uint8_t* s, const std::uint8_t* b, const std::uint8_t* cov,
                        BlendMode mode, std::uint8_t* out);
};

}  // namespace strata_cpu::fine
