/*
 * Keeps a weak list of cache slots and sweeps it to get idle textures back. The `registered` mark
 * lets a slot in once, and a sweep drops the entries that have died or whose release_idle returns
 * a byte count, adding up those bytes.
 */
#include "core/render_display/library_caches.hpp"

#include <algorithm>

namespace pennon_render_display {

using pennon_display::CacheSlot;

void LibraryCaches::add(const pennon_display::CacheSlotRef& slot) {
    if (!slot || slot->registered) return;
    slot->registered = true;
    slots_.push_back(slot);
}

std::uint64_t LibraryCaches::release_idle_caches(std::uint32_t since) { return release_idle_caches_keeping(since, {}); }

std::uint64_t LibraryCaches::release_idle_caches_keeping(std::uint32_t since, const Keep& keep) {
    std::uint64_t bytes = 0;
    std::erase_if(slots_, [&](const std::weak_ptr<CacheSlot>& weak) {
        auto slot = weak.lock();
        if (!slot) return true;
        // `keep` may be empty, as release_idle_caches passes it, and calling an empty
        // std::function throws, so it is tested first.
        if (keep && slot->texture && keep(slot->texture, *slot)) return false;
        auto released = slot->release_idle(since);
        // No value means the slot stays listed; a count of zero still removes it.
        if (!released) return false;
        bytes += *released;
        return true;
    });
    return bytes;
}

pennon_display::ReleasedCaches LibraryCaches::release_left_caches(std::uint32_t since,
                                                                  const std::unordered_set<const CacheSlot*>& in_use,
                                                                  const Keep& keep) {
    pennon_display::ReleasedCaches out;
    std::erase_if(slots_, [&](const std::weak_ptr<CacheSlot>& weak) {
        auto slot = weak.lock();
        if (!slot) return true;
        if (in_use.contains(slot.get())) return false;
        if (keep && slot->texture && keep(slot->texture, *slot)) return false;
        auto released = slot->release_idle(since);
        if (!released) return false;
        out.bytes += *released;
        // A slot that gave back zero bytes leaves the list without counting as a texture.
        if (*released != 0) ++out.textures;
        return true;
    });
    return out;
}

}  // namespace pennon_render_display
