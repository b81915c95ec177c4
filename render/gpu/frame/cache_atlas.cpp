#include "render/gpu/frame/cache_atlas.hpp"

#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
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
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }
std::uint32_t page_side_above(std::uint32_t used) { return used < 2 ? 1 : std::bit_ceil(used); }
}  // namespace

PagePacking pack_page(std::span<const std::pair<std::uint32_t, std::uint32_t>> sizes) {
    PagePacking page;
    std::uint32_t x = 0, y = 0, row = 0, right = 0;
    for (const auto& [w, h] : sizes) {
        if (saturating_add(x, w) > kPageSide) {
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

bool covers_enough(std::uint64_t area, std::uint32_t page_width, std::uint32_t page_height) {
    return 4 * area >= std::uint64_t{page_width} * page_height;
}

bool draws_texture(const pennon_render::CommandList& commands, const std::function<bool(const wgpu::Texture&)>& visit) {
    namespace cmd = pennon_render::cmd;
    for (const pennon_render::Command& command : commands.commands()) {
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&command)) {
            if (const auto* t = dynamic_cast<const Texture*>(b->bitmap.get()))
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

}  // namespace cache_atlas

using cache_atlas::Cache;

CacheAtlas::~CacheAtlas() = default;

bool CacheAtlas::queue(std::vector<Chunk> draws, const pennon_render::BitmapHandle& handle,
                       const wgpu::Texture& texture) {
    Cache cache;
    for (const Chunk& c : draws) cache.uses_stencil = cache.uses_stencil || c.needs_stencil;
    cache.draws = std::move(draws);
    cache.texture = texture;
    cache.handle = handle;
    caches_.push_back(std::move(cache));
    return true;
}

bool CacheAtlas::holds(const wgpu::Texture& texture) const {
    return std::any_of(caches_.begin(), caches_.end(),
                       [&](const Cache& c) { return c.texture.get() == texture.get(); });
}

bool CacheAtlas::is_needed_by(const pennon_render::CommandList& commands) const {
    if (caches_.empty()) return false;
    return cache_atlas::draws_texture(commands, [&](const wgpu::Texture& t) { return holds(t); });
}

void CacheAtlas::draw(Descriptors& d, ActiveFrame& frame, pennon_render::StageQuality quality, TexturePool& pool,
                      CachePages& pages) {
    (void)pages;
    std::vector<Cache> caches = std::exchange(caches_, {});
    if (caches.empty()) return;
    auto height_of = [](const Cache& c) { return wgpu::texture_descriptor(c.texture).size.height; };
    std::stable_sort(caches.begin(), caches.end(),
                     [&](const Cache& a, const Cache& b) { return height_of(a) > height_of(b); });
    const std::uint32_t samples = d.quality_sample_count(quality, wgpu::TextureFormat::Rgba8Unorm);
    std::size_t next = 0;
    while (next < caches.size()) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        for (std::size_t i = next; i < caches.size(); ++i) {
            const auto& size = wgpu::texture_descriptor(caches[i].texture).size;
            sizes.emplace_back(size.width, size.height);
        }
        const cache_atlas::PagePacking packing = cache_atlas::pack_page(sizes);
        wgpu::Texture page = pool.take(d, {"cache atlas",
                                           {packing.width, packing.height, 1},
                                           1,
                                           1,
                                           wgpu::TextureFormat::Rgba8Unorm,
                                           wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc |
                                               wgpu::TextureCopyDst | fetch_usage(d)});
        std::vector<Surface::PagePlace> places;
        for (std::size_t i = 0; i < packing.placed; ++i) places.push_back({packing.rects[i], &caches[next + i].draws});
        if (page) {
            Surface::draw_cache_page(d, frame, pool, page, samples, quality, places);
            for (std::size_t i = 0; i < packing.placed; ++i) {
                const PixelRect& r = packing.rects[i];
                frame.encoder.copy_texture_to_texture({page, 0, {r.x_min, r.y_min, 0}},
                                                      {caches[next + i].texture, 0, {0, 0, 0}},
                                                      {r.x_max - r.x_min, r.y_max - r.y_min, 1});
            }
            perf::CACHE_COPIES.fetch_add(packing.placed, std::memory_order_relaxed);
            pool.give(std::move(page));
        } else {
            for (Surface::PagePlace& place : places) {
                for (Chunk& c : *place.chunks) c.list.give_back(frame.transforms);
                place.chunks->clear();
            }
        }
        next += packing.placed;
    }
}

}  // namespace pennon_render_gpu
