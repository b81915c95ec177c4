#pragma once
// Path flattening: a Bezier path under an affine map becomes device-pixel lines
// within 0.25 pixel, every subpath closed, curves outside the cull rectangle
// dropped or replaced by their chord, and paths holding NaN dropped whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/simd/level.hpp"

namespace strata_common {

// Scratch of the cubic work, owned by the caller and reused across calls.
struct FlattenCtx {
    Point32 even_pts[20]{};
    Point32 odd_pts[16]{};
    float a0[16]{};
    float da[16]{};
    float u0[16]{};
    float uscale[16]{};
    float val[16]{};
    std::size_t n_quads = 0;
    std::vector<Point32> flattened_cubics;
};

namespace flatten {

inline constexpr double TOL = 0.25;
// Segments of one curve are capped so that absurd coordinates cannot ask for
// unbounded memory; curves within any 65535-pixel target need far fewer.
inline constexpr std::uint32_t MAX_CURVE_SEGMENTS = 1u << 16;

// The whole tile rows above a target at picture row `oy`: its lines keep them,
// and the tiles count rows from there (Tiles::row0).
inline std::uint32_t origin_rows(std::int32_t oy) { return oy > 0 ? static_cast<std::uint32_t>(oy) / 4u : 0u; }

// Clears line_buf and fills it with the lines of the path (see file comment).
// A target that is part of a larger picture, at `origin` in it, gets the lines
// a drawing of the whole picture makes, moved left by origin x and up by what
// is left of origin y after its whole tile rows (origin_rows): the path is
// flattened in the picture's space, and a float moved up by a band's top
// would lose bits above it, so that both round alike.
void fill(simd::Level level, std::span<const curve::PathEl> path, const curve::Affine& transform,
          std::vector<Line>& line_buf, FlattenCtx& ctx, RectU16 cull, std::array<std::int32_t, 2> origin = {0, 0});

}  // namespace flatten
}  // namespace strata_common
