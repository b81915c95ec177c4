#pragma once
// The display side of the render entry's upkeep: caches of objects that left
// the display list, parked until a later picture was handed over, and the
// BitmapData bookkeeping that lets go of decoded pixels and textures not drawn
// lately.
#include <cstdint>
#include <vector>

#include "core/bitmap/bitmap_tracking.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/render_display/library_caches.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_render_display {

class RenderUpkeep {
public:
    // After the stage was drawn as render `render_number`.
    void after_draw(pennon_core::UpdateContext& ctx, std::uint32_t render_number);
    // At the start of a frame (see StageRenderer::frame_started).
    void frame_started(pennon_core::UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before);

    // The periodic sweep: cache slots not drawn since the last sweep go; the
    // number of textures let go.
    std::uint32_t periodic_release();

    pennon_bitmap::BitmapTracking& tracking() { return tracking_; }
    LibraryCaches& caches() { return caches_; }
    std::size_t parked() const { return parked_.size(); }

private:
    void drop_parked(pennon_core::UpdateContext& ctx);

    pennon_bitmap::BitmapTracking tracking_;
    LibraryCaches caches_;
    std::uint32_t last_sweep_ = 0;
    std::vector<pennon_display::CacheSlotRef> parked_;
    // Renders after which the parked slots may go: a later picture was drawn.
    std::uint32_t parked_at_ = 0;
    // How much of the removed-objects list the frame run already looked at.
    std::size_t removed_mark_ = 0;
};

}  // namespace pennon_render_display
