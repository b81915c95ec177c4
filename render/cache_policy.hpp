#pragma once
// The bitmap-cache policy a renderer sets for the player: what a cache
// texture costs and how long it is kept, sharing and scrolling caches, and
// how cache pictures are drawn and compared.
#include <cstdint>
#include <optional>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/duration.hpp"
#include "render/view_types.hpp"

namespace pennon_render {

// How two pictures differ: the pixels that do, and the largest difference of
// one channel among them.
struct PixelDifference {
    std::uint64_t count = 0;
    std::uint8_t largest = 0;
};

struct CacheDrawing {
    StageQuality quality = StageQuality::High;
    std::uint32_t samples = 1;
    std::uint64_t renderer_value = 0;
};

class CachePolicy {
public:
    virtual ~CachePolicy() = default;

    // Bytes a cache texture of this size costs (64-bit product).
    virtual std::uint64_t cache_texture_cost(std::uint32_t width, std::uint32_t height) const {
        return std::uint64_t{width} * height * 4;
    }
    // Bitmap caches are drawn into textures of their own.
    virtual bool makes_frame_textures() const { return true; }
    // How long a cache that wasn't drawn is kept, none for no ageing.
    virtual std::optional<Duration> idle_cache_age() const { return std::nullopt; }
    // A cache of an object that left the stage keeps this texture.
    virtual bool keeps_cache_texture(const BitmapHandle&) const { return true; }
    // The player hands back the texture of a cache it parked.
    virtual void retire_cache_texture(const BitmapHandle&) {}
    // Identical bitmap caches may share one texture this frame.
    virtual bool shares_caches() const { return true; }
    // A scrolled cache may be moved instead of redrawn.
    virtual bool scrolls_caches() const { return true; }
    // A byte limit for cache textures, none for no limit.
    virtual std::optional<std::uint64_t> cache_texture_limit() const { return std::nullopt; }
    // How cache pictures are drawn, none when not said.
    virtual std::optional<CacheDrawing> cache_drawing() const { return std::nullopt; }
    // Pixels that differ between two bitmaps of this renderer in `region`, and
    // by how much; none when the renderer can't count them.
    virtual std::optional<PixelDifference> differing_pixels(const BitmapHandle&, const BitmapHandle&, PixelRegion) {
        return std::nullopt;
    }
};

}  // namespace pennon_render
