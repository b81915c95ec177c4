// Cache records, their reuse of textures, and the marks and sweeps that send
// caches to be redrawn or give their textures back.
#include "core/display/bitmap_cache.hpp"

#include <cmath>
#include <limits>

#include "core/display/kinds.hpp"

namespace pennon_display {

void BitmapCacheDelete::operator()(BitmapCache* c) const noexcept { delete c; }

namespace {

// Counts the allocated size, not the drawn part, at four bytes a pixel. The first factor is
// widened so that large sides don't overflow 32 bits.
std::uint64_t texture_bytes(const CacheSlot& s) { return std::uint64_t{s.alloc_width} * s.alloc_height * 4; }

// A side rounded up to a multiple of 64; a side whose rounding overflows keeps its value.
std::uint32_t round64(std::uint32_t n) {
    // Computed in 64 bits so that adding 63 can't wrap: 64 stays 64, 65 becomes 128 and 0 stays 0.
    const std::uint64_t r = (std::uint64_t{n} + 63) / 64 * 64;
    return r > std::numeric_limits<std::uint32_t>::max() ? n : static_cast<std::uint32_t>(r);
}

// The largest allocation a drawing of side n may reuse.
std::uint64_t reuse_limit(std::uint32_t n) {
    const std::uint64_t rounded = (std::uint64_t{n} + 63) / 64 * 64;
    // Callers compare with "less than", so the limit itself is refused. For n = 100 it is max(128,
    // 200) + 64 = 264; for n = 10 it is max(64, 20) + 64 = 128.
    return std::max(rounded, 2 * std::uint64_t{n}) + 64;
}

// Calls `f` on every object of the subtree of `root`, parents first.
template <class F>
void each_in_subtree(const DisplayObject& root, F&& f) {
    // An explicit stack keeps deep trees from using up the call stack.
    std::vector<DisplayObject> todo{root};
    while (!todo.empty()) {
        DisplayObject o = std::move(todo.back());
        todo.pop_back();
        f(o);
        if (!o.is_container()) continue;
        const auto* c = container_of(o);
        if (!c) continue;
        const auto& list = c->render_list_ref();
        // Pushed in reverse so that the first child is popped, and visited, first.
        for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back(*it);
    }
}

}  // namespace

std::optional<std::uint64_t> CacheSlot::release_idle(std::uint32_t before_frame) {
    // A slot drawn in `before_frame` itself is not idle: with 10, a slot last drawn in frame 9 is
    // released and one drawn in 10 is kept.
    if (last_drawn >= before_frame) return std::nullopt;
    // Lets CacheSlotList::add() enter the slot again if it is drawn later.
    registered = false;
    key.reset();
    const bool had = texture != nullptr;
    texture.reset();
    // The allocated sizes outlive the texture, so the bytes can still be computed after the reset.
    return had ? texture_bytes(*this) : 0;
}

void BitmapCache::invalidate() {
    // NaN differs from every number, itself included, so is_dirty() reports true until a real
    // matrix is stored. The texture stays and may be drawn into again.
    matrix[0] = std::numeric_limits<float>::quiet_NaN();
    bounds_memo.reset();
}

void BitmapCache::clear() {
    kept_direct.reset();
    kept_scroll.reset();
    if (is_slot_shared()) {
        take_fresh_slot();
        return;
    }
    slot->texture.reset();
    slot->key.reset();
}

bool BitmapCache::is_invalidated() const {
    if (std::isnan(matrix[0])) return true;
    // A kept placement means the object was drawn without a texture of its own, so a missing
    // texture is no reason to redraw it.
    if (!kept_direct && !kept_scroll) return !has_texture();
    return false;
}

bool BitmapCache::is_dirty(float a, float b, float c, float d, std::uint32_t w, std::uint32_t h) const {
    if (a != matrix[0] || b != matrix[1] || c != matrix[2] || d != matrix[3] || w != width || h != height) return true;
    return is_unusable();
}

bool BitmapCache::is_unusable() const {
    if (kept_direct || kept_scroll) return false;
    return !has_texture();
}

bool BitmapCache::can_draw_in_place(std::uint32_t w, std::uint32_t h, bool exact) const {
    // Drawing into a shared slot would change what the other holders show.
    if (is_slot_shared() || !has_texture()) return false;
    const auto& s = *slot;
    if (w > s.alloc_width) return false;
    if (exact) return s.alloc_width == w && s.alloc_height == h;
    // Neither too small nor wastefully large: a 100 by 100 drawing fits a 128 by 128 texture, but
    // not one of 512 by 512, as the limit for 100 is 264.
    return s.alloc_width < reuse_limit(w) && h <= s.alloc_height && s.alloc_height < reuse_limit(h);
}

bool BitmapCache::would_make_texture(std::uint32_t w, std::uint32_t h, bool exact) const {
    if (!slot->texture) return true;
    if (is_slot_shared()) return false;
    return !can_draw_in_place(w, h, exact);
}

std::optional<std::pair<pennon_render::BitmapHandle, std::pair<std::uint32_t, std::uint32_t>>> BitmapCache::texture_for(
    const MakeTexture& make, std::uint32_t w, std::uint32_t h, bool exact, bool allowed) {
    if (can_draw_in_place(w, h, exact)) {
        slot->drawn_width = w;
        slot->drawn_height = h;
        return std::pair{slot->texture, std::pair{w, h}};
    }
    // The shared slot is left before the key is reset, or the other holders would lose their key.
    if (is_slot_shared()) take_fresh_slot();
    slot->key.reset();
    if (w == 0 || h == 0 || !allowed) {
        clear();
        return std::nullopt;
    }
    // The slack from rounding lets a slightly larger drawing reuse the texture later: 100 by 50
    // allocates 128 by 64.
    std::uint32_t aw = exact ? w : round64(w), ah = exact ? h : round64(h);
    auto made = make(aw, ah);
    // Falls back to the plain size when the rounded one can't be made; if rounding changed
    // nothing, the same request is not repeated.
    if (!made && (aw != w || ah != h)) {
        made = make(w, h);
        if (made) aw = w, ah = h;
    }
    slot->drawn_width = w;
    slot->drawn_height = h;
    if (!made) {
        slot->texture.reset();
        return std::nullopt;
    }
    // Stored after success only, so that the sizes describe the texture now held.
    slot->alloc_width = aw;
    slot->alloc_height = ah;
    slot->texture = std::move(*made);
    return std::pair{slot->texture, std::pair{w, h}};
}

void CacheSlotList::add(const CacheSlotRef& slot) {
    // The flag keeps a slot from being listed twice. The list holds weak references, so it does
    // not keep slots alive.
    if (!slot || slot->registered) return;
    slot->registered = true;
    slots_.push_back(slot);
}

std::uint64_t CacheSlotList::release_idle(std::uint32_t before_frame) {
    std::uint64_t bytes = 0;
    std::erase_if(slots_, [&](const std::weak_ptr<CacheSlot>& weak) {
        auto slot = weak.lock();
        // Entries whose slot is gone are dropped too; slots that are not idle stay listed.
        if (!slot) return true;
        auto released = slot->release_idle(before_frame);
        if (!released) return false;
        bytes += *released;
        return true;
    });
    return bytes;
}

void recheck_cache_as_bitmap(const DisplayObject& o) {
    auto& b = o.base_mut();
    if (!b.has(flag::CACHE_AS_BITMAP) && b.filters.empty()) {
        b.bitmap_cache.reset();
        return;
    }
    // An existing cache is kept, so changing filters does not throw its texture away.
    if (!b.bitmap_cache) b.bitmap_cache.reset(new BitmapCache());
}

void invalidate_bitmap_caches(const DisplayObject& root) {
    each_in_subtree(root, [](const DisplayObject& o) {
        if (auto& cache = o.base_mut().bitmap_cache) cache->invalidate();
    });
}

// The pointers own nothing and serve to identify slots while their caches hold them; objects
// sharing a slot add one entry.
std::unordered_set<const CacheSlot*> cache_slots_below(const DisplayObject& root) {
    std::unordered_set<const CacheSlot*> slots;
    each_in_subtree(root, [&](const DisplayObject& o) {
        if (const auto& cache = o.base().bitmap_cache) slots.insert(cache->slot.get());
    });
    return slots;
}

ReleasedCaches release_removed_caches(std::vector<DisplayObject>& removed, std::size_t limit,
                                      std::optional<std::uint32_t> drawing_frame, std::vector<CacheSlotRef>& parked) {
    ReleasedCaches out;
    std::vector<DisplayObject> keep;
    std::size_t examined = 0;
    for (auto& o : removed) {
        // Objects past the limit are kept unexamined, in their order, for a later call.
        if (examined++ >= limit) {
            keep.push_back(std::move(o));
            continue;
        }
        bool marked = false;
        DisplayObject top = o;
        // Looks for a removal mark on the object or an ancestor, and finds the root. An unmarked
        // object whose root is the stage is back on display: it leaves the queue with its caches
        // intact.
        for (std::optional<DisplayObject> cur = o; cur; cur = cur->base().parent) {
            marked = marked || cur->base().has(flag::REMOVED_FROM_LIST);
            top = *cur;
        }
        if (!marked && top.kind() == Kind::Stage) {
            o.base_mut().set(flag::RELEASE_QUEUED, false);
            continue;
        }
        bool drawn_now = false;
        each_in_subtree(o, [&](const DisplayObject& d) {
            auto& cache = d.base_mut().bitmap_cache;
            if (!cache) return;
            // A cache drawn in the frame being drawn must keep its slot, so the object is queued
            // again. The other caches of its subtree are still released in this pass.
            if (drawing_frame && *drawing_frame == cache->drawn_frame) {
                drawn_now = true;
                return;
            }
            if (!cache->slot->texture) return;
            // The cache gets an empty slot at once, because its methods use `slot` without a null
            // check.
            auto old = std::exchange(cache->slot, std::make_shared<CacheSlot>());
            // A slot with another holder adds nothing to the totals.
            if (old.use_count() == 1) {
                out.bytes += texture_bytes(*old);
                ++out.textures;
            }
            // Parking keeps the texture alive until the caller drops the reference.
            parked.push_back(std::move(old));
        });
        if (drawn_now) {
            keep.push_back(std::move(o));
        } else {
            // Cleared only when the object leaves the queue, so the flag stays set on objects kept
            // for another look.
            o.base_mut().set(flag::RELEASE_QUEUED, false);
        }
    }
    removed = std::move(keep);
    return out;
}

}  // namespace pennon_display
