#pragma once
// The display side of the render entry's upkeep: caches of objects that left
// the display list, kept through a room join or parked until a later picture
// was handed over, and the BitmapData bookkeeping that lets go of decoded
// pixels and textures not drawn lately.
#include <cstdint>
#include <vector>

#include "core/bitmap/bitmap_tracking.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/room_join.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_render_display {

class RenderUpkeep {
public:
    // Before drawing, with the pictures handed over so far: parked slots go
    // once a later picture was handed over.
    void before_draw(pennon_render::CachePolicy& renderer, std::uint64_t renders);
    // After the stage was drawn as render `render_number`; `joining`: a room
    // join is under way.
    void after_draw(pennon_core::UpdateContext& ctx, std::uint32_t render_number, bool joining, std::uint64_t renders);
    // At the start of a frame (see StageRenderer::frame_started).
    void frame_started(pennon_core::UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before, bool joining,
                       std::uint64_t renders);

    // The periodic sweep: cache slots not drawn since the last sweep go,
    // sparing those `keep` holds on to; the number of textures let go.
    std::uint32_t periodic_release(const LibraryCaches::Keep& keep);

    pennon_bitmap::BitmapTracking& tracking() { return tracking_; }
    LibraryCaches& caches() { return caches_; }
    const RemovedCaches& removed() const { return removed_; }

private:
    void take(const pennon_render::RenderBackend& renderer, std::vector<pennon_display::CacheSlotRef> slots,
              bool joining, std::uint64_t renders);
    void drop_parked(pennon_render::CachePolicy& renderer);

    pennon_bitmap::BitmapTracking tracking_;
    LibraryCaches caches_;
    std::uint32_t last_sweep_ = 0;
    RemovedCaches removed_;
    // How much of the removed-objects list the frame run already looked at.
    std::size_t removed_mark_ = 0;
};

}  // namespace pennon_render_display
