#pragma once
// A display filter run from a rectangle of one BitmapData into another.
#include <cstdint>

#include "core/bitmap/pixel_ops.hpp"
#include "render/filters.hpp"

namespace pennon_bitmap {

// Through the renderer when it supports the filter (the target becomes
// GPU-dirty); otherwise the rectangle is copied unfiltered. Nothing for an
// empty rectangle or when a texture can't be had.
void apply_filter(RenderBackend& renderer, const BitmapData& target, const BitmapData& source, const IntRect& src,
                  std::int32_t dest_x, std::int32_t dest_y, const pennon_render::Filter& filter);

}  // namespace pennon_bitmap
