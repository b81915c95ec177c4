/*
 * Paints a bucketed scene by cutting the target into regions of up to four rows, fitting the
 * cached fine state to the scene's width, then filling and packing the regions one after another.
 * The buffers, bucket ids and region list in `FineCache` are reused and overwritten by each call,
 * so two calls must not use one cache at the same time.
 */
#include "strata/cpu/raster.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace strata_cpu::raster {

namespace {

template <class T>
fine::Fine<T>& fine_for(std::optional<fine::Fine<T>>& slot, fine::Level level, std::uint16_t w) {
    // Rebuilt only when the level or width changes, or when the buffer count is not one. The size
    // test counts 16 values per column: four rows of four channels.
    if (!slot || slot->level != level || slot->blend_bufs.size() != 1 ||
        slot->blend_bufs.front().size() != std::size_t{w} * 16)
        slot.emplace(level, w, 0, w);
    // An earlier call with an `area` may have narrowed the window.
    slot->x0 = 0;
    slot->width = w;
    return *slot;
}

template <class T>
void paint_regions(fine::Fine<T>& f, std::span<std::uint32_t> ids, std::span<fine::Region> regions,
                   const coarse::CommandBucketer& b, const fine::FineInputs& in, bool load, std::optional<RectU16> area,
                   std::uint16_t w_all) {
    if (!area) {
        for (auto& reg : regions) {
            region::fill_region(f, ids, reg, b, in, load, 0, reg.width);
            f.pack(reg, 0, reg.width);
        }
        return;
    }
    const RectU16 a = *area;
    // The fine window grows to whole tiles: an area from 5 to 10 gives x0 = 4 and width 8 in a
    // wide enough scene. Filling and packing below still get the exact columns.
    f.x0 = static_cast<std::uint16_t>(a.x0 & ~3u);
    const std::uint32_t l = std::min<std::uint32_t>((std::uint32_t{a.x1} + 3u) & ~3u, 0xffffu);
    const std::uint32_t hi = std::min<std::uint32_t>(w_all, std::max<std::uint32_t>(l, f.x0));
    f.width = static_cast<std::uint16_t>(hi > f.x0 ? hi - f.x0 : 0);
    for (auto& reg : regions) {
        const std::uint32_t top = 4u * reg.y;
        const std::uint32_t xe = std::min<std::uint32_t>(reg.width, a.x1);
        if (!(top + reg.height > a.y0 && top < a.y1 && a.x0 < xe)) continue;
        const auto xs = a.x0;
        const auto w = static_cast<std::uint16_t>(xe - xs);
        region::fill_region(f, ids, reg, b, in, load, xs, w);
        // Only the copy's rows are shifted to start at `xs`; `reg` keeps its full rows.
        fine::Region sub = reg;
        for (auto& r : sub.rows)
            if (!r.empty()) r = r.subspan(std::size_t{xs} * 4);
        sub.width = w;
        f.pack(sub, xs, w);
    }
}

}  // namespace

void paint(bool high_precision, fine::Level level, const coarse::CommandBucketer& b,
           std::span<const std::span<const std::uint8_t>> alphas, std::span<const EncodedPaint> paints,
           const fine::ImageResolver& resolver, region::Target target, std::uint16_t width, std::uint16_t height,
           std::uint16_t ox, std::uint16_t oy, bool load, std::optional<RectU16> area, FineCache& cache) {
    region::make_regions_into(cache.regions, target, width, height, ox, oy, b.rows.len);
    if (b.clip_bboxes.empty()) pennon::panic("the bucketer's clip box stack is empty");
    const std::uint16_t w_all = b.clip_bboxes[0].x1;
    const std::uint32_t bw = coarse::depth::bucket_width();
    // One id per depth bucket, a partly covered last bucket included.
    cache.ids.assign((std::uint32_t{w_all} + bw - 1) / bw, 0u);
    const fine::FineInputs in{alphas, paints, b.filter_paints, &resolver};
    if (high_precision)
        paint_regions(fine_for(cache.f32, level, w_all), cache.ids, cache.regions, b, in, load, area, w_all);
    else paint_regions(fine_for(cache.u8, level, w_all), cache.ids, cache.regions, b, in, load, area, w_all);
}

}  // namespace strata_cpu::raster
