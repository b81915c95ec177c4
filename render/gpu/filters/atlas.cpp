/*
 * Filters many small cached pictures together, so that they share passes and dispatches instead of
 * each needing its own. chain_for_cache decides whether a picture and its filters qualify; apply
 * empties the queue, packs the pictures onto pages and gives each page to apply_chains when there
 * is a compute blur, else to apply_drawn. Both widen a region per picture step by step, to filter
 * only where something can show, and end by copying each result back into the picture's own
 * texture. apply_drawn reads only the first filter of a chain, which holds because chain refuses
 * longer lists without compute.
 */
#include "render/gpu/filters/atlas.hpp"

#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pennon_render_gpu {

using namespace pennon_webgpu;
using filters::atlas::Cache;
using pennon_render::PixelRegion;

// Translates a whole list or nothing: one filter the atlas can't do makes the answer nullopt, as
// does an empty list. Without compute only a single blur, glow or drop shadow passes.
std::optional<std::vector<AtlasFilter>> AtlasFilter::chain(std::span<const pennon_render::Filter> list, bool computed) {
    namespace t = swf::types;
    if (list.empty()) return std::nullopt;
    if (list.size() > 1 && !computed) return std::nullopt;
    std::vector<AtlasFilter> out;
    out.reserve(list.size());
    for (const auto& filter : list) {
        const auto& v = filter.value;
        if (const auto* b = std::get_if<t::BlurFilter>(&v)) {
            out.push_back({AtlasBlur{b->blur_x, b->blur_y, b->flags.bits}});
        } else if (const auto* g = std::get_if<t::GlowFilter>(&v)) {
            out.push_back({AtlasGlow{0, 0, g->color, g->blur_x, g->blur_y,
                                     static_cast<std::uint16_t>(g->strength.get()), g->flags.bits}});
        } else if (const auto* s = std::get_if<t::DropShadowFilter>(&v)) {
            // The raw values are 16.16 fixed point: a raw distance of 262144 is 4.0. The offset is
            // negative because it says where the blur is read, not where the shadow lands. The
            // strength stays in its raw form and is scaled where it is used.
            const double a = s->angle.get() * (1.0 / 65536.0), d = s->distance.get() * (1.0 / 65536.0);
            out.push_back(
                {AtlasGlow{static_cast<float>(-d * std::cos(a)), static_cast<float>(-d * std::sin(a)), s->color,
                           s->blur_x, s->blur_y, static_cast<std::uint16_t>(s->strength.get()), s->flags.bits}});
        } else if (const auto* m = std::get_if<t::ColorMatrixFilter>(&v); m && computed) {
            // A color matrix needs the compute composite; the drawn path has no pass for it.
            AtlasColorMatrix cm;
            std::copy(std::begin(m->matrix), std::end(m->matrix), cm.matrix);
            out.push_back({cm});
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The blur inside a step, if it has one, in the form that the blur code takes. A color matrix has
// none.
std::optional<swf::types::BlurFilter> AtlasFilter::blur() const {
    swf::types::BlurFilter b;
    if (const auto* s = std::get_if<AtlasBlur>(&step)) {
        b.blur_x = s->blur_x;
        b.blur_y = s->blur_y;
        b.flags.bits = s->flags;
        return b;
    }
    if (const auto* g = std::get_if<AtlasGlow>(&step)) {
        b.blur_x = g->blur_x;
        b.blur_y = g->blur_y;
        // A glow keeps its pass count in the low five bits, a blur in the high five, so 3 passes
        // move from 3 to 24. The mask drops the glow's own flags 0x20, 0x40 and 0x80.
        b.flags.bits = static_cast<std::uint8_t>((g->flags & 31) << 3);
        return b;
    }
    return std::nullopt;
}

// Empty both for a step without a blur and for a blur that comes to no steps, so callers can't
// tell the two apart from this alone.
std::vector<BlurStep> AtlasFilter::blur_steps() const {
    const auto b = blur();
    return b ? blur::steps(*b) : std::vector<BlurStep>{};
}

namespace filters::atlas {

// The filters as an atlas chain, or nullopt when the picture has to be filtered on its own. The
// pages are Rgba8Unorm with one sample and are filled and read by texture copies, so the picture
// must have the same format and sample count.
std::optional<std::vector<AtlasFilter>> chain_for_cache(const Filters& f, std::span<const pennon_render::Filter> list,
                                                        std::uint32_t w, std::uint32_t h, TextureFormat format,
                                                        std::uint32_t sample_count) {
    auto chain = AtlasFilter::chain(list, f.blur.compute != nullptr);
    if (!chain) return std::nullopt;
    const bool single = chain->size() == 1 && !std::holds_alternative<AtlasColorMatrix>(chain->front().step);
    // A lone blur or glow may be up to 1024 on a side; longer chains and color matrices only up to
    // 256. A 600x200 picture passes with one glow but not with a blur and a glow.
    const std::uint32_t limit = single ? 1024 : 256;
    if (w > limit || h > limit || format != TextureFormat::Rgba8Unorm || sample_count != 1) return std::nullopt;
    // The atlas runs its blurs at full size, so above this limit a picture is refused if
    // blur::reduction has an answer for one of its blurs.
    if (std::max(w, h) > f.blur.full_size_blur_limit)
        for (const auto& step : *chain)
            if (const auto b = step.blur(); b && blur::reduction(f.blur.shrinks_big_blurs, *b, 1)) return std::nullopt;
    return chain;
}

// How many pixels a blur step of this size can spread to each side, plus one spare: size 5 gives 2
// + 1 = 3, and size 4 rounds 1.5 up and gives 3 too.
std::uint32_t step_growth(float size) { return static_cast<std::uint32_t>(std::ceil((size - 1.0f) / 2.0f)) + 1; }

PixelRegion grow_for_step(PixelRegion r, const BlurStep& step, std::uint32_t w, std::uint32_t h) {
    const std::uint32_t m = step_growth(step.size);
    auto grow = [m](std::uint32_t& lo, std::uint32_t& hi, std::uint32_t limit) {
        lo = lo >= m ? std::min(lo - m, limit) : 0;
        // Added in 64 bits so that a large hi can't wrap before it is cut to the limit.
        hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{hi} + m, limit));
    };
    if (step.horizontal) {
        grow(r.x_min, r.x_max, w);
        r.y_min = std::min(r.y_min, h);
        r.y_max = std::min(r.y_max, h);
    } else {
        grow(r.y_min, r.y_max, h);
        r.x_min = std::min(r.x_min, w);
        r.x_max = std::min(r.x_max, w);
    }
    return r;
}

// The starting region of a chain: two pixels more on each side, cut to the picture. In a width of
// 11, x 1..10 becomes 0..11.
PixelRegion first_reach(PixelRegion r, std::uint32_t w, std::uint32_t h) {
    r.x_min = std::min(r.x_min >= 2 ? r.x_min - 2 : 0, w);
    r.y_min = std::min(r.y_min >= 2 ? r.y_min - 2 : 0, h);
    r.x_max = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r.x_max} + 2, w));
    r.y_max = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r.y_max} + 2, h));
    return r;
}

// Fills rows from left to right, in the order given, and stops at the first picture that no longer
// fits in height; places then covers just the front of the list. Widths must not exceed side. With
// side 2048, 1000x300 and 1000x200 share the first row and 500x100 starts a new one at y 300, for
// a page of 2048x512.
Packing pack(std::span<const std::pair<std::uint32_t, std::uint32_t>> sizes, std::uint32_t side) {
    Packing out;
    std::uint64_t x = 0, y = 0, row = 0, right = 0;
    for (const auto& [w, h] : sizes) {
        if (x + w > side) {
            // A row is as tall as its tallest picture, so little is wasted only when the heights
            // come sorted.
            y += row;
            row = 0;
            x = 0;
        }
        if (y + h > side) break;
        auto sat = [](std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX)); };
        out.places.push_back({sat(x), sat(y), sat(x + w), sat(y + h)});
        row = std::max<std::uint64_t>(row, h);
        right = std::max(right, x + w);
        x += w;
    }
    // Page sides are rounded up to powers of two, so pages of near sizes come out alike: widths of
    // 1100 and 1900 both give 2048.
    auto pow2 = [](std::uint64_t v) { return v < 2 ? 1u : static_cast<std::uint32_t>(std::bit_ceil(v)); };
    out.width = pow2(right);
    out.height = pow2(y + row);
    return out;
}

Buffer upload(Descriptors& d, UploadBuffers& uploads, std::uint32_t usage, std::span<const std::uint8_t> bytes) {
    // The bytes are padded with zeros to a power of two: 768 become 1024, and an empty span still
    // gives one byte.
    std::vector<std::uint8_t> padded(std::bit_ceil(std::max<std::size_t>(bytes.size(), 1)), 0);
    std::copy(bytes.begin(), bytes.end(), padded.begin());
    return uploads.upload(d, usage, padded);
}

}  // namespace filters::atlas

namespace {

// The three targets of apply_chains swap roles at each stage, so each needs the usages of all
// roles: copied into, sampled, written by compute and copied out of.
constexpr std::uint32_t kChainUsage =
    TextureCopySrc | TextureCopyDst | TextureBinding | TextureStorage | TextureRenderAttachment;

std::array<std::int32_t, 4> as_ints(const PixelRegion& r) {
    return {static_cast<std::int32_t>(r.x_min), static_cast<std::int32_t>(r.y_min), static_cast<std::int32_t>(r.x_max),
            static_cast<std::int32_t>(r.y_max)};
}

// Copies a finished picture from its place on the page over its whole own texture. The extent
// comes from the texture, so the place must have the same size.
void copy_place_back(CommandEncoder& encoder, const pennon_webgpu::Texture& page, const PixelRegion& place,
                     const pennon_webgpu::Texture& own) {
    const auto& size = texture_descriptor(own).size;
    encoder.copy_texture_to_texture({page, 0, {place.x_min, place.y_min, 0}}, {own, 0, {}},
                                    {size.width, size.height, 1});
    perf::CACHE_COPIES.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

bool FilterAtlas::holds(const pennon_webgpu::Texture& texture) const {
    // Two handles can stand for one texture, so the ids are compared as well. An empty handle has
    // no id to ask for.
    for (const auto& c : caches)
        if (c.texture == texture || (c.texture && texture && texture_id(c.texture) == texture_id(texture))) return true;
    return false;
}

// Runs stage k of every chain on the page together, then stage k + 1. caches and places go by the
// same index. A target0 passed in must already hold the pictures at their places. With keep the
// results stay on the page and the caller gets the targets, with the index of the right one for
// each cache; without it they are copied back and nullopt is returned.
std::optional<ChainResult> FilterAtlas::apply_chains(Descriptors& d, ComputeBlur& compute, CommandEncoder& encoder,
                                                     TexturePool& pool, UploadBuffers& uploads,
                                                     std::span<const Cache> caches, std::span<const PixelRegion> places,
                                                     std::uint32_t page_w, std::uint32_t page_h,
                                                     std::unique_ptr<FilterTarget> target0, bool keep) {
    std::array<std::unique_ptr<FilterTarget>, 3> t;
    // Has to be read before the move below empties target0.
    const bool given = target0 != nullptr;
    t[0] = std::move(target0);
    for (auto& target : t)
        if (!target)
            target = std::make_unique<FilterTarget>(d, pool, page_w, page_h, TextureFormat::Rgba8Unorm, 1, kChainUsage,
                                                    true);
    const std::size_t n = caches.size();
    if (!given) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto& size = texture_descriptor(caches[i].texture).size;
            encoder.copy_texture_to_texture({caches[i].texture, 0, {}},
                                            {t[0]->texture(), 0, {places[i].x_min, places[i].y_min, 0}},
                                            {size.width, size.height, 1});
        }
        perf::CACHE_COPIES.fetch_add(n, std::memory_order_relaxed);
    }
    // Kept in each picture's own pixels and carried from stage to stage; the place's corner is
    // added only when a dispatch is built.
    std::vector<PixelRegion> reach(n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes(n);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& s = texture_descriptor(caches[i].texture).size;
        sizes[i] = {s.width, s.height};
        reach[i] = filters::atlas::first_reach(caches[i].region, s.width, s.height);
        longest = std::max(longest, caches[i].chain.size());
    }
    // Index into the targets for each cache. A cache with an empty chain keeps 0, where its
    // unfiltered picture still lies.
    std::vector<std::uint8_t> results(n, 0);
    std::array<std::uint8_t, 3> role = {0, 1, 2};  // input, blurred, output
    for (std::size_t k = 0; k < longest; ++k) {
        const std::uint8_t input = role[0], blurred = role[1], output = role[2];
        // Each cache's blur steps of this stage and the regions they write, at `first` in lists shared by
        // the page's caches (no lists per cache).
        struct Work {
            std::size_t first = 0, count = 0;
        };
        std::vector<Work> work(n);
        std::vector<BlurStep> stage_steps;
        std::vector<PixelRegion> stage_regions;
        stage_steps.reserve(4 * n);
        std::size_t most = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A cache whose chain has ended keeps a count of 0, so the loops over its steps below
            // do nothing.
            if (k >= caches[i].chain.size()) continue;
            Work& w = work[i];
            w.first = stage_steps.size();
            if (const auto b = caches[i].chain[k].blur()) blur::append_steps(*b, stage_steps);
            w.count = stage_steps.size() - w.first;
            most = std::max(most, w.count);
        }
        stage_regions.resize(stage_steps.size());
        for (std::size_t i = 0; i < n; ++i) {
            PixelRegion r = reach[i];
            for (std::size_t j = 0; j < work[i].count; ++j) {
                // Each step starts from the region of the one before: two horizontal steps of size
                // 5 take x 10..20 to 7..23 and then to 4..26, if the picture is wide enough.
                r = filters::atlas::grow_for_step(r, stage_steps[work[i].first + j], sizes[i].first, sizes[i].second);
                stage_regions[work[i].first + j] = r;
            }
        }
        auto step_of = [&](std::size_t i, std::size_t j) -> const BlurStep& { return stage_steps[work[i].first + j]; };
        auto region_of = [&](std::size_t i, std::size_t j) -> const PixelRegion& {
            return stage_regions[work[i].first + j];
        };
        // The target step j of cache i writes.
        auto writes = [&](std::size_t i, std::size_t j) -> std::uint8_t {
            // Steps alternate between two targets, counted back from the last one, so that it
            // lands where it is needed: in output for a blur, which is then done, and in blurred
            // for a glow, whose composite still has to write output. A blur of 4 steps writes
            // blurred, output, blurred, output; a glow of 3 writes blurred, output, blurred.
            const bool glow = std::holds_alternative<AtlasGlow>(caches[i].chain[k].step);
            const std::uint8_t last = glow ? blurred : output, other = glow ? output : blurred;
            return (work[i].count - 1 - j) % 2 == 0 ? last : other;
        };
        std::vector<ComputeBlurDispatch> dispatches;
        // Step j of every cache is listed before step j + 1, which reads what it wrote. Chains
        // with odd and even step counts write different targets at the same j, hence up to two
        // dispatches for each.
        for (std::size_t j = 0; j < most; ++j) {
            for (std::uint8_t into : {blurred, output}) {
                ComputeBlurDispatch dispatch;
                dispatch.steps.reserve(n);
                dispatch.destination = t[into]->texture();
                // The first step reads the stage's input, later ones the target that their
                // previous step wrote. The second dispatch may read the target that the first has
                // just written, but at the places of other caches.
                dispatch.source = t[j == 0 ? input : (into == blurred ? output : blurred)]->texture();
                for (std::size_t i = 0; i < n; ++i) {
                    if (k >= caches[i].chain.size() || j >= work[i].count || writes(i, j) != into) continue;
                    const auto place = as_ints(places[i]);
                    PixelRegion moved = region_of(i, j);
                    // Moves the region onto the page: x 7..23 in a picture placed at 1000 becomes
                    // 1007..1023. The place itself goes along as bounds.
                    moved.x_min += places[i].x_min, moved.x_max += places[i].x_min;
                    moved.y_min += places[i].y_min, moved.y_max += places[i].y_min;
                    ComputeBlurStep s;
                    s.region = place;
                    s.reach = as_ints(moved);
                    s.bounds = place;
                    s.size = step_of(i, j).size;
                    s.horizontal = step_of(i, j).horizontal;
                    dispatch.steps.push_back(s);
                }
                if (!dispatch.steps.empty()) dispatches.push_back(std::move(dispatch));
            }
        }
        // The blurs are recorded before the composites, which read the blurred target.
        compute.run(d, encoder, uploads, dispatches);
        std::vector<CompositeEntry> composites;
        composites.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (k >= caches[i].chain.size()) continue;
            const auto& step = caches[i].chain[k].step;
            CompositeEntry e;
            e.place = as_ints(places[i]);
            if (const auto* g = std::get_if<AtlasGlow>(&step)) {
                // The last value tells the composite that no blur step ran, so the blurred target
                // holds nothing for this glow.
                e.what = CompositeGlow{g->color, g->strength, g->flags, g->offset_x, g->offset_y, work[i].count == 0};
            } else if (const auto* m = std::get_if<AtlasColorMatrix>(&step)) {
                CompositeMatrix cm;
                std::copy(std::begin(m->matrix), std::end(m->matrix), cm.matrix);
                e.what = cm;
            } else if (work[i].count == 0) {
                // The next stage reads output, so a blur without steps still has to bring its
                // picture there.
                e.what = CompositeCopy{};
            } else {
                // The last blur step has already written output.
                continue;
            }
            composites.push_back(e);
        }
        compute.composite(d, encoder, uploads, t[input]->texture(), t[blurred]->texture(), t[output]->texture(),
                          composites);
        for (std::size_t i = 0; i < n; ++i) {
            if (k >= caches[i].chain.size()) continue;
            // What the blur can have touched, or the old region if there were no steps.
            const PixelRegion last = work[i].count == 0 ? reach[i] : region_of(i, work[i].count - 1);
            const auto& step = caches[i].chain[k].step;
            const auto [w, h] = sizes[i];
            if (std::holds_alternative<AtlasBlur>(step)) {
                reach[i] = last;
            } else if (const auto* g = std::get_if<AtlasGlow>(&step)) {
                // The shift is added on both sides, whatever its sign, with one pixel to spare: an
                // offset of (-4, 0) widens x 7..23 to 2..28 and y by 1 each way.
                const auto gx = static_cast<std::uint32_t>(std::ceil(std::fabs(g->offset_x))) + 1;
                const auto gy = static_cast<std::uint32_t>(std::ceil(std::fabs(g->offset_y))) + 1;
                PixelRegion grown{
                    last.x_min >= gx ? last.x_min - gx : 0, last.y_min >= gy ? last.y_min - gy : 0,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{last.x_max} + gx, w)),
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{last.y_max} + gy, h))};
                // Joined with the old region, because the source picture can show in the result
                // beside its glow.
                PixelRegion u = reach[i];
                u.x_min = std::min(u.x_min, grown.x_min);
                u.y_min = std::min(u.y_min, grown.y_min);
                u.x_max = std::max(u.x_max, grown.x_max);
                u.y_max = std::max(u.y_max, grown.y_max);
                reach[i] = u;
            } else if (const auto* m = std::get_if<AtlasColorMatrix>(&step); m && m->matrix[19] > 0) {
                // matrix[19] is the constant added to alpha. Above zero it makes even clear pixels
                // visible, so from here on the whole picture counts.
                reach[i] = {0, 0, w, h};
            }
            // The result is taken as soon as a chain ends, since output changes its role with the
            // next stage. Later stages name only the places of caches still running, so a kept
            // result isn't overwritten.
            if (k + 1 == caches[i].chain.size()) {
                if (keep) results[i] = output;
                else copy_place_back(encoder, t[output]->texture(), places[i], caches[i].texture);
            }
        }
        // This stage's output is the next one's input, and the other two are free to be written
        // again: (0, 1, 2) becomes (2, 0, 1), then (1, 2, 0).
        role = {output, input, blurred};
    }
    if (!keep) return std::nullopt;
    ChainResult out;
    out.targets = std::move(t);
    out.results = std::move(results);
    return out;
}

// Records the filtering of all queued caches into the encoder and leaves the queue empty.
void FilterAtlas::apply(Descriptors& d, CommandEncoder& encoder, TexturePool& pool, UploadBuffers& uploads) {
    std::vector<Cache> queue = std::move(caches);
    // A moved-from vector isn't sure to be empty, so it is cleared.
    caches.clear();
    if (queue.empty()) return;
    // Tallest first, so that pictures of like height share a row. Equal heights keep their queued
    // order.
    std::stable_sort(queue.begin(), queue.end(), [](const Cache& a, const Cache& b) {
        return texture_descriptor(a.texture).size.height > texture_descriptor(b.texture).size.height;
    });
    const std::uint32_t side = std::min<std::uint32_t>(d.limits.max_texture_dimension_2d, 2048);
    Filters& f = filters_of(d);
    std::size_t at = 0;
    while (at < queue.size()) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        // All remaining pictures are offered; pack takes as many from the front as one page holds,
        // and the rest wait for the next round.
        for (std::size_t i = at; i < queue.size(); ++i) {
            const auto& s = texture_descriptor(queue[i].texture).size;
            sizes.emplace_back(s.width, s.height);
        }
        auto packing = filters::atlas::pack(sizes, side);
        // At least 1, so that at moves on in every round and the loop ends.
        const std::size_t placed = std::max<std::size_t>(packing.places.size(), 1);
        if (packing.places.empty()) packing.places.push_back({0, 0, sizes[0].first, sizes[0].second});
        std::span<const Cache> page(queue.data() + at, placed);
        if (f.blur.compute)
            apply_chains(d, *f.blur.compute, encoder, pool, uploads, page, packing.places, packing.width,
                         packing.height, nullptr, false);
        else apply_drawn(d, f, encoder, pool, uploads, page, packing.places, packing.width, packing.height);
        at += placed;
    }
}

namespace {

// Copied byte for byte into the uniform buffer, so order and sizes have to match the shader. The
// three flags fill up the 16 bytes begun by strength, which puts bounds at offset 32.
struct GlowQuadUniform {
    float color[4];
    float strength;
    std::uint32_t inner, knockout, composite_source;
    float bounds[4];
};

// A pixel region as fractions of the page, used both for quad corners and for texture coordinates:
// 512..1024 on a page of 2048 is 0.25..0.5.
std::array<float, 4> page_coords(const PixelRegion& r, std::uint32_t pw, std::uint32_t ph) {
    return {static_cast<float>(r.x_min) / static_cast<float>(pw), static_cast<float>(r.y_min) / static_cast<float>(ph),
            static_cast<float>(r.x_max) / static_cast<float>(pw), static_cast<float>(r.y_max) / static_cast<float>(ph)};
}

}  // namespace

// The path without compute, for chains of one filter. Pass j draws blur step j of each cache that
// has one, swapping between two page targets; one more pass then draws all glows. The pictures
// aren't copied onto the page first, because step 0 reads their own textures.
void FilterAtlas::apply_drawn(Descriptors& d, Filters& f, CommandEncoder& encoder, TexturePool& pool,
                              UploadBuffers& uploads, std::span<const Cache> caches,
                              std::span<const PixelRegion> places, std::uint32_t pw, std::uint32_t ph) {
    const std::size_t n = caches.size();
    std::vector<std::vector<BlurStep>> steps(n);
    std::vector<std::vector<PixelRegion>> regions(n);
    std::size_t most = 0;
    bool any_glow = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& size = texture_descriptor(caches[i].texture).size;
        steps[i] = caches[i].chain.front().blur_steps();
        PixelRegion r = filters::atlas::first_reach(caches[i].region, size.width, size.height);
        // r carries on from step to step. As regions don't shrink, step 2 covers what step 0 left
        // in the same target.
        for (const auto& s : steps[i])
            regions[i].push_back(r = filters::atlas::grow_for_step(r, s, size.width, size.height));
        most = std::max(most, steps[i].size());
        any_glow = any_glow || std::holds_alternative<AtlasGlow>(caches[i].chain.front().step);
    }
    // A uniform binding's offset must be a multiple of this alignment, so each record gets a
    // rounded-up slot: with 256, a 48-byte record takes 256. The 1 keeps slot_of from dividing by
    // zero.
    const std::uint64_t align = std::max<std::uint32_t>(d.limits.min_uniform_buffer_offset_alignment, 1);
    auto slot_of = [align](std::uint64_t bytes) { return (bytes + align - 1) / align * align; };
    const Buffer& indices = drawing_state(d).quad.square_indices;
    std::array<std::unique_ptr<FilterTarget>, 2> t;
    // No target without blur steps, one for a single step, else two. Step j writes t[j % 2] and
    // reads the other.
    for (std::size_t i = 0; i < std::min<std::size_t>(most, 2); ++i)
        t[i] =
            std::make_unique<FilterTarget>(d, pool, pw, ph, TextureFormat::Rgba8Unorm, 1, FilterTarget::kUsage, false);
    const auto& linear = d.bitmap_samplers().clamped_linear;
    for (std::size_t j = 0; j < most; ++j) {
        const std::uint64_t slot = slot_of(sizeof(BlurUniform));
        std::vector<std::uint8_t> uniform_bytes, vertex_bytes;
        std::vector<std::size_t> drawn;
        for (std::size_t i = 0; i < n; ++i) {
            // A cache with fewer steps drops out, and its result waits in the target of its last
            // step. Later passes into that target have to keep what is there.
            if (j >= steps[i].size()) continue;
            const pennon_webgpu::Texture& source = j == 0 ? caches[i].texture : t[(j - 1) % 2]->texture();
            const auto& ss = texture_descriptor(source).size;
            const auto& own = texture_descriptor(caches[i].texture).size;
            BlurUniform u = blur_uniform(steps[i][j], ss.width, ss.height);
            // From step 1 on the source is the page, so reads are held to the cache's place;
            // otherwise its neighbours would bleed in. In step 0 the source is the cache's own
            // texture, which has none.
            if (j > 0) {
                const auto b = page_coords(places[i], pw, ph);
                std::copy(b.begin(), b.end(), u.bounds);
            }
            const std::size_t at = uniform_bytes.size();
            uniform_bytes.resize(at + slot, 0);
            std::memcpy(uniform_bytes.data() + at, &u, sizeof(u));
            PixelRegion r = regions[i][j];
            PixelRegion moved{r.x_min + places[i].x_min, r.y_min + places[i].y_min, r.x_max + places[i].x_min,
                              r.y_max + places[i].y_min};
            const auto pos = page_coords(moved, pw, ph);
            // Step 0 reads from the picture's own texture, so its coordinates are fractions of
            // that. Later both pages have the same size, and a pixel is read from where it is
            // drawn.
            const std::array<float, 4> uv =
                j == 0 ? std::array<float, 4>{static_cast<float>(r.x_min) / static_cast<float>(own.width),
                                              static_cast<float>(r.y_min) / static_cast<float>(own.height),
                                              static_cast<float>(r.x_max) / static_cast<float>(own.width),
                                              static_cast<float>(r.y_max) / static_cast<float>(own.height)}
                       : pos;
            // Four corners, clockwise from the top left, each a position and a texture coordinate:
            // 16 floats, or 64 bytes per quad.
            const float quad[16] = {pos[0], pos[1], uv[0], uv[1], pos[2], pos[1], uv[2], uv[1],
                                    pos[2], pos[3], uv[2], uv[3], pos[0], pos[3], uv[0], uv[3]};
            const auto* q = reinterpret_cast<const std::uint8_t*>(quad);
            vertex_bytes.insert(vertex_bytes.end(), q, q + sizeof(quad));
            drawn.push_back(i);
        }
        Buffer uniforms = filters::atlas::upload(d, uploads, BufferUniform, uniform_bytes);
        Buffer vertices = filters::atlas::upload(d, uploads, BufferVertex, vertex_bytes);
        FilterTarget& into = *t[j % 2];
        ColorAttachment color = into.target().attachments();
        perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
        RenderPass pass = encoder.begin_render_pass({"Filter atlas blur", {color}, std::nullopt});
        pass.set_pipeline(f.blur.pipeline(d, 1));
        pass.set_index_buffer(indices);
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            // k counts the quads and slots of this pass, i the caches. They part as soon as a
            // cache is skipped, so the buffers go by k and the textures by i.
            const std::size_t i = drawn[k];
            BindGroupEntry entries[3];
            entries[0].binding = 0;
            entries[0].texture = j == 0 ? caches[i].texture : t[(j - 1) % 2]->texture();
            entries[1].binding = 1;
            entries[1].sampler = linear;
            entries[2].binding = 2;
            entries[2].buffer = uniforms;
            entries[2].offset = k * slot;
            entries[2].size = sizeof(BlurUniform);
            pass.set_bind_group(0, d.device.create_bind_group(f.blur.bind_group_layout, entries));
            pass.set_vertex_buffer(0, vertices, k * 64, 64);
            pass.draw_indexed(6);
        }
        pass.end();
    }
    std::unique_ptr<FilterTarget> glow_target;
    if (any_glow) {
        glow_target =
            std::make_unique<FilterTarget>(d, pool, pw, ph, TextureFormat::Rgba8Unorm, 1, FilterTarget::kUsage, false);
        const std::uint64_t slot = slot_of(sizeof(GlowQuadUniform));
        std::vector<std::uint8_t> uniform_bytes, vertex_bytes;
        std::vector<std::pair<std::size_t, pennon_webgpu::Texture>> drawn;
        for (std::size_t i = 0; i < n; ++i) {
            const auto* g = std::get_if<AtlasGlow>(&caches[i].chain.front().step);
            if (!g) continue;
            const bool blurred = !steps[i].empty();
            // The target of the last blur step: after 3 steps that is step 2, in t[0]. A glow
            // without steps reads the picture itself.
            pennon_webgpu::Texture blur_texture = blurred ? t[(steps[i].size() - 1) % 2]->texture() : caches[i].texture;
            GlowQuadUniform u{};
            u.color[0] = g->color.r / 255.0f;
            u.color[1] = g->color.g / 255.0f;
            u.color[2] = g->color.b / 255.0f;
            u.color[3] = g->color.a / 255.0f;
            // The strength is 8.8 fixed point: 256 is 1.0.
            u.strength = static_cast<float>(g->strength) / 256.0f;
            u.inner = (g->flags & 0x80) ? 1 : 0;
            u.knockout = (g->flags & 0x40) ? 1 : 0;
            u.composite_source = (g->flags & 0x20) ? 1 : 0;
            const std::array<float, 4> bounds =
                blurred ? page_coords(places[i], pw, ph) : std::array<float, 4>{0, 0, 1, 1};
            std::copy(bounds.begin(), bounds.end(), u.bounds);
            const std::size_t at = uniform_bytes.size();
            uniform_bytes.resize(at + slot, 0);
            std::memcpy(uniform_bytes.data() + at, &u, sizeof(u));
            const auto& bs = texture_descriptor(blur_texture).size;
            // The offset as a fraction of the texture that the blur is read from, which is the
            // page or, without steps, the cache's own.
            const float ox = g->offset_x / static_cast<float>(bs.width),
                        oy = g->offset_y / static_cast<float>(bs.height);
            const auto pos = page_coords(places[i], pw, ph);
            // Each corner has a position on the page, a coordinate in the source picture and a
            // shifted one in the blur: 24 floats, or 96 bytes per quad. The quad covers the whole
            // place, not just the blurred region.
            const float quad[24] = {pos[0], pos[1], 0, 0, bounds[0] + ox, bounds[1] + oy,
                                    pos[2], pos[1], 1, 0, bounds[2] + ox, bounds[1] + oy,
                                    pos[2], pos[3], 1, 1, bounds[2] + ox, bounds[3] + oy,
                                    pos[0], pos[3], 0, 1, bounds[0] + ox, bounds[3] + oy};
            const auto* q = reinterpret_cast<const std::uint8_t*>(quad);
            vertex_bytes.insert(vertex_bytes.end(), q, q + sizeof(quad));
            drawn.emplace_back(i, blur_texture);
        }
        Buffer uniforms = filters::atlas::upload(d, uploads, BufferUniform, uniform_bytes);
        Buffer vertices = filters::atlas::upload(d, uploads, BufferVertex, vertex_bytes);
        ColorAttachment color = glow_target->target().attachments();
        perf::RENDER_PASSES.fetch_add(1, std::memory_order_relaxed);
        RenderPass pass = encoder.begin_render_pass({"Filter atlas glow", {color}, std::nullopt});
        pass.set_pipeline(f.glow.pipeline(d, 1));
        pass.set_index_buffer(indices);
        const auto& nearest = d.bitmap_samplers().clamped_nearest;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            BindGroupEntry entries[4];
            entries[0].binding = 0;
            entries[0].texture = caches[drawn[k].first].texture;
            entries[1].binding = 1;
            entries[1].sampler = nearest;
            entries[2].binding = 2;
            entries[2].buffer = uniforms;
            entries[2].offset = k * slot;
            entries[2].size = sizeof(GlowQuadUniform);
            entries[3].binding = 3;
            entries[3].texture = drawn[k].second;
            pass.set_bind_group(0, d.device.create_bind_group(f.glow.bind_group_layout, entries));
            pass.set_vertex_buffer(0, vertices, k * 96, 96);
            pass.draw_indexed(6);
        }
        pass.end();
    }
    // Copied back only after all passes, because the first blur step and the glow read the caches'
    // own textures. A blur without steps leaves its texture as it is.
    for (std::size_t i = 0; i < n; ++i) {
        const bool glow = std::holds_alternative<AtlasGlow>(caches[i].chain.front().step);
        if (glow) copy_place_back(encoder, glow_target->texture(), places[i], caches[i].texture);
        else if (!steps[i].empty())
            copy_place_back(encoder, t[(steps[i].size() - 1) % 2]->texture(), places[i], caches[i].texture);
    }
}

}  // namespace pennon_render_gpu
