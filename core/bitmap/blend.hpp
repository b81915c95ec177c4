#pragma once
// Source-over blend of premultiplied pixel rows, at the processor's SIMD level.
#include <cstddef>

#include "core/bitmap/color.hpp"
#include "strata/common/simd/level.hpp"

namespace pennon_bitmap {

// dst = src over dst, pixel by pixel; `opaque` keeps the alpha at 255. The rows
// may be the same memory or apart, not partly overlapping.
void blend_row(Color* dst, const Color* src, std::size_t pixels, bool opaque);
// The level blend_row uses (detected at first use); set by tests comparing levels.
strata_common::simd::Level blend_level();
void set_blend_level(strata_common::simd::Level level);
void blend_row_at(strata_common::simd::Level level, Color* dst, const Color* src, std::size_t pixels, bool opaque);
// The plain formula, the reference of every level.
void blend_row_reference(Color* dst, const Color* src, std::size_t pixels, bool opaque);

}  // namespace pennon_bitmap
