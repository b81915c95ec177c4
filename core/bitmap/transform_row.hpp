#pragma once
// The colour transform of a row of premultiplied pixels, at the processor's
// SIMD level (the level blend_row uses).
#include <cstddef>

#include "core/bitmap/pixel_ops.hpp"
#include "strata/common/simd/level.hpp"

namespace pennon_bitmap {

void transform_row(Color* px, std::size_t pixels, const ChannelTransform& ct, bool transparent);
void transform_row_at(strata_common::simd::Level level, Color* px, std::size_t pixels, const ChannelTransform& ct,
                      bool transparent);
// The plain formula, the reference of every level.
void transform_row_reference(Color* px, std::size_t pixels, const ChannelTransform& ct, bool transparent);

}  // namespace pennon_bitmap
