#pragma once
// Rectangle fast path: the strips of an axis-aligned rectangle in device pixels,
// written directly with exact area coverage at its edges.
#include <cstdint>
#include <vector>

#include "strata/common/simd/level.hpp"
#include "strata/common/strip.hpp"

namespace strata_common::rect {

// Appends the rectangle's strips and a sentinel (nothing at all for an empty
// rectangle); alpha indices are absolute positions in alphas.
void render(simd::Level level, double x0, double y0, double x1, double y1, std::vector<Strip>& strips,
            std::vector<std::uint8_t>& alphas);

}  // namespace strata_common::rect
