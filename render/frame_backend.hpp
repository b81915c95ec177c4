#pragma once
// The drawing side a frame needs: the viewport, registering shapes and
// submitting a frame with its bitmap caches.
#include <memory>
#include <vector>

#include "render/bitmap_handle.hpp"
#include "render/bitmap_source.hpp"
#include "render/command_list.hpp"
#include "render/shape_distill.hpp"
#include "render/shape_handle.hpp"
#include "render/view_types.hpp"

namespace pennon_render {

// Filters come with the filter model; here they only pass through.
struct Filter;

struct BitmapCacheEntry {
    BitmapHandle handle;
    CommandList commands;
    swf::Color clear;
    std::vector<std::shared_ptr<const Filter>> filters;
};

class FrameBackend {
public:
    virtual ~FrameBackend() = default;

    // The viewport in device pixels. Any time.
    virtual ViewportSize viewport_dimensions() const = 0;
    // The new viewport; called before the first submit_frame and on every resize.
    virtual void set_viewport_dimensions(ViewportSize size) = 0;
    // Registers a distilled shape, finding its bitmap fills through `bitmaps`
    // (which may register bitmaps on this renderer); never fails: a missing
    // bitmap leaves the handle marked missing.
    virtual ShapeHandle register_shape(const DistilledShape& shape, BitmapSource& bitmaps) = 0;
    // As register_shape, with the scale the shape will mostly be drawn at as a hint.
    virtual ShapeHandle register_shape_with_scale(const DistilledShape& shape, BitmapSource& bitmaps, float) {
        return register_shape(shape, bitmaps);
    }
    // Draws one frame: the cache entries first, in order, then `commands` over
    // `clear`. Takes both over; every bitmap they name is registered here.
    virtual void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> caches) = 0;
    // The stage quality later frames are drawn at.
    virtual void set_quality(StageQuality quality) = 0;
    // Waits for the frame the renderer may still draw on another thread.
    virtual void finish_frame_in_flight() {}
};

}  // namespace pennon_render
