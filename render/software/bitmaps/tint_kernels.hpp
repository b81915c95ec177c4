#pragma once
// The tint routine's pieces, one per way of walking the pixels. Every piece
// gives the same bytes as the per-pixel formulas; the dispatch in tint.cpp
// chooses between them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/software/filters/support.hpp"

#define PENNON_TINT_SIMD_DECLS                                                                            \
    /* Whole groups of pixels from the start (4 at SSE4.2, 8 at AVX2), float path;      */                \
    /* answers the pixels done.                                                         */                \
    std::size_t tint_groups(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const float* mult, \
                            const float* add);

namespace pennon_render_software::tint_simd::sse42 {
PENNON_TINT_SIMD_DECLS
}
namespace pennon_render_software::tint_simd::avx2 {
PENNON_TINT_SIMD_DECLS
}
#undef PENNON_TINT_SIMD_DECLS

namespace pennon_render_software::tint_simd {

using Four = std::array<float, 4>;

// Adds all 0: the integer formulas, pixel by pixel.
void integer_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult);
// The float formulas, pixel by pixel.
void float_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult, const Four& add);
// The float formulas through tables of every (alpha, channel) pair.
void table_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult, const Four& add);

// Pixels from which the tables pay off (more than 262,140 bytes).
inline constexpr std::size_t TABLES_FROM = 65'536;

// The whole routine as run at `level`, tables allowed or not.
void tint_at(blur_simd::Level level, bool tables, const std::uint8_t* src, std::uint8_t* dst, std::size_t n,
             const Four& mult, const Four& add);

}  // namespace pennon_render_software::tint_simd
