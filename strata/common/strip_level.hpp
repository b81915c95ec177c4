#pragma once
// Plain-data interface between the strip routines and their per-level bodies.
#include <array>
#include <cstddef>
#include <cstdint>

#include "strata/common/geometry.hpp"
#include "strata/common/strip.hpp"
#include "strata/common/tile.hpp"

namespace strata_common {

struct StripRenderIn {
    const Tile* tiles;
    std::size_t n_tiles;
    const Line* lines;
    const float* partial;  // 4 per tile row
    const std::int16_t* coarse;
    const std::uint32_t* active;
    std::uint32_t rows;       // tile rows R
    std::uint16_t row_end_x;  // W
    bool culled;
    bool even_odd;
    std::int32_t threshold;  // -1: none
    std::uint32_t row0;      // the lines' tile row of the target's first row
};

// Output buffers are sized by the caller for the worst case.
struct StripOut {
    Strip* strips;
    std::size_t n_strips;
    std::uint8_t* alphas;  // alphas[0] is absolute alpha index alpha_base
    std::size_t n_alphas;
    std::uint64_t alpha_base;
    bool overflow;           // a strip's alpha index would not fit 31 bits
    bool sentinel_if_empty;  // intersect: close with a sentinel even when nothing was written
    std::size_t max_strips;  // room the caller made
    std::size_t max_alphas;
};

struct IntersectView {
    const Strip* strips;
    std::size_t n_strips;
    const std::uint8_t* alphas;
    std::size_t n_alphas;
};

#define STRATA_STRIP_DECL(ns)                                                                        \
    namespace ns {                                                                                   \
    void strip_render(const StripRenderIn& in, StripOut& out);                                       \
    void intersect(const IntersectView& a, const IntersectView& b, StripOut& out);                   \
    /* out[i] = (a[i] * b[i] + 255) >> 8 for n bytes (n a multiple of 16). */                        \
    void mul_alphas(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t n); \
    }
STRATA_STRIP_DECL(fallback)
STRATA_STRIP_DECL(sse42)
STRATA_STRIP_DECL(avx2)
#undef STRATA_STRIP_DECL

}  // namespace strata_common
