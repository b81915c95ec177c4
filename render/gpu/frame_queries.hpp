#pragma once
// The order bitmap caches are drawn in, command lists drawn at another scale,
// and what the host learns of the frames drawn (the backend's members are in
// frame_queries.cpp).
#include "render/backend.hpp"

#include <cstdint>
#include <vector>

namespace pennon_render_gpu {

// The entries ordered so that a cache drawing another cache's texture comes
// after it: grouped by that depth, input order within a depth. A cache that
// draws its own or a later entry's texture leaves the order as it came.
std::vector<pennon_render::BitmapCacheEntry> in_drawing_order(std::vector<pennon_render::BitmapCacheEntry> entries);

// Every transform of the list (nested lists too) becomes `by` times it, and
// bitmaps are smoothed; blend bounds are mapped by `by`.
void scale_commands(pennon_render::CommandList& commands, const pennon_render::Matrix& by);

// The last frame's redraw as the backend keeps it: kind 0 nothing, 1 the
// whole target, 2 the listed rectangles, with the viewport's size.
struct LastRegions {
    std::vector<pennon_render::PixelRegion> rects;
    std::uint32_t width = 0, height = 0;
    std::uint8_t kind = 0;
};

}  // namespace pennon_render_gpu
