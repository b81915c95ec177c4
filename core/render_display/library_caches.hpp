#pragma once
// The cache slots whose textures the library may let go of: every slot that
// was drawn with a texture, held weakly. A slot leaves the list when it gives
// its texture back or dies; registering it again is its owner's business.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/display/bitmap_cache.hpp"

namespace pennon_render_display {

class LibraryCaches {
public:
    // Spares a slot whose texture it answers true for.
    using Keep = std::function<bool(const pennon_render::BitmapHandle&, const pennon_display::CacheSlot&)>;

    // Listed once, the first time the slot is drawn.
    void add(const pennon_display::CacheSlotRef& slot);
    std::size_t size() const { return slots_.size(); }

    // Slots not drawn since frame `since` give their textures back; the bytes.
    std::uint64_t release_idle_caches(std::uint32_t since);
    // The same, sparing the slots `keep` holds on to.
    std::uint64_t release_idle_caches_keeping(std::uint32_t since, const Keep& keep);
    // Caches of objects that left the display list: slots still used by an
    // object on the list, and those `keep` holds on to, stay.
    pennon_display::ReleasedCaches release_left_caches(
        std::uint32_t since, const std::unordered_set<const pennon_display::CacheSlot*>& in_use, const Keep& keep);

private:
    std::vector<std::weak_ptr<pennon_display::CacheSlot>> slots_;
};

}  // namespace pennon_render_display
