/*
 * Decides when a stay on the GPU is due to drop CPU pixels, and drops them. A stay is known by its
 * entry time: count() tallies its frames and stay_release_due() only reads the record, so the
 * caller must set handled_entry once it acts, or the next frame would be due again. release_from()
 * lists the bitmaps whose pixels went, for lose() to mark later.
 */
#include "render/software/hybrid/frame_path/released_caches.hpp"

#include <algorithm>

#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/memory/cache_list.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

void StayRecord::count(std::optional<pennon_platform::Instant> entry) {
    if (entry != counted_entry) {
        counted_entry = entry;
        frames = 0;
    }
    ++frames;
}

StayRelease stay_release_due(const StayRecord& stay, Side side, std::optional<pennon_platform::Instant> entry,
                             pennon_platform::Instant now, bool memory_tight, bool self_check_runs) {
    if (side != Side::Gpu || !entry || entry == stay.handled_entry) return StayRelease::No;
    // Time is tested before memory, so at exactly 10 s the answer is Stayed even when memory is
    // tight.
    if (now >= *entry && now - *entry >= std::chrono::seconds(10)) return StayRelease::Stayed;
    if (memory_tight && !self_check_runs && stay.counted_entry == entry && stay.frames >= 2) return StayRelease::Tight;
    return StayRelease::No;
}

ReleasedCaches::Released ReleasedCaches::release_from(TwinRegistry& registry, std::uint64_t side_id,
                                                      std::uint64_t frame) {
    Released out;
    auto& list = registry.bitmaps;
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    for (const auto& weak : list) {
        auto held = weak.lock();
        auto* bitmap = held ? dynamic_cast<SoftBitmap*>(held.get()) : nullptr;
        if (bitmap == nullptr || bitmap->origin != bitmap_stats::Origin::Cache) continue;
        const std::uint64_t version = bitmap->version.load();
        // Stays empty when this side has no current twin: one made at version 4 of a bitmap now at
        // version 5 is stale, so the CPU pixels are kept.
        std::optional<bool> shown;
        bitmap->with_gpu([&](pennon_render_software::Twin* any) {
            const auto* twin = dynamic_cast<const Twin*>(any);
            if (twin != nullptr && twin->side == side_id && twin->version == version) shown = twin->last_frame == frame;
        });
        if (!shown) continue;
        // Pixels already gone were let go after a GPU frame, and listed then.
        if (!bitmap->let_go()) continue;
        ++(*shown ? out.held : out.not_shown);
        out.bytes += bitmap->bytes;
        released_.push_back(weak);
    }
    return out;
}

std::size_t ReleasedCaches::lose() { return lose_all(released_); }

}  // namespace pennon_render_software::hybrid
