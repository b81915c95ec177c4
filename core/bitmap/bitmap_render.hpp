#pragma once
// A BitmapData added to a frame or offscreen render.
#include "core/bitmap/bitmap_tracking.hpp"
#include "render/command_list.hpp"

namespace pennon_bitmap {

struct BitmapRenderTarget {
    RenderBackend& renderer;
    pennon_render::CommandList& commands;
    BitmapTracking& tracking;
    // BitmapData.draw: a first decode is never deferred.
    bool offscreen = false;
};

// Draws the whole bitmap under `transform`; nothing when disposed, when its
// texture can't be had, or while a first decode waits for memory.
void render_bitmap_data(const BitmapData& bd, BitmapRenderTarget& target, const pennon_render::Transform& transform,
                        bool smoothing, pennon_render::PixelSnapping snapping);

}  // namespace pennon_bitmap
