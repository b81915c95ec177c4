#pragma once
// The cache atlas: the small bitmap caches of a frame, queued while the
// backend walks its cache entries and drawn together into shared page
// textures, one pass per page; each result is then copied into its cache's
// own texture, or stays in a page that becomes a shared cache page.
#include "render/bitmap_handle.hpp"
#include "render/command_list.hpp"
#include "render/gpu/filters/atlas.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class ActiveFrame;
class CachePages;
class Descriptors;
class TexturePool;
class UploadBuffers;

namespace cache_atlas {

// The largest side of a queued cache and of a page.
inline constexpr std::uint32_t kMostCacheSide = 512;
inline constexpr std::uint32_t kPageSide = 1024;

// One queued cache: its recorded draw chunks (plain draw lists), the filter
// chain to run in the page and the part of the cache it works on, its own
// texture and its bitmap handle.
struct Cache {
    std::vector<Chunk> draws;
    std::optional<std::vector<AtlasFilter>> filters;
    pennon_render::PixelRegion region;
    pennon_webgpu::Texture texture;
    pennon_render::BitmapHandle handle;
    bool uses_stencil = false;
};

// The front of a list of cache sizes (tallest first) packed on shelves
// within 1024 x 1024: how many fit, their rectangles, and the page's size
// (powers of two around what they cover).
struct PagePacking {
    std::size_t placed = 0;
    std::vector<PixelRect> rects;
    std::uint32_t width = 1, height = 1;
};
PagePacking pack_page(std::span<const std::pair<std::uint32_t, std::uint32_t>> sizes);

// Whether a page's caches keep it as a shared page: a quarter of it or more covered.
bool covers_enough(std::uint64_t area, std::uint32_t page_width, std::uint32_t page_height);

// Walks a command list (alpha masks' maskees then masks, blends' nested
// lists) and calls `visit` with the GPU texture of every bitmap of this
// renderer it draws, stopping at the first visit that answers true.
bool draws_texture(const pennon_render::CommandList& commands,
                   const std::function<bool(const pennon_webgpu::Texture&)>& visit);

}  // namespace cache_atlas

namespace cache_atlas {
// The identities of the queued caches' textures: open addressing in a table kept between frames'
// draws, so that queueing hundreds of caches allocates nothing per cache.
class TextureSet {
public:
    void insert(const void* texture);
    bool contains(const void* texture) const;
    void clear();
    bool empty() const { return count_ == 0; }

private:
    std::vector<const void*> slots_;
    std::size_t count_ = 0;
};
}  // namespace cache_atlas

class CacheAtlas {
public:
    CacheAtlas() = default;
    CacheAtlas(const CacheAtlas&) = delete;
    CacheAtlas& operator=(const CacheAtlas&) = delete;
    ~CacheAtlas();

    // Queues a recorded cache (at most 512 x 512, rgba8, single-sampled, transparent).
    bool queue(std::vector<Chunk> draws, const pennon_render::BitmapHandle& handle,
               const pennon_webgpu::Texture& texture);
    // Whether a queued cache is drawn into this texture.
    bool holds(const pennon_webgpu::Texture& texture) const;
    // Whether the commands draw the texture of a queued cache.
    bool is_needed_by(const pennon_render::CommandList& commands) const;
    // Hands a cache's filter chain to the cache queued last, where blurs are computed (its chain then runs
    // in the page); otherwise, or with nothing queued or an empty chain, the chain comes back.
    std::optional<std::vector<AtlasFilter>> filter_last(Descriptors& descriptors, std::vector<AtlasFilter> chain,
                                                        pennon_render::PixelRegion region);
    bool empty() const { return caches_.empty(); }
    // Room for this many queued caches.
    void reserve(std::size_t caches) { caches_.reserve(caches); }
    std::size_t queued() const { return caches_.size(); }

    // Draws every queued cache into pages and moves the results out (see the file's note). Pages of caches
    // with chains come from `atlas_pool` when given; a page whose caches cover a quarter of it or more
    // may stay as a shared cache page where filtered caches are kept in their pages.
    void draw(Descriptors& descriptors, ActiveFrame& frame, pennon_render::StageQuality quality, TexturePool& pool,
              TexturePool* atlas_pool, CachePages& pages);

private:
    std::vector<cache_atlas::Cache> caches_;
    // The queued caches' textures: asked of every cache entry while hundreds may be queued.
    cache_atlas::TextureSet queued_textures_;
};

}  // namespace pennon_render_gpu
