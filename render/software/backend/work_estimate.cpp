// The CPU side's work figures for the hybrid renderer's router.
#include "render/filters.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

#include <algorithm>

namespace pennon_render_software {

using pennon_render::damage::DrawnFrame;
using pennon_render::damage::Rect;
using pennon_render::damage::Redraw;

namespace {

// Filter passes by the SWF flags byte, as the router weighs them.
std::uint64_t passes_weight(const pennon_render::Filter& filter) {
    // The branch is picked at compile time from the filter's type. Blur keeps its passes in the
    // upper five bits and counts four times: flags 0x18 give 3 passes and a weight of 12. The
    // others are masked from the low bits, so a glow with 0x03 weighs 3.
    return std::visit(
        [](const auto& f) -> std::uint64_t {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, swf::types::BevelFilter>) {
                return f.flags.bits & 0x0F;
            } else if constexpr (std::is_same_v<T, swf::types::BlurFilter>) {
                return std::uint64_t{(f.flags.bits >> 3) & 0x1Fu} * 4;
            } else if constexpr (std::is_same_v<T, swf::types::DropShadowFilter> ||
                                 std::is_same_v<T, swf::types::GlowFilter>) {
                return f.flags.bits & 0x1F;
            } else if constexpr (std::is_same_v<T, pennon_render::GradientBevel> ||
                                 std::is_same_v<T, pennon_render::GradientGlow>) {
                return f.f.flags.bits & 0x0F;
            } else {
                return 0;  // colour matrix, convolution, displacement map
            }
        },
        filter.value);
}

std::uint64_t pixels_of(const pennon_render::BitmapCacheEntry& entry) {
    const SoftBitmap& b = soft_bitmap(entry.handle);
    return std::uint64_t{b.width()} * b.height();
}

// Larger minimum and smaller maximum on each axis: x 0 to 10 against 5 to 20 leaves 5 to 10.
std::uint64_t overlap_area(const Rect& a, const Rect& b) {
    const Rect i{std::max(a.x_min, b.x_min), std::max(a.y_min, b.y_min), std::min(a.x_max, b.x_max),
                 std::min(a.y_max, b.y_max)};
    return i.area();
}

}  // namespace

std::uint64_t cache_pixels(const std::vector<pennon_render::BitmapCacheEntry>& entries) {
    std::uint64_t sum = 0;
    for (const auto& e : entries) sum += pixels_of(e);
    return sum;
}

std::uint64_t filter_work(const std::vector<pennon_render::BitmapCacheEntry>& entries) {
    std::uint64_t sum = 0;
    for (const auto& e : entries) {
        if (e.filters.empty()) continue;
        std::uint64_t passes = 0;
        for (const auto& f : e.filters) passes += passes_weight(*f);
        // Each pass is charged for the whole bitmap: 100 x 50 pixels with filters weighing 12 and
        // 1 add 5000 * 13 = 65000. Filters of weight 0 add nothing.
        sum += pixels_of(e) * passes;
    }
    return sum;
}

// Draws nothing. The cache figures come from the entries alone; the others measure the area to
// redraw and how much of each command's box falls into it, so overlapping commands count
// repeatedly.
Estimate SoftwareRenderBackend::estimate(swf::Color clear, const pennon_render::CommandList& commands,
                                         const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    Estimate out;
    out.caches = cache_pixels(caches);
    out.filters = filter_work(caches);
    const std::uint32_t w = viewport_width_, h = viewport_height_;
    // Without the strip rasterizer the whole viewport counts as damage, and estimated_ keeps its
    // earlier value.
    if (!strip_rasterizer_) {
        out.damage = out.boxes = std::uint64_t{w} * h;
        return out;
    }
    const bool opaque = clear.a == 255;
    DrawnFrame frame = DrawnFrame::new_(commands.commands(), soft_bounds(), w, h, opaque);

    // Sides are capped before the cast, so they can't turn negative as signed numbers.
    const Rect whole{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(w, 1u << 30)),
                     static_cast<std::int32_t>(std::min<std::uint32_t>(h, 1u << 30))};
    std::vector<Rect> rects{whole};
    const std::uint32_t background = std::uint32_t{clear.r} | std::uint32_t{clear.g} << 8 |
                                     std::uint32_t{clear.b} << 16 | std::uint32_t{clear.a} << 24;
    const std::uint8_t quality = engine::quality_byte(quality_);
    // Damage is only meaningful against a last frame of the same size, quality and background.
    // Otherwise the whole viewport stays in rects.
    if (last_drawn_ && last_drawn_->width == w && last_drawn_->height == h && last_drawn_->quality == quality &&
        last_drawn_->background == background && !resizing_ && partial_redraw_) {
        auto damage = DrawnFrame::damage(last_drawn_->record, frame);
        if (damage) {
            // Every cache is drawn again this frame: wherever it shows is damage.
            for (const auto& e : caches) {
                const SoftBitmap& b = soft_bitmap(e.handle);
                const Rect all{0, 0, static_cast<std::int32_t>(b.width()), static_cast<std::int32_t>(b.height())};
                // The full bitmap is passed as the changed area, which yields the places where the
                // commands show it.
                auto found = drawn_rects(commands, e.handle, std::span<const Rect>(&all, 1));
                damage->rects.insert(damage->rects.end(), found.begin(), found.end());
            }
        }
        // Any kind other than the two handled below leaves the whole viewport to be redrawn.
        Redraw redraw = pennon_render::damage::Damage::redraw_in(std::move(damage), w, h, 8);
        if (redraw.kind == Redraw::Kind::Unchanged) {
            rects.clear();
        } else if (redraw.kind == Redraw::Kind::Rects) {
            rects = std::move(redraw.rects);
        }
    }
    for (const Rect& r : rects) out.damage += r.area();
    // Both lists are read with one index, so the shorter one sets the limit.
    const std::size_t n = std::min(frame.cull.size(), frame.work.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!frame.cull[i]) continue;
        for (const Rect& r : rects) {
            const std::uint64_t a = overlap_area(*frame.cull[i], r);
            out.boxes += a;
            // Bitmap area is counted in both sums, so bitmaps is never larger than boxes by this
            // loop.
            if (frame.work[i].bitmap) out.bitmaps += a;
        }
    }
    // Moved only now, because the loop above still reads the frame. Size and opacity are stored
    // with it, as the recording was made for them.
    estimated_ = Estimated{std::move(frame), w, h, opaque};
    return out;
}

}  // namespace pennon_render_software
