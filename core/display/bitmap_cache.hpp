#pragma once
// The bitmap cache of an object drawn through an offscreen texture
// (cacheAsBitmap or filters): how its texture was last drawn, and the slot that
// holds the texture, shared by every object whose drawing is identical. Also
// the marks that send caches to be redrawn and the giving back of textures.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/display/tessellation_cache.hpp"
#include "render/bitmap_handle.hpp"
#include "render/render_error.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {

class DisplayObject;
class BitmapCache;

// What a slot's texture shows, for sharing it between objects (the held key
// is the display rendering's).
struct HeldKey;
struct CacheSlotKey {
    std::uint64_t hash = 0;
    std::shared_ptr<const HeldKey> held;
};

// The holder of one cache texture; shared by the caches that draw the same.
struct CacheSlot {
    pennon_render::BitmapHandle texture;
    // The part of the texture that holds the drawing, from its top-left.
    std::uint32_t drawn_width = 0, drawn_height = 0;
    std::optional<CacheSlotKey> key;
    std::uint32_t alloc_width = 0, alloc_height = 0;
    std::uint64_t verify_index = 0;
    std::uint32_t last_drawn = 0;
    bool registered = false;
    bool shared = false;

    // A texture the renderer has not lost.
    bool has_usable_texture() const { return texture && !texture->needs_remaking(); }
    // Gives the texture back when the slot was last drawn before `before_frame`:
    // the bytes it held (0 without a texture), none while it is not idle.
    std::optional<std::uint64_t> release_idle(std::uint32_t before_frame);
};
using CacheSlotRef = std::shared_ptr<CacheSlot>;

// The placement an object was drawn with while it had no texture of its own.
struct CachePlacement {
    float a = 0, b = 0, c = 0, d = 0;
    std::uint32_t width = 0, height = 0;
    std::uint8_t exact = 0;
};

// The render bounds last computed for the cached object and what they were
// computed under.
struct CacheBoundsMemo {
    swf::Rectangle<swf::Twips> bounds;
    float a = 0, b = 0, c = 0, d = 0;
    std::int32_t tx = 0, ty = 0;
    float view_scale_x = 0, view_scale_y = 0;
    // The bounds hold, shifted, under the same matrix moved by whole twips
    // while the walk's translations stay in this range.
    bool shifts = false;
    std::int32_t tx_min = 0, tx_max = 0, ty_min = 0, ty_max = 0;
};

// A function that makes an empty texture of a width and height.
using MakeTexture =
    std::function<std::expected<pennon_render::BitmapHandle, pennon_render::Error>(std::uint32_t, std::uint32_t)>;

class BitmapCache {
public:
    BitmapCache() : slot(std::make_shared<CacheSlot>()) {}

    std::optional<std::pair<double, double>> last_position;
    std::pair<double, double> motion{0, 0};
    std::uint32_t motion_frame = 0;
    std::optional<std::uint32_t> last_request;
    CacheSlotRef slot;
    std::pair<std::int32_t, std::int32_t> draw_offset{0, 0};
    std::pair<std::int32_t, std::int32_t> cache_offset{0, 0};
    std::optional<std::pair<float, float>> clip;
    struct Region {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Region> region;
    std::optional<CacheBoundsMemo> bounds_memo;
    std::optional<CachePlacement> kept_direct;
    std::optional<CachePlacement> kept_scroll;
    // a, b, c, d of the last drawing; a NaN `a` marks the cache invalidated.
    float matrix[4] = {0, 0, 0, 0};
    std::uint32_t width = 0, height = 0;
    float scale = 0;
    std::uint32_t drawn_frame = 0;
    bool large_warned = false;
    bool drew_hairlines = false;
    // Drawn again for its hairlines at the scale it holds: not again until a full redraw.
    bool hairlines_redrawn = false;
    // The scales the cache's hairlines were drawn at.
    MeshChoice mesh_choice;

    // Marks the texture for redrawing.
    void invalidate();
    // Forgets the placements and the texture; a shared texture stays with the
    // other holders and this cache gets a fresh slot.
    void clear();
    bool is_invalidated() const;
    bool is_dirty(float a, float b, float c, float d, std::uint32_t width, std::uint32_t height) const;
    bool is_unusable() const;
    bool has_texture() const { return slot->has_usable_texture(); }
    bool is_slot_shared() const { return slot.use_count() > 1; }
    bool can_draw_in_place(std::uint32_t width, std::uint32_t height, bool exact) const;
    bool would_make_texture(std::uint32_t width, std::uint32_t height, bool exact) const;
    // The texture to draw a width × height drawing into, made anew when the
    // slot's can't take it; none when none may or can be made.
    std::optional<std::pair<pennon_render::BitmapHandle, std::pair<std::uint32_t, std::uint32_t>>> texture_for(
        const MakeTexture& make, std::uint32_t width, std::uint32_t height, bool exact, bool allowed);

private:
    void take_fresh_slot() { slot = std::make_shared<CacheSlot>(); }
};

// The library's list of every slot that was drawn and still holds its texture.
class CacheSlotList {
public:
    // Enters a slot the first time it is drawn.
    void add(const CacheSlotRef& slot);
    // Gives back the textures of slots idle since before `before_frame`; the bytes.
    std::uint64_t release_idle(std::uint32_t before_frame);
    std::size_t size() const { return slots_.size(); }

private:
    std::vector<std::weak_ptr<CacheSlot>> slots_;
};

// Makes or drops the object's cache after cacheAsBitmap or its filters changed.
void recheck_cache_as_bitmap(const DisplayObject& o);
// Marks every cache in the subtree for redrawing (explicit stack).
void invalidate_bitmap_caches(const DisplayObject& root);

struct ReleasedCaches {
    std::uint64_t bytes = 0;
    std::uint32_t textures = 0;
};
// Gives back the caches of objects that left the display list. Keeps in
// `removed` only the objects to look at again; parks the released slots.
ReleasedCaches release_removed_caches(std::vector<DisplayObject>& removed, std::size_t limit,
                                      std::optional<std::uint32_t> drawing_frame, std::vector<CacheSlotRef>& parked);

// The cache slots of every object on the display list below `root` (through
// the containers' render lists).
std::unordered_set<const CacheSlot*> cache_slots_below(const DisplayObject& root);

}  // namespace pennon_display
