#pragma once
// Sparse strip rendering: sorted tiles of one path become strips with exact
// area coverage under the non-zero or even-odd rule.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/geometry.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/common/strip.hpp"
#include "strata/common/tile.hpp"

namespace strata_common::strip {

// Appends the path's strips (then a sentinel, when any strip was written) and
// coverage bytes. With an aliasing threshold every byte becomes 0 or 255.
void render(simd::Level level, const Tiles& tiles, std::vector<Strip>& strips, std::vector<std::uint8_t>& alphas,
            FillRule fill_rule, std::optional<std::uint8_t> aliasing_threshold, std::span<const Line> lines);

}  // namespace strata_common::strip
