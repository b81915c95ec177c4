// The bitmap caches of a frame: the cache pages turned over before the frame
// is planned, then each cache entry drawn into its texture in drawing order
// (small ones through the cache atlas), before the frame's own commands.
#include "base/log.hpp"
#include "base/panic.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/atlas.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/frame/cache_atlas.hpp"
#include "render/gpu/frame/copy_out.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/gpu/glyphs/glyph_atlas.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/texture_pool.hpp"
#include "render/gpu/view_target.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <vector>

namespace pennon_render_gpu {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;

namespace {
// Panics on a handle that does not lead to a GPU texture, so callers use the reference unchecked.
Texture& cache_texture_of(const BitmapCacheEntry& entry) {
    auto* texture = gpu_texture_of(entry.handle.get());
    if (!texture) pennon::panic("A bitmap cache of the GPU renderer is not one of its textures");
    return *texture;
}

// All four channels must be zero: red 255 with alpha 0 does not count, though premultiplied it
// would clear to the same value.
bool clear_is_transparent(const swf::Color& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

// The profiler's name of a filter's kind.
const char* filter_kind_name(const Filter& filter) {
    // Indexed by the variant's position, so the names must follow the order of `Filter::Variant`;
    // the assertion below checks their number, not their order.
    static constexpr const char* kNames[] = {
        "Bevel",       "Blur", "Color Matrix",   "Convolution",   "Displacement Map",
        "Drop Shadow", "Glow", "Gradient Bevel", "Gradient Glow", "Shader"};
    static_assert(std::size(kNames) == std::variant_size_v<Filter::Variant>);
    return kNames[filter.value.index()];
}
}  // namespace

// Runs before any cache of the frame is drawn. The frame's own caches are the ones allowed to stay
// on pages: `draw_cache_entry` takes each off its page and redraws it, so copying its old pixels
// out would be wasted work.
template <class T>
void GpuRenderBackend<T>::turn_over_caches(const std::vector<BitmapCacheEntry>& caches) {
    for (const auto& entry : caches) ++cache_texture_of(entry).version;
    auto& d = *descriptors_;
    cache_pages_->keeping = d.atlas_caches;
    // The keeping decision is already passed on by now. Without caches to draw, resident textures
    // stay where they are unless a copy-all was asked for.
    if (caches.empty() && !cache_pages_->copy_all_out) return;
    std::vector<const void*> allowed;
    if (cache_pages_->holds_pages()) {
        allowed.reserve(caches.size());
        for (const auto& entry : caches) allowed.push_back(&cache_texture_of(entry));
        std::sort(allowed.begin(), allowed.end());
    }
    // Any one sign of short memory makes `may_keep` refuse new pages until the next turn-over.
    const bool tight = ever_ran_out_ || shapes_->short_of_memory || d.out_of_memory.load();
    cache_pages_->turn_over(d, allowed, texture_budget_, tight);
}

// Draws entries in order, leaving small ones and filter chains queued in the two atlases, which
// live for this call only. The closing `draw_atlases` is therefore required, and `note` comes
// after it because drawing the cache atlas can still put caches on pages.
template <class T>
void GpuRenderBackend<T>::draw_caches(std::vector<BitmapCacheEntry> caches) {
    CacheAtlas atlas;
    atlas.reserve(caches.size());
    FilterAtlas filter_atlas;
    // Asked of the adapter: once for the frame's caches.
    const std::uint32_t samples = descriptors_->quality_sample_count(surface_.quality, wgpu::TextureFormat::Rgba8Unorm);
    for (auto& entry : caches) draw_cache_entry(entry, atlas, filter_atlas, samples);
    draw_atlases(atlas, filter_atlas);
    cache_pages_->note();
    if (oom_count_->load() != 0) ++cache_generation_;
}

// Draws one cache in one of three ways: filtered on its own, through the cache atlas, or straight
// into its texture. A filter chain left over after drawing is queued for the filter atlas. What is
// queued is not drawn on return, so later entries that touch it must force `draw_atlases` first.
template <class T>
void GpuRenderBackend<T>::draw_cache_entry(BitmapCacheEntry& entry, CacheAtlas& atlas, FilterAtlas& filter_atlas,
                                           std::uint32_t samples) {
    auto& d = *descriptors_;
    auto& frame = *active_frame_;
    Texture& texture = cache_texture_of(entry);
    if (texture.needs_remaking()) {
        texture.resident.reset();
        return;
    }
    if (texture.stale) {
        // The mark goes before the drawing is submitted, so the handle is remembered for
        // `settle_stale_cleared` to deal with once the submission's result is known. A texture
        // already in the list is not added again.
        texture.stale = false;
        const bool held = std::any_of(stale_cleared_.begin(), stale_cleared_.end(),
                                      [&](const auto& weak) { return weak.lock().get() == &texture; });
        if (!held) stale_cleared_.push_back(entry.handle);
    }
    // A cache drawn from another queued one, or into the texture of one, needs the atlases drawn first.
    auto filter_atlas_holds = [&](const wgpu::Texture& t) { return filter_atlas.holds(t); };
    // If cache A is queued and this entry draws A, A's pixels must exist first; if this entry is A
    // again, the earlier drawing must not land on top of the new one. The filter atlas is checked
    // for the same two cases.
    if (atlas.holds(texture.texture) || atlas.is_needed_by(entry.commands) || filter_atlas.holds(texture.texture) ||
        (!filter_atlas.caches.empty() && cache_atlas::draws_texture(entry.commands, filter_atlas_holds)))
        draw_atlases(atlas, filter_atlas);
    // Has to follow the atlas drawing above, which may just have placed this very texture on a
    // page. Nothing is copied, because the whole cache is drawn anew.
    texture.resident.reset();
    copy_out_caches(entry.commands, frame.encoder, cache_pages_->holds_pages());

    const auto& desc = wgpu::texture_descriptor(texture.texture);
    const std::uint32_t width = desc.size.width, height = desc.size.height;
    const bool transparent = clear_is_transparent(entry.clear);
    const bool rgba_single = desc.format == wgpu::TextureFormat::Rgba8Unorm && desc.sample_count == 1;
    // The clear colour is premultiplied: alpha 51 gives 0.2, so red 255 becomes 0.2 and green 102
    // becomes 0.08.
    const double a = entry.clear.a / 255.0;
    const wgpu::Color clear{entry.clear.r / 255.0 * a, entry.clear.g / 255.0 * a, entry.clear.b / 255.0 * a, a};
    Surface surface(width, height, wgpu::TextureFormat::Rgba8Unorm, samples, surface_.quality);
    surface.set_group_each_blend(group_each_blend_);
    surface.set_shader_blends(shader_blends_);
    surface.set_glyphs(glyphs_.get());

    // The filters as a chain the atlases can run, where the size rules allow.
    std::optional<std::vector<AtlasFilter>> chain;
    // `chain` stays empty both without filters and when the atlases cannot run them; the branch
    // below tells the two apart by `entry.filters`. `list` is declared outside the inner branches
    // because `filters` may point into it. Null filters are left out.
    if (!entry.filters.empty()) {
        // One filter (the common case) is read in place rather than copied.
        std::vector<Filter> list;
        std::span<const Filter> filters;
        if (entry.filters.size() == 1 && entry.filters[0]) {
            filters = std::span(entry.filters[0].get(), 1);
        } else {
            list.reserve(entry.filters.size());
            for (const auto& f : entry.filters)
                if (f) list.push_back(*f);
            filters = list;
        }
        chain = filters::atlas::chain_for_cache(filters_of(d), filters, width, height, desc.format, desc.sample_count);
    }
    // Without a region of its own the chain works on the whole cache.
    const PixelRegion region{0, 0, width, height};
    // The order of the tests matters: filters without a chain need the one-by-one path whatever
    // the cache's size. The atlas takes only small, single-sampled Rgba8Unorm caches with a fully
    // transparent clear; the others are cleared and drawn in place.
    if (!chain && !entry.filters.empty()) {
        draw_filtered_cache(entry, texture, surface, clear);
    } else if (width <= cache_atlas::kMostCacheSide && height <= cache_atlas::kMostCacheSide && rgba_single &&
               transparent) {
        const auto scope = profiler_->begin_scope(frame.encoder, "Draw to CAB");
        const bool queued = surface.draw_cache(d, frame, *offscreen_pool_, std::move(entry.commands), entry.handle,
                                               texture.texture, atlas);
        // Only a queued cache can have its chain offered to the cache atlas. A chain that comes
        // back goes to the filter atlas below; an empty result leaves nothing to queue there.
        if (queued && chain) chain = atlas.filter_last(d, std::move(*chain), region);
        profiler_->end_scope(frame.encoder, scope);
    } else {
        const auto scope = profiler_->begin_scope(frame.encoder, "Draw to CAB");
        surface.draw_commands(d, frame, *offscreen_pool_, std::move(entry.commands),
                              TargetStart{TargetStart::ExistingCleared{texture.texture, clear}});
        profiler_->end_scope(frame.encoder, scope);
    }
    if (chain) filter_atlas.caches.push_back({std::move(*chain), texture.texture, region});

    // Counting from zero, the 101st cache triggers a submission in the middle of the frame. Caches
    // still queued may not be part of it, so the atlas is passed along when the cleared stale
    // marks are settled.
    if (++frame.caches_since_submit >= 101) {
        ++partial_submits_;
        settle_stale_cleared(frame.submit_direct_checked(d), &atlas);
    }
    memory_wait();
}

// Null unless blurs run in compute with a non-zero full-size limit; `draw_atlases` then falls back
// to the offscreen pool for the filter atlas.
template <class T>
TexturePool* GpuRenderBackend<T>::own_filter_pool() {
    const Filters& filters = filters_of(*descriptors_);
    return filters.blur.compute && filters.blur.full_size_blur_limit != 0 ? filter_pool_.get() : nullptr;
}

// The cache atlas goes first, since queued filter chains read the textures it fills. Either part
// is skipped when it has nothing queued, so calling this with both empty records nothing.
template <class T>
void GpuRenderBackend<T>::draw_atlases(CacheAtlas& atlas, FilterAtlas& filter_atlas) {
    auto& frame = *active_frame_;
    TexturePool* filter_pool = own_filter_pool();
    if (!atlas.empty()) {
        const auto scope = profiler_->begin_scope(frame.encoder, "Cache atlas");
        atlas.draw(*descriptors_, frame, surface_.quality, *offscreen_pool_, filter_pool, *cache_pages_);
        profiler_->end_scope(frame.encoder, scope);
    }
    if (!filter_atlas.caches.empty()) {
        const auto scope = profiler_->begin_scope(frame.encoder, "Filter atlas");
        filter_atlas.apply(*descriptors_, frame.encoder, filter_pool ? *filter_pool : *offscreen_pool_, frame.uploads);
        profiler_->end_scope(frame.encoder, scope);
    }
}

// The unfiltered picture is drawn into the cache's own texture, each filter reads the result of
// the one before, and the last result is copied back. With a blur and a glow, the blur reads the
// cache texture, the glow reads the blur's target, and the glow's target ends up in the cache.
template <class T>
void GpuRenderBackend<T>::draw_filtered_cache(BitmapCacheEntry& entry, Texture& texture, Surface& surface,
                                              const wgpu::Color& clear) {
    auto& d = *descriptors_;
    auto& frame = *active_frame_;
    const auto filters_scope = profiler_->begin_scope(frame.encoder, "Filters");
    surface.draw_commands(d, frame, *offscreen_pool_, std::move(entry.commands),
                          TargetStart{TargetStart::ExistingCleared{texture.texture, clear}});
    const auto& desc = wgpu::texture_descriptor(texture.texture);
    const std::uint32_t width = desc.size.width, height = desc.size.height;
    Filters& filters = filters_of(d);
    std::unique_ptr<FilterTarget> last;
    for (const auto& filter : entry.filters) {
        if (!filter) continue;
        std::string name = filter_kind_name(*filter);
        // Sizes are rounded up to a power of two so that similar caches share a scope name: 300 by
        // 180 is reported as up to 512px.
        if (gpu_passes_) name = fmt::format("{} up to {}px", name, std::bit_ceil(std::max(width, height)));
        const auto scope = profiler_->begin_scope(frame.encoder, name);
        FilterSource source;
        source.texture = last ? last->texture() : texture.texture;
        source.size = {width, height};
        source.target_size = source.size;
        // The previous target is released only by this assignment, after `apply` has returned, so
        // the source texture stays held throughout the call.
        last = filters.apply(d, frame.encoder, *offscreen_pool_, frame.uploads, source, *filter, shader_filters_.get());
        profiler_->end_scope(frame.encoder, scope);
    }
    // Stays null when every filter was null, and the cache then keeps its unfiltered drawing.
    if (last) {
        perf::CACHE_COPIES.fetch_add(1, std::memory_order_relaxed);
        const auto& result = wgpu::texture_descriptor(last->texture());
        // A plain texture copy needs the same format and size and a single-sampled result;
        // anything else is drawn across by the copy pipeline.
        if (result.sample_count == 1 && result.format == desc.format && result.size.width == width &&
            result.size.height == height) {
            frame.encoder.copy_texture_to_texture({last->texture(), 0, {0, 0, 0}}, {texture.texture, 0, {0, 0, 0}},
                                                  {width, height, 1});
        } else {
            const auto scope = profiler_->begin_scope(frame.encoder, "Copy filtered to CAB");
            run_copy_pipeline(d, frame.encoder, last->texture(), texture.texture);
            profiler_->end_scope(frame.encoder, scope);
        }
    }
    profiler_->end_scope(frame.encoder, filters_scope);
}

// The member templates are defined in a source file, so they are instantiated here for each target
// type; a new member used from elsewhere needs its own line.
#define PENNON_GPU_CACHE_MEMBERS(T)                                                                                   \
    template void GpuRenderBackend<T>::turn_over_caches(const std::vector<BitmapCacheEntry>&);                        \
    template void GpuRenderBackend<T>::draw_caches(std::vector<BitmapCacheEntry>);                                    \
    template void GpuRenderBackend<T>::draw_cache_entry(BitmapCacheEntry&, CacheAtlas&, FilterAtlas&, std::uint32_t); \
    template void GpuRenderBackend<T>::draw_atlases(CacheAtlas&, FilterAtlas&);                                       \
    template TexturePool* GpuRenderBackend<T>::own_filter_pool();                                                     \
    template void GpuRenderBackend<T>::draw_filtered_cache(BitmapCacheEntry&, Texture&, Surface&, const wgpu::Color&);
PENNON_GPU_CACHE_MEMBERS(PictureTarget)
PENNON_GPU_CACHE_MEMBERS(ViewTarget)

}  // namespace pennon_render_gpu
