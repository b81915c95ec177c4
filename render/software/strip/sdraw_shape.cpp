// Shape drawing of the SDraw handler: culling, paints, kept strips, runs of
// flat-coloured shapes, Flash's stroke widths per quality tier, snapped
// axis-aligned strokes and thin strokes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/panic.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/path/shape_data.hpp"
#include "render/software/strip/hairline.hpp"
#include "render/software/strip/sdraw.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/strip/thin_stroke.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_software::strata {

namespace pr = pennon_render;
namespace sc = strata_common;
using sc::curve::PathElKind;
using sc::curve::Point;

namespace {

// Strips found in the strip cache, loaded for a replay.
struct Found {
    std::vector<sc::Strip> strips;
    std::vector<std::uint8_t> alphas;
};
// One per thread, filled by kept() and overwritten by its next call on that thread, so a hit must
// be replayed before anything else is looked up.
thread_local Found SCRATCH;

// Path elements in device space and their snap flags.
struct Snapped {
    std::vector<PathEl> els;
    // One entry per element of els: bit 1 snaps the x of its end point, bit 2 the y.
    std::vector<std::uint8_t> flags;
};
thread_local Snapped SNAPPED;

thread_local ThinStroker THIN;

// Elements of a shape path mapped through `t`, appended to `out`.
void map_path(const raster::Path& path, const Affine& t, std::vector<PathEl>& out) {
    // Adds to what out already holds. A caller that wants just this path clears out first, as
    // draw_stroke does; mask collecting relies on the appending.
    append_path(
        path,
        [&](const raster::Point& p) {
            return t.apply({p.x, p.y});
        },
        out);
}

// A source without a single colour is never reported opaque, whatever its pixels hold. The alpha
// is tested after the colour transform.
bool solid_opaque(const PaintSource& source, const swf::ColorTransform& ct) {
    const swf::Color* c = source.color();
    return c && transform_color(ct, *c).a == 255;
}

}  // namespace

// Gives the drawn width w and the width s that lines are snapped for, both in pixels; s is NaN
// where the stroke must not be snapped. The width is scaled, raised to at least 1, turned into
// whole twips T and rounded by rules that differ per tier.
StrokeWidths stroke_widths(float width, float factor, std::uint8_t tier, bool hinted) {
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    float W = width * factor;
    // This has to come before the max, which would hand a NaN on: a comparison with NaN is false,
    // so std::max keeps its first argument.
    if (std::isnan(W)) W = 1.0f;
    W = std::max(W, 1.0f);
    const float T = std::floor(W * swf::Twips::kTwipsPerPixel + 0.5f);
    const bool s_is_w = tier == 0 || hinted;
    // Very wide strokes keep their exact width, without rounding through twips.
    if (W >= 16384.0f) return {W, s_is_w ? W : none};
    if (tier >= 2) {
        // Hinted strokes get whole pixels, and snapping uses the same width. With 20 twips to a
        // pixel, T = 57 gives floor(59 / 20) = 2 and T = 58 gives 3.
        if (hinted) {
            const float w = std::max(std::floor((T + 2) / swf::Twips::kTwipsPerPixel), 1.0f);
            return {w, w};
        }
        // Steps of half a pixel: T = 27 gives floor(2.9) * 0.5 = 1, and T = 28 gives floor(3.0) *
        // 0.5 = 1.5.
        const float w = std::max(std::floor((T + 2) / 10) * 0.5f, 1.0f);
        // Just widths within 2 twips of 1, 2 or 3 pixels are snapped: T = 42 snaps as 2, T = 43
        // not at all.
        const float s = std::fabs(T - 20) <= 2   ? 1.0f
                        : std::fabs(T - 40) <= 2 ? 2.0f
                        : std::fabs(T - 60) <= 2 ? 3.0f
                                                 : none;
        return {w, s};
    }
    if (tier == 1) {
        if (hinted) {
            const float w = std::max(std::floor((T + 5) / swf::Twips::kTwipsPerPixel), 1.0f);
            return {w, w};
        }
        // T = 34 is drawn 1.5 wide; T = 35 gives floor(40 / 20) = 2. From there on widths are
        // whole pixels.
        const float w = T < 26   ? 1.0f
                        : T < 35 ? 1.5f
                                 : std::max(std::floor((T + 5) / swf::Twips::kTwipsPerPixel), 1.0f);
        // The snapped ranges are 35 to 45 and 55 to 65 twips. Narrower strokes, those between the
        // ranges and those above them stay where they are.
        const float s = std::fabs(T - 40) <= 5 ? 2.0f : std::fabs(T - 60) <= 5 ? 3.0f : none;
        return {w, s};
    }
    // Past 3 pixels the widths are even numbers: T = 70 gives floor(80 / 40) * 2 = 4, and T = 110
    // gives 6. Here s equals w, so each width can be snapped.
    const float w = T < 30 ? 1.0f : T <= 50 ? 2.0f : T < 70 ? 3.0f : std::floor((T + 10) / 40) * 2;
    return {w, w};
}

// Moves the end points of exactly horizontal and vertical lines so that a stroke of width s sits
// on the pixel grid. The first pass sets the flags, the second moves the points. Returns false,
// with els unchanged, when no such line is found. els must already be in device space.
bool snap_lines(std::vector<PathEl>& els, std::vector<std::uint8_t>& flags, float s, std::uint8_t tier) {
    flags.assign(els.size(), 0);
    bool any = false;
    std::size_t start = 0;  // the subpath's move
    bool open = false;
    std::size_t last = 0;  // the last element with an end point
    // A horizontal line fixes the y of both its ends and a vertical one the x, so the line stays
    // straight after the move. A line of no length marks neither.
    auto mark = [&](std::size_t a, std::size_t b, Point p, Point q) {
        if (p.y == q.y && p.x != q.x) {
            flags[a] |= 2;
            flags[b] |= 2;
            any = true;
        } else if (p.x == q.x && p.y != q.y) {
            flags[a] |= 1;
            flags[b] |= 1;
            any = true;
        }
    };
    // The first and last elements of a subpath share their flags. Where they are the same point,
    // both then move alike and the contour stays joined.
    auto end_subpath = [&] {
        if (!open) return;
        const std::uint8_t u = flags[start] | flags[last];
        flags[start] = flags[last] = u;
        open = false;
    };
    for (std::size_t i = 0; i < els.size(); ++i) {
        const PathEl& el = els[i];
        switch (el.kind) {
            case PathElKind::MoveTo:
                end_subpath();
                start = last = i;
                open = true;
                break;
            // After a close without a new move, open is false: such a line is remembered as last
            // but not marked.
            case PathElKind::LineTo:
                if (open) mark(last, i, els[last].end(), el.p[0]);
                last = i;
                break;
            case PathElKind::QuadTo:
            case PathElKind::CurveTo: last = i; break;
            // The closing edge has no element with an end point of its own, so it is tested from
            // the last end point back to the subpath's move.
            case PathElKind::ClosePath:
                if (open) {
                    mark(last, start, els[last].end(), els[start].p[0]);
                    end_subpath();
                }
                break;
        }
    }
    end_subpath();
    if (!any) return false;
    // For s = 3, h is 1, half is 1.5 and odd is true; for s = 2, h and half are 1 and odd is
    // false. A width of 1.5 also counts as not odd.
    const double sv = s, h = std::floor(sv / 2), half = sv / 2;
    const bool odd = sv - 2 * h == 1;
    // Returns a centre whose stroke edges fall on whole pixels when s is whole. In tier 0 with s =
    // 3, v = 10.3 gives floor(10.7578) - 1 + 1.5 = 10.5, so the stroke covers 9 to 12. The higher
    // tiers round the near edge, v - half, and add half back; tier 2 and up first bring v to
    // quarter pixels.
    auto snap1 = [&](double v) {
        switch (tier) {
            case 0: return std::floor(v + 0.4578125) - h + half;
            case 1: return std::floor(v - half + (odd ? 0.7921875 : 0.7078125)) + half;
            default: return std::floor(std::floor(4 * v + 0.53125) / 4 - half + 0.5) + half;
        }
    };
    for (std::size_t i = 0; i < els.size(); ++i) {
        if (!flags[i]) continue;
        PathEl& el = els[i];
        // Index of the element's end point: a quad's is p[1], a cubic's p[2]. Control points are
        // not moved.
        const int k = el.kind == PathElKind::QuadTo ? 1 : el.kind == PathElKind::CurveTo ? 2 : 0;
        if (el.kind == PathElKind::ClosePath) continue;
        if (flags[i] & 1) el.p[k].x = snap1(el.p[k].x);
        if (flags[i] & 2) el.p[k].y = snap1(el.p[k].y);
    }
    return true;
}

namespace {

// An offset pair at q for direction v.
void offset_pair(ThinStroker& t, Point q, Point v) {
    // v may have any length but zero, since it is divided by it.
    const double len = std::hypot(v.x, v.y);
    Point n{-v.y * (t.half_width / len), v.x * (t.half_width / len)};
    // Narrows slanted lines so that the half width holds when measured along an axis instead of
    // across the line. For v = (1, 1) the factor is 0.707, and a half width of 1 gives the offset
    // (-0.5, 0.5).
    if (t.square_offsets) n = n * (std::max(std::fabs(v.x), std::fabs(v.y)) / len);
    t.left.push_back(q - n);
    t.right.push_back(q + n);
}

// A line of no length adds nothing and keeps prev_dir. join runs while prev_dir and current still
// describe the segment before; they change after it.
void thin_line(ThinStroker& t, Point p) {
    const Point d = p - t.current;
    if (d.x == 0 && d.y == 0) return;
    t.join(d);
    t.prev_dir = d;
    offset_pair(t, p, d);
    t.current = p;
}

Point quad_at(Point p, Point c, Point e, double u) {
    const Point a = p + (c - p) * u, b = c + (e - c) * u;
    return a + (b - a) * u;
}

// Flattens the curve from t.current to e and adds an offset pair per step, along the curve's own
// tangent instead of the chord between steps.
void thin_quad(ThinStroker& t, Point c, Point e) {
    const Point p = t.current;
    if (c == p && e == p) return;
    const Point d1 = c - p, d2 = e - c, A = d2 - d1, chord = e - p;
    const double l1 = std::hypot(d1.x, d1.y), l2 = std::hypot(d2.x, d2.y);
    // Both legs lie on one line and point opposite ways, so the curve runs out and back and its
    // tangent vanishes at the turn, at u. With p = 0, c = 4 and e = 2 on one axis, u = 24 / 36 =
    // 2/3: a line to 2.67, then one back to 2.
    if (sc::curve::dot(d1, d2) < 0 && std::fabs(sc::curve::cross(d1, d2)) <= 1e-9 * l1 * l2) {
        const Point dd = d1 - d2;
        const double u = sc::curve::dot(d1, dd) / sc::curve::dot(dd, dd);
        thin_line(t, quad_at(p, c, e, u));
        thin_line(t, e);
        return;
    }
    // A control point lying on an end gives that end no tangent; the chord stands in, so that
    // offset_pair does not divide by zero.
    const Point t0 = sc::curve::dot(d1, d1) <= 1e-12 ? chord : d1;
    const Point t1 = sc::curve::dot(d2, d2) <= 1e-12 ? chord : d2;
    t.join(t0);
    // A quadratic cut into n equal steps strays from its chords by |A| / (4 n * n), which is
    // solved here for n. With a tolerance of 0.15 and |A| = 9 that is the square root of 15, so 4
    // steps.
    const double steps = std::ceil(std::sqrt(std::hypot(A.x, A.y) / (4 * t.tolerance)));
    // A NaN must not be cast to int; it gives no steps, and just the pair at the end is added. The
    // upper bound limits the work for huge curves.
    const int n = std::isnan(steps) ? 0 : static_cast<int>(std::clamp(steps, 1.0, 1000.0));
    const double theta = std::min(t.angle_step, std::numbers::pi / 4);
    Point prev = t0;
    double prev_t = 0;
    for (int i = 1; i <= n; ++i) {
        const double tt = static_cast<double>(i) / n;
        Point T = d1 + A * tt;
        if (sc::curve::dot(T, T) <= 1e-12) T = chord;
        // The signed turn from the last tangent to this one, between -pi and pi.
        const double phi = std::atan2(sc::curve::cross(prev, T), sc::curve::dot(prev, T));
        // A step that keeps within the tolerance can still turn sharply near a tight bend. Such a
        // turn is split into k parts with a pair for each direction between, at most 63 of them.
        if (std::fabs(phi) > theta) {
            const int k = static_cast<int>(std::min(std::ceil(std::fabs(phi) / theta), 64.0));
            const double base = std::atan2(prev.y, prev.x);
            for (int j = 1; j < k; ++j) {
                const double ang = base + j * phi / k;
                const Point v{std::cos(ang), std::sin(ang)};
                const double den = sc::curve::cross(A, v);
                // The tangent is never parallel to v at one definite place here, so this direction
                // gets no pair.
                if (std::fabs(den) < 1e-300) continue;
                // cross(d1 + u A, v) = 0
                const double u = std::clamp(-sc::curve::cross(d1, v) / den, prev_t, tt);
                // The clamp above keeps u inside the current step, so the pairs stay in order
                // along the curve.
                offset_pair(t, quad_at(p, c, e, u), v);
            }
        }
        // The last pair is left to the line after the loop, which uses t1 and so is right when the
        // second leg has no length.
        if (i < n) offset_pair(t, quad_at(p, c, e, tt), T);
        prev = T;
        prev_t = tt;
    }
    offset_pair(t, e, t1);
    t.current = e;
    t.prev_dir = t1;
}

// Writes a closed subpath as two rings, the left side forwards and the right side backwards. As
// they run opposite ways, a non-zero fill leaves the inside of the ring empty.
void write_closed(ThinStroker& t) {
    if (t.left.empty()) return;
    // Turns the corner between the closing edge and the first one. This must come before the rings
    // are copied, or what it adds to the sides would be lost.
    t.join(t.first_dir);
    t.outline.push_back(PathEl::move_to(t.left.front()));
    for (std::size_t i = 1; i < t.left.size(); ++i) t.outline.push_back(PathEl::line_to(t.left[i]));
    t.outline.push_back(PathEl::close_path());
    t.outline.push_back(PathEl::move_to(t.right.back()));
    // Starts below the last point, which the move has already written: with three points it visits
    // 1, then 0.
    for (std::size_t i = t.right.size() - 1; i-- > 0;) t.outline.push_back(PathEl::line_to(t.right[i]));
    t.outline.push_back(PathEl::close_path());
    t.left.clear();
    t.right.clear();
}

}  // namespace

// Builds the outline of a thin stroke in t.outline, for a non-zero fill. els must be in device
// space and w above zero. Returns false, with the buffers empty, at the first cubic; the caller
// then strokes the whole path another way.
bool thin_outline(ThinStroker& t, std::span<const PathEl> els, float w, std::uint8_t tier, bool butt) {
    t.half_width = w / 2.0;
    t.turn_limit = 0.5 / w;
    t.tolerance = 0.15;
    // The angle whose chord strays 0.15 pixels from a circle of radius w / 2. For w = 3 that is 2
    // * acos(0.9), about 0.9 radians. The max keeps acos within its domain for tiny widths.
    t.angle_step = std::clamp(2 * std::acos(std::max(1 - 0.15 / (w / 2.0), -1.0)), 0.1, std::numbers::pi / 2);
    t.square_offsets = tier <= 1;
    t.butt_caps = butt;
    t.left.clear();
    t.right.clear();
    t.outline.clear();
    t.subpath_start = t.current = Point{};
    for (const PathEl& el : els) {
        switch (el.kind) {
            case PathElKind::MoveTo:
                t.finish();
                t.current = t.subpath_start = el.p[0];
                break;
            case PathElKind::LineTo: thin_line(t, el.p[0]); break;
            case PathElKind::QuadTo: thin_quad(t, el.p[0], el.p[1]); break;
            case PathElKind::CurveTo:
                t.left.clear();
                t.right.clear();
                t.outline.clear();
                return false;
            case PathElKind::ClosePath:
                // A contour that already ends on its start gets no closing line.
                if (!(t.current == t.subpath_start)) thin_line(t, t.subpath_start);
                write_closed(t);
                t.current = t.subpath_start;
                break;
        }
    }
    t.finish();
    return true;
}

namespace {

// Keeps one huge stroke from pinning memory on the thread for good. clear() would keep the
// capacity, so the vectors are swapped with empty ones. That drops the outline's content too: call
// this after the fill.
void trim_thin(ThinStroker& t) {
    if (t.outline.capacity() > 2048) std::vector<PathEl>().swap(t.outline);
    auto trim = [](std::vector<Point>& v) {
        if (v.capacity() > 4096) std::vector<Point>().swap(v);
    };
    trim(t.left);
    trim(t.right);
    trim(t.cap_points);
}

sc::curve::Cap cap_of(raster::Cap c) {
    switch (c) {
        case raster::Cap::Butt: return sc::curve::Cap::Butt;
        case raster::Cap::Round: return sc::curve::Cap::Round;
        case raster::Cap::Square: return sc::curve::Cap::Square;
    }
    return sc::curve::Cap::Butt;
}

// Round or Square caps drawn as Butt below the tier's threshold.
raster::Cap drawn_cap(raster::Cap c, float w, std::uint8_t tier) {
    // At tier 1 and width 2 a Round cap becomes Butt, while a Square one stays, its limit being
    // 1.5. From tier 2 on, Square caps are kept at every width.
    if (c == raster::Cap::Butt) return c;
    if (tier == 0) return w <= 3.0f ? raster::Cap::Butt : c;
    if (tier == 1) return w <= (c == raster::Cap::Round ? 2.0f : 1.5f) ? raster::Cap::Butt : c;
    return c == raster::Cap::Round && w <= 1.0f ? raster::Cap::Butt : c;
}

}  // namespace

// Looks an item's strips up for this target and matrix. box is the item's reach in device space.
// The strips land in the thread's SCRATCH and are to be used when the outcome is Found.
strip_cache::Ticket SDraw::kept(std::uint64_t shape, std::uint32_t item_key, const pr::Matrix& matrix,
                                const std::array<double, 4>& box) {
    const strip_cache::Lookup lookup{ctx.dispatcher->strips_keepable(),
                                     size[0],
                                     size[1],
                                     origin[0],
                                     origin[1],
                                     quality,
                                     strip_class,
                                     &shard_hints,
                                     box};
    return strip_cache::kept(lookup, shape, item_key, matrix, SCRATCH.strips, SCRATCH.alphas);
}

void SDraw::render_shape(pr::ShapeHandle handle, const pr::Transform& transform) { draw_shape(handle, transform); }

// Draws a shape's items in order, or gathers its fills while a mask is collected. For each item it
// settles the stroke width, culls, sets the paint and then hands over to draw_fill or draw_stroke.
void SDraw::draw_shape(const pr::ShapeHandle& handle, const pr::Transform& transform) {
    const ShapeData* shape = shape_data_of(handle);
    if (!shape) pennon::panic("Shape handle must be a software shape");
    if (stages::skips() == "shapes") return;
    stages::Scope timer(stages::Stage::Shapes);
    const pr::Matrix& m = transform.matrix;
    const swf::ColorTransform& ct = transform.color_transform;
    const Affine d = device_transform(m, origin[0], origin[1]);

    // With a mask in progress nothing is painted. Collecting takes the fills' geometry and ignores
    // strokes; in any other state but Off the shape is dropped.
    if (mask.kind != MaskKind::Off) {
        if (mask.kind == MaskKind::Collecting)
            for (const Item& item : shape->items)
                if (const Item::Fill* f = item.fill()) {
                    // Each fill a part of its own, covering as non-zero would
                    // whatever its rule.
                    const std::size_t start = mask.path.size();
                    // start was read before this append, so the part covers just this fill.
                    map_path(f->path, d, mask.path);
                    mask.end_part(start, sc::FillRule::NonZero);
                }
        timer.end(0);
        return;
    }

    // Bit 0 of the key tells whether the shape can be in a run, and the bits from 16 up tell which
    // run.
    const std::uint64_t k = shape_run(run_layer.value_or(0), *shape, ct);
    const bool run = k & 1;
    if (run_layer) {
        // A shape that fits the open run draws into its layer. Any other closes the layer first,
        // so what follows is not drawn into it.
        const bool same = run && (*run_layer >> 16) == (k >> 16);
        if (!same) {
            close_run();
            if (run) open_run(k);
        }
    } else if (run) {
        open_run(k);
    }

    const bool stats = stages::ON.load(std::memory_order_relaxed);
    std::uint64_t pixel_sum = 0;
    // Scale factors of the stroke scale modes, once per shape (32-bit floats).
    const float ac = m.a + m.c, bd = m.b + m.d;
    // Indexed by the stroke's scale mode. The last is the length of the mapped (1, 1) over the
    // square root of 2: scales of 2 and 3 give about 2.55.
    const float factors[4] = {1.0f, std::fabs(ac), std::fabs(bd), std::sqrt((ac * ac + bd * bd) / 2.0f)};

    for (std::size_t i = 0; i < shape->items.size(); ++i) {
        const Item& item = shape->items[i];
        const raster::Rect& b = item.bounds();
        const std::array<float, 4> bounds{b.left, b.top, b.right, b.bottom};
        // A stroke is as wide every way on the screen: its reach there, not
        // its bounds' in the shape, tells whether it shows.
        const Item::Stroke* stroke = item.stroke();
        const StrokeWidths widths =
            stroke ? stroke_widths(stroke->width, factors[static_cast<std::size_t>(stroke->scale_mode)], quality,
                                   stroke->hinted)
                   : StrokeWidths{};
        if (!visible(d, bounds, stroke ? stroke_reach_pixels(widths.w, stroke->reach) : 0.0)) continue;
        if (stats) {
            const std::uint64_t n = pixels(size[0], size[1], d, bounds);
            // The sum stops at the largest value instead of wrapping round.
            pixel_sum = n > ~std::uint64_t{0} - pixel_sum ? ~std::uint64_t{0} : pixel_sum + n;
        }
        // An item for which no paint can be set is skipped; the rest of the shape is still drawn.
        auto p = set_paint(item.source(), ct, std::nullopt);
        if (!p) continue;
        if (auto dp = device_paint(item.source(), m)) p = dp;
        // In a run's layer the cover of opaque items adds up: two neighbours that each cover half
        // of an edge pixel give 0.5 + 0.5 = 1, where SrcOver would leave 0.75.
        if (run_layer)
            ctx.blend_mode = sc::BlendMode{
                sc::Mix::Normal, solid_opaque(item.source(), ct) ? sc::Compose::PlusLighter : sc::Compose::SrcOver};
        if (const Item::Fill* f = item.fill()) draw_fill(*shape, i, *f, ct, m, d, *p);
        else draw_stroke(*shape, i, *stroke, m, d, *p, widths);
    }
    // The last item's paint transform must not leak into what is drawn next.
    ctx.paint_transform = Affine::identity();
    timer.end(pixel_sum);
}

// Any earlier run must be closed first, since its key is overwritten here. Later shapes are
// compared with this key.
void SDraw::open_run(std::uint64_t key) {
    ctx.transform = Affine::identity();
    ctx.push_layer(std::nullopt, nullptr);
    run_layer = key;
}

void SDraw::draw_fill(const ShapeData& shape, std::size_t i, const Item::Fill& fill, const swf::ColorTransform& ct,
                      const pr::Matrix& m, const Affine& d, const Affine& p) {
    ctx.transform = d;
    ctx.paint_transform = p;
    ctx.fill_rule = fill.rule == pr::FillRule::EvenOdd ? sc::FillRule::EvenOdd : sc::FillRule::NonZero;
    const std::span<const std::uint8_t> codes = shape.seams_of(i);
    // Seams are used just for fills whose alpha the colour transform does not lower, above quality
    // 0 and outside a run's layer.
    const bool seams =
        !codes.empty() && ct.a_add >= 0 && ct.a_multiply.get() >= 256 && quality != 0 && !run_layer && FRAME;
    if (!fill.kept) {
        // A transient shape: no kept strips to look for, nothing to keep.
        thread_local std::vector<PathEl> once;
        fill_path_once(seams ? codes : std::span<const std::uint8_t>{}, fill.path, {d.c[0], d.c[1], d.c[2], d.c[3]},
                       once);
        ctx.fill_path(once);
        return;
    }
    // Bit 29 keeps the strips of one item with and without seams apart: item 5 is 5 or 536870917.
    // Item indexes must stay below that bit.
    const auto key = static_cast<std::uint32_t>(i) | (seams ? 1u << 29 : 0u);
    const raster::Rect& b = fill.bounds;
    const strip_cache::Ticket ticket = kept(shape.id, key, m, reach_box(d, {b.left, b.top, b.right, b.bottom}, 0));
    if (ticket.outcome == strip_cache::Outcome::Found) {
        ctx.replay_strips(SCRATCH.strips, SCRATCH.alphas);
        return;
    }
    // Just the linear part of d goes in, not its offset, so a shape that merely moves asks for the
    // same path.
    const SharedPath path = kept_fill_path(seams ? codes : std::span<const std::uint8_t>{}, fill.path,
                                           {d.c[0], d.c[1], d.c[2], d.c[3]}, *fill.kept);
    if (ticket.outcome == strip_cache::Outcome::Record) {
        // The marks must be taken before the fill, so that strips_since returns just what this
        // fill added.
        const auto marks = ctx.dispatcher->strip_marks();
        ctx.fill_path(*path);
        const auto made = ctx.dispatcher->strips_since(marks);
        strip_cache::keep(ticket, made.strips, made.alphas, marks.alphas);
    } else {
        ctx.fill_path(*path);
    }
}

// Draws one stroke from kept strips, as a filled thin outline, or with the general stroker. The
// path is mapped to device space first, because the width is the same every way on the screen. The
// transform is therefore the identity, and d moves into the paint transform.
void SDraw::draw_stroke(const ShapeData& shape, std::size_t i, const Item::Stroke& stroke, const pr::Matrix& m,
                        const Affine& d, const Affine& p, const StrokeWidths& wd) {
    const raster::Rect& b = stroke.bounds;
    const strip_cache::Ticket ticket =
        shape.transient
            ? strip_cache::Ticket{}
            : kept(shape.id, static_cast<std::uint32_t>(i), m,
                   reach_box(d, {b.left, b.top, b.right, b.bottom}, stroke_reach_pixels(wd.w, stroke.reach)));
    if (ticket.outcome == strip_cache::Outcome::Found) {
        ctx.transform = Affine::identity();
        ctx.paint_transform = d * p;
        ctx.replay_strips(SCRATCH.strips, SCRATCH.alphas);
        return;
    }
    const float w = wd.w;

    Snapped& sn = SNAPPED;
    sn.els.clear();
    map_path(stroke.path, d, sn.els);
    // True for scales, flips and quarter turns, under which horizontal and vertical lines stay so.
    const bool axis_aligned = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
    // A NaN s turns snapping off. The result is not needed: without a line to snap, the elements
    // are unchanged.
    if (std::isfinite(wd.s) && axis_aligned) snap_lines(sn.els, sn.flags, wd.s, quality);

    const raster::Cap start = drawn_cap(stroke.cap, w, quality), end = drawn_cap(stroke.end_cap, w, quality);
    // The thin outline serves round joins and equal caps that are not Square, up to 3 pixels at
    // quality 0 and 1.5 above it.
    const bool thin = w <= (quality == 0 ? 3.0f : 1.5f) && stroke.join.kind == raster::Join::Kind::Round &&
                      start == end && start != raster::Cap::Square;

    auto record = [&](auto&& draw) {
        if (ticket.outcome == strip_cache::Outcome::Record) {
            const auto marks = ctx.dispatcher->strip_marks();
            draw();
            const auto made = ctx.dispatcher->strips_since(marks);
            strip_cache::keep(ticket, made.strips, made.alphas, marks.alphas);
        } else {
            draw();
        }
    };

    bool drawn = false;
    if (thin) {
        ThinStroker& t = THIN;
        // On false the path had a cubic. sn.els was just read, so the stroker below starts from
        // the same elements.
        if (thin_outline(t, sn.els, w, quality, start == raster::Cap::Butt)) {
            ctx.transform = Affine::identity();
            ctx.paint_transform = d * p;
            ctx.fill_rule = sc::FillRule::NonZero;
            record([&] { ctx.fill_path(t.outline); });
            t.outline.clear();
            drawn = true;
        }
        trim_thin(t);
    }
    if (!drawn) {
        // ctx.stroke outlives this call, so the settings are written afresh and nothing carries
        // over from the stroke before.
        auto& s = ctx.stroke;
        s.width = w;
        switch (stroke.join.kind) {
            case raster::Join::Kind::Round:
                s.join = sc::curve::Join::Round;
                s.miter_limit = 4.0;
                break;
            case raster::Join::Kind::Bevel:
                s.join = sc::curve::Join::Bevel;
                s.miter_limit = 4.0;
                break;
            case raster::Join::Kind::Miter:
                s.join = sc::curve::Join::Miter;
                s.miter_limit = std::max(stroke.join.miter_limit, 1.0f);
                break;
        }
        // Shapes' miters past their limit are cut off at it, not bevelled.
        s.clip_miters = stroke.join.kind == raster::Join::Kind::Miter;
        std::vector<double>().swap(s.dash_pattern);
        s.dash_offset = 0;
        s.start_cap = cap_of(start);
        s.end_cap = cap_of(end);
        ctx.transform = Affine::identity();
        ctx.paint_transform = d * p;
        record([&] { ctx.stroke_path(sn.els); });
    }
    // The thread's buffers keep their capacity from stroke to stroke, up to about 4096 elements;
    // one larger path must not hold its memory for good.
    if (sn.els.capacity() >= 4097) std::vector<PathEl>().swap(sn.els);
    if (sn.flags.capacity() > 4096) std::vector<std::uint8_t>().swap(sn.flags);
}

}  // namespace pennon_render_software::strata
