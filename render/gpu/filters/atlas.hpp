#pragma once
// Filter chains of small bitmap caches run together in atlas pages: a cache's
// blurs, glows, drop shadows and colour matrices become a chain of steps, and
// all caches of a page go through their chains stage by stage, each stage one
// compute pass of blur steps and one compositing dispatch. The filter atlas
// packs queued caches into pages, runs their chains (drawn as render passes
// where blurs are not computed) and copies each result back.
#include "render/bitmap.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/filters/filters.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pennon_render_gpu {

struct AtlasBlur {
    swf::Fixed16 blur_x, blur_y;
    std::uint8_t flags = 0;  // passes in bits 3-7
};
struct AtlasGlow {
    float offset_x = 0, offset_y = 0;  // added to a pixel's position where its blur is read
    swf::Color color;
    swf::Fixed16 blur_x, blur_y;
    std::uint16_t strength = 256;  // 8.8
    std::uint8_t flags = 0;        // inner bit 7, knockout bit 6, composite source bit 5, passes bits 0-4
};
struct AtlasColorMatrix {
    float matrix[20];
};

struct AtlasFilter {
    std::variant<AtlasBlur, AtlasGlow, AtlasColorMatrix> step;
    // A display filter list as a chain; none when some filter cannot be chained.
    static std::optional<std::vector<AtlasFilter>> chain(std::span<const pennon_render::Filter> filters, bool computed);
    // The blur steps this step makes (none for a colour matrix).
    std::vector<BlurStep> blur_steps() const;
    // The step's blur as a blur filter (for a glow its sizes and passes); none for a colour matrix.
    std::optional<swf::types::BlurFilter> blur() const;
};

namespace filters::atlas {

// The chain a cache of w x h pixels may use, by the size rules: one step that is
// no colour matrix fits caches up to 1024 a side, longer chains 256; the texture is
// single-sampled RGBA8; no blur of it may be one the filter set would make smaller
// (atlas blurs are made at full size) once the cache is past `full_size_blur_limit`.
std::optional<std::vector<AtlasFilter>> chain_for_cache(const Filters& filters,
                                                        std::span<const pennon_render::Filter> list, std::uint32_t w,
                                                        std::uint32_t h, pennon_webgpu::TextureFormat format,
                                                        std::uint32_t sample_count);

// One queued cache: its chain, its own texture (the drawn, unfiltered cache) and
// the part of it the chain works on.
struct Cache {
    std::vector<AtlasFilter> chain;
    pennon_webgpu::Texture texture;
    pennon_render::PixelRegion region;
};

// The pixels a blur step grows a region by along its axis: ceil((size - 1) / 2) + 1.
std::uint32_t step_growth(float size);
// The region after a step, within w x h.
pennon_render::PixelRegion grow_for_step(pennon_render::PixelRegion region, const BlurStep& step, std::uint32_t w,
                                         std::uint32_t h);
// A cache's first reach: its region grown by 2, within w x h.
pennon_render::PixelRegion first_reach(pennon_render::PixelRegion region, std::uint32_t w, std::uint32_t h);

// Shelf packing of caches (sorted tallest first) into one page of at most side x side.
struct Packing {
    std::vector<pennon_render::PixelRegion> places;  // of the caches placed, in order
    std::uint32_t width = 1, height = 1;             // powers of two
};
Packing pack(std::span<const std::pair<std::uint32_t, std::uint32_t>> sizes, std::uint32_t side);

// Uploads bytes padded with zeros to the next power of two.
pennon_webgpu::Buffer upload(Descriptors& descriptors, UploadBuffers& uploads, std::uint32_t usage,
                             std::span<const std::uint8_t> bytes);

}  // namespace filters::atlas

// What apply_chains hands back with `keep`: the page's three targets and, per
// cache, the index of the one holding its result.
struct ChainResult {
    std::array<std::unique_ptr<FilterTarget>, 3> targets;
    std::vector<std::uint8_t> results;
};

class FilterAtlas {
public:
    std::vector<filters::atlas::Cache> caches;

    // Whether `texture` is the texture of a queued cache.
    bool holds(const pennon_webgpu::Texture& texture) const;
    // Applies and empties the queue.
    void apply(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, TexturePool& pool,
               UploadBuffers& uploads);

    // Runs the chains of one page's caches. Without `target0`, the caches' textures are
    // first copied in at their places; without `keep`, each result is copied back into
    // its cache's texture and nothing is returned.
    static std::optional<ChainResult> apply_chains(Descriptors& descriptors, ComputeBlur& compute,
                                                   pennon_webgpu::CommandEncoder& encoder, TexturePool& pool,
                                                   UploadBuffers& uploads,
                                                   std::span<const filters::atlas::Cache> caches,
                                                   std::span<const pennon_render::PixelRegion> places,
                                                   std::uint32_t page_width, std::uint32_t page_height,
                                                   std::unique_ptr<FilterTarget> target0, bool keep);

private:
    static void apply_drawn(Descriptors& descriptors, Filters& filters, pennon_webgpu::CommandEncoder& encoder,
                            TexturePool& pool, UploadBuffers& uploads, std::span<const filters::atlas::Cache> caches,
                            std::span<const pennon_render::PixelRegion> places, std::uint32_t page_width,
                            std::uint32_t page_height);
};

}  // namespace pennon_render_gpu
