/*
 * Collects the recorded draws of bitmap caches and later draws many of them together in shared
 * pages. queue stores a cache, filter_last may attach a filter chain to the newest one, and draw
 * empties the queue: it sorts, packs, draws each page and runs the chains. The pixels then either
 * are copied into the caches' own textures or stay in the page, with the caches marked resident
 * there. The set of queued textures mirrors the queue, so callers can ask whether a list of
 * commands reads a cache that is still waiting.
 */
#include "render/gpu/frame/cache_atlas.hpp"

#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/atlas.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

#include <algorithm>
#include <bit>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;

namespace cache_atlas {

namespace {
// Stops at UINT32_MAX instead of wrapping, so a huge size fails the page-side tests rather than
// passing them as a small number.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }
// Rounds up to a power of two, with 0 and 1 both giving 1: 160 becomes 256.
std::uint32_t page_side_above(std::uint32_t used) { return used < 2 ? 1 : std::bit_ceil(used); }
}  // namespace

// Fills rows from left to right and stops at the first size that doesn't fit below, so the placed
// ones are always a prefix of the input. Sizes 100x50 and 60x40 sharing a row get (0, 0)-(100, 50)
// and (100, 0)-(160, 40), and the page becomes 256x64.
PagePacking pack_page(std::span<const std::pair<std::uint32_t, std::uint32_t>> sizes) {
    PagePacking page;
    std::uint32_t x = 0, y = 0, row = 0, right = 0;
    for (const auto& [w, h] : sizes) {
        if (saturating_add(x, w) > kPageSide) {
            // The finished row's height moves into y and row restarts at 0, so y + row stays the
            // used height even when the next size ends the page.
            y = saturating_add(y, row);
            row = 0;
            x = 0;
        }
        if (saturating_add(y, h) > kPageSide) break;
        page.rects.push_back({x, y, saturating_add(x, w), saturating_add(y, h)});
        row = std::max(row, h);
        right = std::max(right, saturating_add(x, w));
        x = saturating_add(x, w);
    }
    page.placed = page.rects.size();
    page.width = page_side_above(right);
    page.height = page_side_above(saturating_add(y, row));
    return page;
}

// True when the area is at least a quarter of the page: a 256x64 page needs 4096 texels. The
// 64-bit product keeps large sides from overflowing.
bool covers_enough(std::uint64_t area, std::uint32_t page_width, std::uint32_t page_height) {
    return 4 * area >= std::uint64_t{page_width} * page_height;
}

// Calls visit for the GPU textures of drawn bitmaps, going into masks and blends, and stops at the
// first one it accepts. Bitmaps without a GPU texture and null lists are passed over.
bool draws_texture(const pennon_render::CommandList& commands, const std::function<bool(const wgpu::Texture&)>& visit) {
    namespace cmd = pennon_render::cmd;
    for (const pennon_render::Command& command : commands.commands()) {
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&command)) {
            if (const auto* t = gpu_texture_of(b->bitmap.get()))
                if (visit(t->texture)) return true;
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&command)) {
            if ((m->maskee && draws_texture(*m->maskee, visit)) || (m->mask && draws_texture(*m->mask, visit)))
                return true;
        } else if (const auto* n = std::get_if<cmd::Blend>(&command)) {
            if (n->commands && draws_texture(*n->commands, visit)) return true;
        }
    }
    return false;
}

namespace {
std::size_t slot_of(const void* texture, std::size_t mask) {
    // Addresses of heap blocks: the low bits say little.
    auto v = reinterpret_cast<std::uintptr_t>(texture);
    // Folds higher address bits into the low ones before the multiply; the index is then taken
    // from bit 32 upwards. The mask has to be a power of two minus one.
    v ^= v >> 17;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(v >> 32) & mask;
}
}  // namespace

// Open addressing with linear probing, where null marks an empty slot and so can't be stored
// itself. Inserting a texture twice leaves one entry.
void TextureSet::insert(const void* texture) {
    if (!texture) return;
    // Keeps the table at most half full, so a probe always meets an empty slot and ends. The first
    // insertion makes 64 slots; the 33rd entry grows them to 128.
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<const void*> old = std::exchange(
            slots_, std::vector<const void*>(std::max<std::size_t>(64, 2 * std::bit_ceil(count_ + 1)), nullptr));
        // The old entries are counted again as they are put back. The new table already has room
        // for them, so these nested calls don't grow it.
        count_ = 0;
        for (const void* t : old)
            if (t) insert(t);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(texture, mask);; i = (i + 1) & mask) {
        if (slots_[i] == texture) return;
        if (!slots_[i]) {
            slots_[i] = texture;
            ++count_;
            return;
        }
    }
}

bool TextureSet::contains(const void* texture) const {
    // The count test also covers a table that has no slots yet, where the mask below would be
    // meaningless.
    if (count_ == 0 || !texture) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(texture, mask);; i = (i + 1) & mask) {
        if (slots_[i] == texture) return true;
        if (!slots_[i]) return false;
    }
}

// Keeps the slots allocated for the next round of insertions.
void TextureSet::clear() {
    if (count_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), nullptr);
    count_ = 0;
}

}  // namespace cache_atlas

using cache_atlas::Cache;

CacheAtlas::~CacheAtlas() = default;

bool CacheAtlas::queue(std::vector<Chunk> draws, const pennon_render::BitmapHandle& handle,
                       const wgpu::Texture& texture) {
    Cache cache;
    // Read before the draws are moved into the cache, as the vector is empty afterwards.
    for (const Chunk& c : draws) cache.uses_stencil = cache.uses_stencil || c.needs_stencil;
    cache.draws = std::move(draws);
    cache.texture = texture;
    cache.handle = handle;
    queued_textures_.insert(texture.get());
    caches_.push_back(std::move(cache));
    return true;
}

bool CacheAtlas::holds(const wgpu::Texture& texture) const {
    return !caches_.empty() && queued_textures_.contains(texture.get());
}

// True when the commands draw a bitmap whose texture is still queued, which means its new contents
// haven't been drawn yet.
bool CacheAtlas::is_needed_by(const pennon_render::CommandList& commands) const {
    if (caches_.empty()) return false;
    return cache_atlas::draws_texture(commands, [&](const wgpu::Texture& t) { return holds(t); });
}

// Applies to the most recently queued cache, so it has to be called before another one is queued.
// An empty result means the chain was taken and will run in draw; otherwise the chain comes back
// for the caller to run, because nothing is queued, it is empty or there is no compute blur.
std::optional<std::vector<AtlasFilter>> CacheAtlas::filter_last(Descriptors& d, std::vector<AtlasFilter> chain,
                                                                pennon_render::PixelRegion region) {
    if (caches_.empty() || chain.empty() || !filters_of(d).blur.compute) return chain;
    caches_.back().filters = std::move(chain);
    caches_.back().region = region;
    return std::nullopt;
}

namespace {
// A page (or a filter target of one) kept as a shared page: its texture leaves its pool, and each cache it
// holds is resident at its place.
void keep_as_page(wgpu::Texture texture, TexturePool& pool, CachePages& pages, std::span<Cache* const> held,
                  std::span<const PixelRect> places) {
    // Done before the texture is moved into the page. A texture that didn't come from this pool
    // gets an empty return path.
    const bool pooled = pool.take_out(texture);
    auto page = std::make_shared<const CachePage>(std::move(texture), pages.page_bytes(),
                                                  pooled ? pool.returns() : std::weak_ptr<ReturnedTextures>{});
    // The bytes are reported once for the page, however many caches share it.
    pages.placed(page->bytes());
    for (std::size_t i = 0; i < held.size(); ++i) {
        auto* t = gpu_texture_of(held[i]->handle.get());
        if (!t) continue;
        // Every residency shares ownership of the page, so the page lives at least as long as one
        // cache still points into it.
        t->resident = Residency{page, places[i].x_min, places[i].y_min, places[i].x_max, places[i].y_max};
        pages.add(held[i]->handle);
    }
}

// Copies each slot to the origin of its cache's own texture. held and places run in parallel, and
// a slot has exactly the size of its texture because the packing was made from those sizes.
void copy_into_caches(wgpu::CommandEncoder& encoder, const wgpu::Texture& from, std::span<Cache* const> held,
                      std::span<const PixelRect> places) {
    for (std::size_t i = 0; i < held.size(); ++i) {
        const PixelRect& r = places[i];
        encoder.copy_texture_to_texture({from, 0, {r.x_min, r.y_min, 0}}, {held[i]->texture, 0, {0, 0, 0}},
                                        {r.x_max - r.x_min, r.y_max - r.y_min, 1});
    }
    perf::CACHE_COPIES.fetch_add(held.size(), std::memory_order_relaxed);
}
}  // namespace

// Draws everything queued and leaves the queue empty. Caches are handled page by page, and all GPU
// work is recorded on the frame's encoder.
void CacheAtlas::draw(Descriptors& d, ActiveFrame& frame, pennon_render::StageQuality quality, TexturePool& pool,
                      TexturePool* atlas_pool, CachePages& pages) {
    // The queue's storage comes back once the caches are drawn (the atlas may be drawn many times a frame).
    std::vector<Cache> caches = std::move(caches_);
    caches_.clear();
    queued_textures_.clear();
    if (caches.empty()) {
        // Hands the empty vector back so that its capacity is kept.
        caches_ = std::move(caches);
        return;
    }
    // Returns the cleared vector's storage on leaving the function by any path. It is declared
    // after caches and so destroyed before it, which keeps the reference valid. If new caches were
    // queued in the meantime, they are left alone.
    struct GiveBack {
        std::vector<Cache>& from;
        std::vector<Cache>& into;
        ~GiveBack() {
            if (!into.empty()) return;
            from.clear();
            into = std::move(from);
        }
    } give_back{caches, caches_};
    auto height_of = [](const Cache& c) { return wgpu::texture_descriptor(c.texture).size.height; };
    // Caches of one height (the common case) need no moving.
    auto taller = [&](const Cache& a, const Cache& b) { return height_of(a) > height_of(b); };
    // A row is as high as its tallest cache, so packing tallest first wastes less of the page. The
    // stable sort keeps caches of one height in queue order.
    if (!std::is_sorted(caches.begin(), caches.end(), taller)) std::stable_sort(caches.begin(), caches.end(), taller);
    const std::uint32_t samples = d.quality_sample_count(quality, wgpu::TextureFormat::Rgba8Unorm);
    Filters& filters = filters_of(d);
    ComputeBlur* compute = filters.blur.compute.get();
    TexturePool& chain_pool = atlas_pool ? *atlas_pool : pool;
    std::size_t next = 0;
    // Each round offers all remaining caches to pack_page and takes the prefix that fitted, so one
    // call may draw several pages. The spans and pointers made below point into caches, which must
    // not change size during the loop.
    while (next < caches.size()) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        sizes.reserve(caches.size() - next);
        for (std::size_t i = next; i < caches.size(); ++i) {
            const auto& size = wgpu::texture_descriptor(caches[i].texture).size;
            sizes.emplace_back(size.width, size.height);
        }
        const cache_atlas::PagePacking packing = cache_atlas::pack_page(sizes);
        const std::span<Cache> placed(caches.data() + next, packing.placed);
        next += packing.placed;
        std::vector<std::optional<std::vector<AtlasFilter>>> chains;
        std::vector<pennon_render::PixelRegion> regions;
        chains.reserve(placed.size());
        regions.reserve(placed.size());
        bool any_chain = false;
        for (Cache& c : placed) {
            // Moves the chain out of the cache; chains and regions keep the same index as placed.
            chains.push_back(std::exchange(c.filters, std::nullopt));
            regions.push_back(c.region);
            any_chain = any_chain || chains.back().has_value();
        }
        // Where chains run in the page, the page is their first target.
        std::unique_ptr<FilterTarget> target0;
        wgpu::Texture page;
        // One chain is enough to make the whole page a filter target, and caches without a chain
        // are drawn into it too.
        if (compute && any_chain) {
            target0 = std::make_unique<FilterTarget>(
                d, chain_pool, packing.width, packing.height, wgpu::TextureFormat::Rgba8Unorm, 1,
                wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureBinding | wgpu::TextureStorage |
                    wgpu::TextureRenderAttachment | (samples == 1 ? fetch_usage(d) : 0),
                true);
            page = target0->texture();
        } else {
            page = pool.take(d, {"cache atlas",
                                 {packing.width, packing.height, 1},
                                 1,
                                 1,
                                 wgpu::TextureFormat::Rgba8Unorm,
                                 wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc |
                                     wgpu::TextureCopyDst | fetch_usage(d)});
        }
        std::vector<Surface::PagePlace> places;
        places.reserve(placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) places.push_back({packing.rects[i], &placed[i].draws});
        // Without a page texture the recorded lists still go back to frame.transforms. This
        // group's caches are neither drawn nor filtered, and the loop goes on with the next page.
        if (!page) {
            for (Surface::PagePlace& place : places) {
                for (Chunk& c : *place.chunks) c.list.give_back(frame.transforms);
                place.chunks->clear();
            }
            continue;
        }
        Surface::draw_cache_page(d, frame, target0 ? chain_pool : pool, page, samples, quality, places);

        // Pages without chains are never kept: their slots are copied out and the texture returns
        // to the pool.
        const bool keep = target0 && pages.keeping;
        std::vector<Cache*> plain;
        std::vector<PixelRect> plain_places;
        std::vector<filters::atlas::Cache> chained;
        std::vector<pennon_render::PixelRegion> chained_places;
        std::vector<Cache*> chained_caches;
        std::vector<PixelRect> chained_rects;
        chained.reserve(placed.size());
        chained_places.reserve(placed.size());
        chained_caches.reserve(placed.size());
        chained_rects.reserve(placed.size());
        // Splits the caches into those with and without a chain. The four chained vectors grow
        // together, so one index means the same cache in all of them and in the results read
        // further down.
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PixelRect& r = packing.rects[i];
            if (!chains[i]) {
                plain.push_back(&placed[i]);
                plain_places.push_back(r);
                continue;
            }
            chained.push_back({std::move(*chains[i]), placed[i].texture, regions[i]});
            chained_places.push_back({r.x_min, r.y_min, r.x_max, r.y_max});
            chained_caches.push_back(&placed[i]);
            chained_rects.push_back(r);
        }
        // Has to be recorded before the chains run, since they use this page as their first target
        // and take it over. When pages may be kept, the copy waits until it is known whether
        // target 0 stays.
        if (!keep) copy_into_caches(frame.encoder, page, plain, plain_places);
        if (!target0) {
            pool.give(std::move(page));
            continue;
        }
        auto kept = FilterAtlas::apply_chains(d, *compute, frame.encoder, chain_pool, frame.uploads, chained,
                                              chained_places, packing.width, packing.height, std::move(target0), keep);
        if (!keep || !kept) continue;
        // Each target holds the caches whose results are in it; target 0 also those without a chain.
        for (std::uint8_t t = 0; t < kept->targets.size(); ++t) {
            std::vector<Cache*> held;
            std::vector<PixelRect> at;
            if (t == 0) {
                held = plain;
                at = plain_places;
            }
            // results[i] names the target in which chain i ended, so a cache is gathered for that
            // one target alone.
            for (std::size_t i = 0; i < chained_caches.size(); ++i)
                if (kept->results[i] == t) {
                    held.push_back(chained_caches[i]);
                    at.push_back(chained_rects[i]);
                }
            if (held.empty() || !kept->targets[t]) continue;
            std::uint64_t area = 0;
            for (const PixelRect& r : at) area += std::uint64_t{r.x_max - r.x_min} * (r.y_max - r.y_min);
            const std::uint64_t bytes = std::uint64_t{packing.width} * packing.height * 4;
            // Keeping a page saves the copies but holds its memory, so it must be used well enough
            // and pages must allow the bytes. A 1024x512 page takes 2097152 bytes and needs 131072
            // texels of caches; otherwise the slots are copied out.
            if (cache_atlas::covers_enough(area, packing.width, packing.height) && pages.may_keep(bytes))
                keep_as_page(kept->targets[t]->texture(), chain_pool, pages, held, at);
            else copy_into_caches(frame.encoder, kept->targets[t]->texture(), held, at);
        }
    }
}

}  // namespace pennon_render_gpu
