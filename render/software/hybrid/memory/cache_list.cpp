/*
 * Tracks cache bitmaps through weak references, so being listed doesn't keep one alive. A walk
 * locks an entry before use and skips it if the bitmap has died or isn't a SoftBitmap. Losing a
 * bitmap sets its flag first and then releases its GPU copy.
 */
#include "render/software/hybrid/memory/cache_list.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software::hybrid {

void mark_cache_lost(SoftBitmap& bitmap) {
    bitmap.lost.store(true);
    // Taken under the bitmap's own lock; freed here on the drawing thread.
    auto twin = bitmap.take_gpu();
    twin.reset();
}

std::size_t lose_all(std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>>& caches) {
    std::size_t lost = 0;
    // The caller's list is already empty while the old entries are walked.
    for (const auto& weak : std::exchange(caches, {})) {
        auto held = weak.lock();
        if (auto* soft = held ? dynamic_cast<SoftBitmap*>(held.get()) : nullptr) {
            mark_cache_lost(*soft);
            ++lost;
        }
    }
    return lost;
}

void CacheList::note_cache(const pennon_render::BitmapHandle& handle, std::uint64_t publication) {
    const std::size_t n = made_.size();
    // A sweep that leaves 156 of 256 entries runs again at 256; one that removes nothing waits
    // until 512.
    if (n >= 256 && std::has_single_bit(n)) {
        std::erase_if(made_, [](const Made& m) { return m.bitmap.expired(); });
    }
    made_.push_back({handle, publication});
}

std::uint64_t CacheList::cache_bytes(std::uint64_t publishes) const {
    std::uint64_t total = 0;
    for (const auto& m : made_) {
        // With publishes at 5, entries noted at 4 or 5 are skipped and 3 counts; 0 turns this test
        // off.
        if (publishes != 0 && m.publication + 1 >= publishes) continue;
        auto held = m.bitmap.lock();
        auto* soft = held ? dynamic_cast<SoftBitmap*>(held.get()) : nullptr;
        if (soft == nullptr || soft->origin != bitmap_stats::Origin::Cache || soft->away.load()) continue;
        if (soft->bytes > 131'071) total += soft->bytes;
    }
    return total;
}

std::size_t CacheList::lose_past(std::uint32_t limit) {
    std::size_t lost = 0;
    for (const auto& m : made_) {
        auto held = m.bitmap.lock();
        auto* soft = held ? dynamic_cast<SoftBitmap*>(held.get()) : nullptr;
        // One side past the limit is enough.
        if (soft == nullptr || (soft->width() <= limit && soft->height() <= limit)) continue;
        mark_cache_lost(*soft);
        ++lost;
    }
    return lost;
}

}  // namespace pennon_render_software::hybrid
