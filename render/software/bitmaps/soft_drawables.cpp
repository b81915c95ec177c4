// The CPU renderer's answers to the damage planner, and where changed bitmaps
// show in a frame.
#include "render/software/backend/software_backend.hpp"

#include "base/panic.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/path/shape_data.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <cmath>

namespace pennon_render_software {

using pennon_render::BitmapHandle;
using pennon_render::CommandList;
using pennon_render::damage::Rect;

namespace {

// Walks bitmap draws of a list, entering masks and blends.
template <class F>
void each_bitmap_draw(const CommandList& list, const F& f) {
    // The walk is depth-first in command order. Commands other than masks, blends and bitmap draws
    // are passed over, so a bitmap used only as a shape fill isn't reported here.
    for (const auto& c : list.commands()) {
        if (const auto* m = std::get_if<pennon_render::cmd::RenderAlphaMask>(&c)) {
            if (m->maskee) each_bitmap_draw(*m->maskee, f);
            if (m->mask) each_bitmap_draw(*m->mask, f);
        } else if (const auto* b = std::get_if<pennon_render::cmd::Blend>(&c)) {
            if (b->commands) each_bitmap_draw(*b->commands, f);
        } else if (const auto* d = std::get_if<pennon_render::cmd::RenderBitmap>(&c)) {
            f(*d);
        }
    }
}

// Clamping comes before the cast because converting a double outside the 32-bit range is
// undefined. A NaN would pass through std::clamp unchanged, so callers must rule out non-finite
// values first.
std::int32_t clamp_edge(double v) {
    constexpr double kEdge = static_cast<double>(pennon_render::damage::EVERYTHING_EDGE);
    return static_cast<std::int32_t>(std::clamp(v, -kEdge, kEdge));
}

}  // namespace

// --- damage planner's view of bitmaps and shapes ---

std::optional<pennon_render::damage::SoftBitmapFacts> SoftDrawables::bitmap(const BitmapHandle& bitmap) const {
    const SoftBitmap* b = as_soft_bitmap(bitmap);
    if (b == nullptr) return std::nullopt;
    return pennon_render::damage::SoftBitmapFacts{b->version.load(), b->width(), b->height()};
}

std::optional<pennon_render::damage::TwipsRect> SoftDrawables::shape_bounds(
    const pennon_render::ShapeHandle& shape) const {
    const ShapeData* s = shape_data_of(shape);
    if (s == nullptr) return std::nullopt;
    return s->summary.bounds;
}

double SoftDrawables::shape_grow(const pennon_render::ShapeHandle& shape, const pennon_render::Matrix& m) const {
    const ShapeData* s = shape_data_of(shape);
    // Only the linear part of the matrix is passed, as moving a shape doesn't change how wide its
    // strokes come out. A handle without shape data grows by nothing.
    return s == nullptr ? 0.0 : s->summary.strokes.pixels(m.a, m.b, m.c, m.d);
}

std::size_t SoftDrawables::fill_bitmap_count(const pennon_render::ShapeHandle& shape) const {
    const ShapeData* s = shape_data_of(shape);
    if (s == nullptr || !s->summary.bitmap_fills) return 0;  // most shapes: no walk over the items
    return static_cast<std::size_t>(
        std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.source().bitmap() != nullptr; }));
}

// The index counts bitmap items only: with items bitmap, colour, bitmap, index 1 skips the first
// and returns the handle of the third. It must be below fill_bitmap_count for the same shape,
// which is 0 for a handle without shape data. The reference points into the shape's own item, so
// it lasts no longer than that item.
const BitmapHandle& SoftDrawables::fill_bitmap(const pennon_render::ShapeHandle& shape, std::size_t index) const {
    const ShapeData* s = shape_data_of(shape);
    for (const Item& item : s->items) {
        if (const auto* b = item.source().bitmap()) {
            if (index == 0) return b->handle;
            --index;
        }
    }
    pennon::panic("fill bitmap index out of range");
}

const pennon_render::damage::Bounds& soft_bounds() {
    // Never destroyed: drawing threads may still ask while statics go.
    static const auto* drawables = new SoftDrawables();
    // Built from the drawables, so it has to come second.
    static const auto* bounds = new pennon_render::damage::Bounds(*drawables);
    return *bounds;
}

// Gives one rect for each pair of matching draw and overlapping region. Rects that overlap or
// repeat aren't merged, and a bitmap that isn't drawn gives an empty result.
std::vector<Rect> drawn_rects(const CommandList& commands, const BitmapHandle& bitmap, std::span<const Rect> regions) {
    std::vector<Rect> out;
    each_bitmap_draw(commands, [&](const pennon_render::cmd::RenderBitmap& draw) {
        if (draw.bitmap != bitmap) return;
        const auto& region = draw.region;
        for (const Rect& r : regions) {
            // Both sides are widened to 64 bits so that the corner differences taken below have
            // room.
            const std::int64_t x0 = std::max<std::int64_t>(r.x_min, region.x_min);
            const std::int64_t y0 = std::max<std::int64_t>(r.y_min, region.y_min);
            const std::int64_t x1 = std::min<std::int64_t>(r.x_max, region.x_max);
            const std::int64_t y1 = std::min<std::int64_t>(r.y_max, region.y_max);
            if (!(x0 < x1 && y0 < y1)) continue;  // touching along an edge is no overlap
            const auto& m = draw.transform.matrix;
            const double a = m.a, b = m.b, c = m.c, d = m.d;
            const double tx = m.tx.to_pixels(), ty = m.ty.to_pixels();
            double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
            // All four corners are mapped, since under rotation, skew or a negative scale any of
            // them can become the extreme one.
            for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
                // The matrix places the drawn region's own corner at (tx, ty), so positions are
                // taken relative to it. With a region starting at x 10, a change over 12 to 14, a
                // = 2, c = 0 and tx = 100, the change lands on 104 to 108.
                const double lx = static_cast<double>(px - region.x_min);
                const double ly = static_cast<double>(py - region.y_min);
                const double X = a * lx + c * ly + tx;
                const double Y = b * lx + d * ly + ty;
                min_x = std::min(min_x, X);
                min_y = std::min(min_y, Y);
                max_x = std::max(max_x, X);
                max_y = std::max(max_y, Y);
            }
            // std::min and std::max keep their first argument when the new value is NaN, so a NaN
            // matrix leaves the infinite start values in place and is caught here together with
            // real infinities.
            if (!std::isfinite(min_x) || !std::isfinite(min_y) || !std::isfinite(max_x) || !std::isfinite(max_y)) {
                out.push_back(Rect::everything());
            } else {
                // Two pixels of margin go on each side before rounding outwards: 10.3 to 20.1
                // becomes 8 to 23.
                out.push_back(Rect{clamp_edge(std::floor(min_x - 2.0)), clamp_edge(std::floor(min_y - 2.0)),
                                   clamp_edge(std::ceil(max_x + 2.0)), clamp_edge(std::ceil(max_y + 2.0))});
            }
        }
    });
    return out;
}

}  // namespace pennon_render_software
