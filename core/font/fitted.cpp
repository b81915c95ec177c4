/*
 * Turns a glyph's fill outline into a pixel raster for one key of scale, phase and fitting mode,
 * and keeps the result per glyph so that later draws reuse it. A cache miss in `get` fetches the
 * outline and calls `rasterize`, which maps the commands to closed contours in pixels, optionally
 * moves their points, computes coverage and places the pixels in the atlas. Fitting measures edges
 * on flattened polylines but moves the points of the original curves, so curves stay curves until
 * coverage is computed. The generation numbers handed in by the caller drive both eviction and the
 * brake on new sizes. Where no raster can be given, the answer falls back to drawing the shape.
 */
#include "core/font/fitted.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/switches.hpp"
#include "core/font/glyph.hpp"
#include "render/bitmap.hpp"
#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace pennon_font {

namespace {

// -1 follows the environment, 0 off, 1 on.
std::atomic<int> g_override{-1};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3, whatever rounding mode is set.
float round_away(float v) { return std::round(v); }

}  // namespace

namespace fitted_testing {
void override_enabled(std::optional<bool> on) { g_override = on ? (*on ? 1 : 0) : -1; }
// A null value counts as on, and so does any text other than exactly "0", such as "00" or "false".
bool switch_on(const char* value) { return !(value && std::strcmp(value, "0") == 0); }
}  // namespace fitted_testing

bool fitted_text_enabled() {
    // The static is initialised on the first call, so later changes to the environment have no
    // effect. Only the override can change the answer while the program runs.
    static const bool from_env = fitted_testing::switch_on(pennon::read_switch("PENNON_FITTED_TEXT"));
    const int o = g_override.load(std::memory_order_relaxed);
    return o < 0 ? from_env : o == 1;
}

namespace fitted {

Outline glyph_outline(const swf::types::Shape& shape) {
    Outline out;
    for (auto& path : pennon_render::DistilledShape::from(shape).paths)
        if (path.kind == pennon_render::DistilledPath::Kind::Fill) out.push_back(std::move(path.commands));
    return out;
}

namespace {

float& coord(P& p, Axis a) { return a == Axis::X ? p.x : p.y; }
float coord(const P& p, Axis a) { return a == Axis::X ? p.x : p.y; }

// Visits the start and just the slots of `p` that the segment kind uses. The unused slots stay at
// (0, 0) and would otherwise pull the bounding box in `rasterize` towards the origin. Control
// points are visited too, so moving all points moves the whole curve.
template <class F>
void for_each_point(std::vector<Contour>& contours, F&& f) {
    for (auto& c : contours) {
        f(c.start);
        for (auto& s : c.segs) {
            const int n = s.kind == Seg::Kind::Line ? 1 : s.kind == Seg::Kind::Quad ? 2 : 3;
            for (int k = 0; k < n; ++k) f(s.p[k]);
        }
    }
}

P seg_end(const Seg& s) { return s.kind == Seg::Kind::Line ? s.p[0] : s.kind == Seg::Kind::Quad ? s.p[1] : s.p[2]; }

// Counts the points `flatten` would push, without building them: one per start, one per line, six
// per curve. A contour of two lines and a quad counts 1 + 2 + 6 = 9.
std::size_t flattened_points(const std::vector<Contour>& contours) {
    std::size_t n = 0;
    for (const auto& c : contours) {
        n += 1;
        for (const auto& s : c.segs) n += s.kind == Seg::Kind::Line ? 1 : 6;
    }
    return n;
}

// A knot of the piecewise-linear move of one axis.
struct Knot {
    // `weight` only ranks knots against each other in `fit_horizontal`; `apply` does not read it.
    float position, target, weight;
};

// Needs knots in strictly increasing position. Points outside the knots shift rigidly with the
// nearest end knot, and points between two knots are interpolated. With knots 2 to 2 and 4 to 5, a
// point at 3 moves to 3.5, one at 6 moves to 7 and one at 1 stays.
void apply(std::vector<Contour>& contours, Axis axis, const std::vector<Knot>& knots) {
    if (knots.empty()) return;
    for_each_point(contours, [&](P& p) {
        float& v = coord(p, axis);
        if (v <= knots.front().position) {
            v += knots.front().target - knots.front().position;
        } else if (v >= knots.back().position) {
            v += knots.back().target - knots.back().position;
        } else {
            // For a value strictly between the end knots, this finds a knot that is neither the
            // first nor past the end, so `hi - 1` exists and the two positions differ, which keeps
            // the division below from dividing by zero.
            auto hi =
                std::upper_bound(knots.begin(), knots.end(), v, [](float x, const Knot& k) { return x < k.position; });
            auto lo = hi - 1;
            const float t = (v - lo->position) / (hi->position - lo->position);
            v = lo->target + t * (hi->target - lo->target);
        }
    });
}

// Even-odd: the polyline edges crossing the horizontal line through (x, y) right of x.
bool inside_even_odd(const std::vector<Polyline>& polylines, float x, float y) {
    bool in = false;
    for (const auto& pl : polylines)
        for (std::size_t i = 0, n = pl.size(); i < n; ++i) {
            const P& a = pl[i];
            const P& b = pl[(i + 1) % n];
            // The half-open test counts a vertex lying exactly on the line with one side only, so
            // two edges meeting there are not both counted when the outline passes through. It
            // also skips horizontal edges, whose height would be a zero divisor.
            if ((a.y > y) == (b.y > y)) continue;
            const float cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (cx > x) in = !in;
        }
    return in;
}

// Stretches the part between the baseline at y = 0 and the topmost edge so that this edge lands on
// a pixel row. Y grows downwards, so the top is the smallest position.
void fit_vertical(std::vector<Contour>& contours, const std::vector<Polyline>& polylines, float ppem,
                  float min_length) {
    const auto edges = find_edges(polylines, Axis::X, min_length);
    if (edges.empty()) return;
    float top = edges.front().position;
    // `find_edges` sorts by direction first, so the first edge need not be the topmost and all
    // must be scanned.
    for (const auto& e : edges) top = std::min(top, e.position);
    // A glyph rising too little above the baseline keeps its top.
    if (std::max(ppem / 4, 1.0f) > -top) return;
    // The top moves down by at most 1/6 pixel and otherwise up: -10.1 goes to -10, but -10.5 goes
    // to -11. The knot at 0 holds the baseline and everything below it still. The test above
    // leaves `top` at -1 or less, which keeps the two knots in order.
    apply(contours, Axis::Y, {{top, std::floor(top + 1.0f / 6.0f), 1}, {0, 0, 1}});
}

// Pairs vertical edges into stems, gives the stems whole-pixel widths and positions, rounds the
// edges left over, and then accepts the resulting moves by weight as long as they keep their order
// and spacing.
void fit_horizontal(std::vector<Contour>& contours, const std::vector<Polyline>& polylines, float ppem,
                    float min_length) {
    const auto edges = find_edges(polylines, Axis::Y, min_length);
    if (edges.empty()) return;
    struct Stem {
        std::size_t a, b;
        float width;
    };
    std::vector<Stem> stems;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = 0; j < edges.size(); ++j) {
            const Edge& a = edges[i];
            const Edge& b = edges[j];
            // The two sides of a stem run in opposite directions. Both orders of a pair are tried,
            // but the positive width below lets through only the one with `a` on the left.
            if (a.direction == b.direction) continue;
            const float width = b.position - a.position;
            // Wider pairs are not treated as stems; at 12 pixels per em the limit is 3.6 pixels.
            if (!(width > 0 && width <= 0.3f * ppem)) continue;
            const float lo = std::max(a.first, b.first), hi = std::min(a.last, b.last);
            const float overlap = hi - lo;
            if (!(overlap > 0 && overlap >= 0.3f * std::min(a.length, b.length))) continue;
            // Two opposite edges can also enclose a gap, such as the counter between two stems.
            // Testing the middle of the shared stretch keeps only pairs with ink between them.
            if (!inside_even_odd(polylines, (a.position + b.position) / 2, (lo + hi) / 2)) continue;
            stems.push_back({i, j, width});
        }
    // Narrow stems claim their edges first, so an edge that could pair with several others goes to
    // the nearest partner. The stable sort keeps equal widths in edge order, which makes the
    // result repeatable.
    std::stable_sort(stems.begin(), stems.end(), [](const Stem& x, const Stem& y) { return x.width < y.width; });
    std::vector<bool> taken(edges.size(), false);
    std::vector<Knot> knots;
    for (const auto& s : stems) {
        if (taken[s.a] || taken[s.b]) continue;
        taken[s.a] = taken[s.b] = true;
        const Edge& a = edges[s.a];
        const Edge& b = edges[s.b];
        // A stem never gets thinner than one pixel. Edges at 3.2 and 4.6 have width 1.4, which
        // becomes 1; the centre 3.9 less 0.5 is 3.4, so the sides land on 3 and 4.
        const float w = std::max(1.0f, round_away(s.width));
        const float left = round_away((a.position + b.position) / 2 - w / 2);
        // The added 1000 ranks the sides of a stem above any lone edge shorter than that, so stems
        // are placed first and lone edges must fit around them.
        const float weight = a.length + 1000 + b.length;
        knots.push_back({a.position, left, weight});
        knots.push_back({b.position, left + w, weight});
    }
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!taken[i]) knots.push_back({edges[i].position, round_away(edges[i].position), edges[i].length});
    std::stable_sort(knots.begin(), knots.end(), [](const Knot& x, const Knot& y) { return x.weight > y.weight; });
    std::vector<Knot> list;
    for (const auto& k : knots) {
        // `list` stays sorted by position because each knot is inserted where this search points,
        // and `apply` relies on that order.
        auto at = std::lower_bound(list.begin(), list.end(), k.position,
                                   [](const Knot& x, float p) { return x.position < p; });
        // Edges of opposite direction are not merged by `find_edges` and may share a position. Two
        // knots that close would give `apply` a divisor near zero.
        if (at != list.end() && std::abs(at->position - k.position) < 0.001f) continue;
        if (at != list.begin()) {
            const Knot& l = *(at - 1);
            if (std::abs(l.position - k.position) < 0.001f) continue;
            // The gap after the move must be at least half the old gap, or half a pixel for gaps
            // above one pixel. With 2.4 already going to 2, a knot at 2.45 going to 2 leaves a gap
            // of 0, below 0.025, and is dropped. Its points are then carried along by the
            // neighbouring knots, and the outline cannot fold over itself.
            if (k.target - l.target < 0.5f * std::min(k.position - l.position, 1.0f)) continue;
        }
        if (at != list.end() && at->target - k.target < 0.5f * std::min(at->position - k.position, 1.0f)) continue;
        list.insert(at, k);
    }
    apply(contours, Axis::X, list);
}

// Signed area coverage of lines, accumulated into cells; a row's running sum
// gives each pixel's coverage.
class Accumulator {
public:
    // The four spare cells take what lines at the right border spill past the last row.
    Accumulator(std::uint32_t w, std::uint32_t h) : w_(w), h_(h), a_(std::size_t{w} * h + 4, 0.0f) {}

    // Adds the signed height a line covers in each row, split over cells so that a running sum
    // from the left gives coverage. A vertical line at x = 2.25 through a full row puts 0.75 in
    // cell 2 and 0.25 in cell 3: pixel 2 is covered by three quarters and all pixels to its right
    // fully.
    void line(P p0, P p1) {
        // A level line adds no height, and the slope below would divide by about zero.
        if (std::abs(p0.y - p1.y) <= std::numeric_limits<float>::epsilon()) return;
        float dir = 1.0f;
        if (p0.y > p1.y) {
            // The walk below goes down the rows, so the ends are swapped and `dir` keeps the
            // original direction as the sign.
            std::swap(p0, p1);
            dir = -1.0f;
        }
        const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
        float x = p0.x;
        // Moves x along the line to where it enters row 0. A line starting at y = -2 with a slope
        // of 0.5 begins 1 pixel further right.
        if (p0.y < 0) x -= p0.y * dxdy;
        const std::int64_t y_begin = std::max<std::int64_t>(0, static_cast<std::int64_t>(p0.y));
        const std::int64_t y_end = std::min<std::int64_t>(h_, static_cast<std::int64_t>(std::ceil(p1.y)));
        for (std::int64_t y = y_begin; y < y_end; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * w_;
            const float dy = std::min(float(y + 1), p1.y) - std::max(float(y), p0.y);
            const float xnext = x + dxdy * dy;
            const float d = dy * dir;
            // Clamping keeps the height of parts beyond the sides: what lies left of the raster
            // counts as if at column 0 and still covers the row, and what lies right of it falls
            // into the cell after the row.
            const float x0 = std::clamp(std::min(x, xnext), 0.0f, float(w_));
            const float x1 = std::clamp(std::max(x, xnext), 0.0f, float(w_));
            const float x0f = std::floor(x0);
            const std::int64_t x0i = static_cast<std::int64_t>(x0f);
            const float x1c = std::ceil(x1);
            const std::int64_t x1i = static_cast<std::int64_t>(x1c);
            // Within one column, the mean x alone gives the split. The two shares add up to `d`,
            // as do the shares in the branch below.
            if (x1i <= x0i + 1) {
                const float xm = 0.5f * (x0 + x1) - x0f;
                add(row + x0i, d - d * xm);
                add(row + x0i + 1, d * xm);
            } else {
                // The line crosses several columns: `a0` and `am` are the triangles cut from the
                // first and last, and full columns between gain `s` each. From x = 0.5 to 2.5 with
                // `d` = 1 the cells get 0.0625, 0.4375, 0.4375 and 0.0625, so the running sum
                // reads 0.0625, 0.5, 0.9375, 1.
                const float s = 1.0f / (x1 - x0);
                const float x0r = x0 - x0f;
                const float a0 = 0.5f * s * (1 - x0r) * (1 - x0r);
                const float x1r = x1 - x1c + 1;
                const float am = 0.5f * s * x1r * x1r;
                add(row + x0i, d * a0);
                if (x1i == x0i + 2) {
                    add(row + x0i + 1, d * (1 - a0 - am));
                } else {
                    const float a1 = s * (1.5f - x0r);
                    add(row + x0i + 1, d * (a1 - a0));
                    for (std::int64_t xi = x0i + 2; xi < x1i - 1; ++xi) add(row + xi, d * s);
                    const float a2 = a1 + float(x1i - x0i - 3) * s;
                    add(row + x1i - 1, d * (1 - a2 - am));
                }
                add(row + x1i, d * am);
            }
            x = xnext;
        }
    }

    // Curves are cut into lines by how far they bend: each line strays at
    // most about 1/50 pixel from the curve.
    void quad(P p0, P c, P p1) {
        // The second difference measures the bend: a quadratic strays from its chord by at most a
        // quarter of it, and cutting it into n parts divides that by n squared.
        const float dx = p0.x - 2 * c.x + p1.x, dy = p0.y - 2 * c.y + p1.y;
        const float dev = std::sqrt(dx * dx + dy * dy);
        if (!(dev >= 0.08f)) return line(p0, p1);
        // A `dev` of 2 gives sqrt(25) = 5 lines. The last step has t = 1 and ends exactly on `p1`,
        // so the next segment joins without a gap.
        const int n = static_cast<int>(std::min(std::ceil(std::sqrt(dev * 12.5f)), 256.0f));
        P last = p0;
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / n, u = 1 - t;
            const P next{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
            line(last, next);
            last = next;
        }
    }
    void cubic(P p0, P c1, P c2, P p1) {
        const float ax = p0.x - 2 * c1.x + c2.x, ay = p0.y - 2 * c1.y + c2.y;
        const float bx = c1.x - 2 * c2.x + p1.x, by = c1.y - 2 * c2.y + p1.y;
        // A cubic has two second differences. The larger one bounds the stray at three quarters of
        // `dev` over n squared, hence the factor 37.5: a `dev` of 0.2 gives sqrt(7.5), rounded up
        // to 3 lines.
        const float dev = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
        if (!(dev >= 0.03f)) return line(p0, p1);
        const int n = static_cast<int>(std::min(std::ceil(std::sqrt(dev * 37.5f)), 256.0f));
        P last = p0;
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / n, u = 1 - t;
            const float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
            const P next{k0 * p0.x + k1 * c1.x + k2 * c2.x + k3 * p1.x, k0 * p0.y + k1 * c1.y + k2 * c2.y + k3 * p1.y};
            line(last, next);
            last = next;
        }
    }
    const std::vector<float>& cells() const { return a_; }

private:
    void add(std::size_t i, float v) {
        // A spill from the right border of a row lands in the first cell of the next row, where
        // the running sum still needs it; indices beyond the spare cells are ignored.
        if (i < a_.size()) a_[i] += v;
    }
    std::uint32_t w_, h_;
    std::vector<float> a_;
};

// Zero, negative values and NaN become 0, and large values saturate, because casting an
// out-of-range double to an integer is undefined. `rasterize` reads 0 as no ink and a huge size as
// too large.
std::uint32_t to_size(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::int32_t to_i32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// Each contour gives one polyline at the same index, with every curve cut at six equal steps of t
// whatever its size. The closing edge from the last point to the first is implied, so users wrap
// the index.
std::vector<Polyline> flatten(const std::vector<Contour>& contours) {
    std::vector<Polyline> out;
    out.reserve(contours.size());
    for (const auto& c : contours) {
        Polyline pl{c.start};
        P at = c.start;
        for (const auto& s : c.segs) {
            if (s.kind == Seg::Kind::Line) {
                pl.push_back(s.p[0]);
            } else {
                for (int i = 1; i <= 6; ++i) {
                    const float t = i / 6.0f, u = 1 - t;
                    if (s.kind == Seg::Kind::Quad) {
                        pl.push_back({u * u * at.x + 2 * u * t * s.p[0].x + t * t * s.p[1].x,
                                      u * u * at.y + 2 * u * t * s.p[0].y + t * t * s.p[1].y});
                    } else {
                        const float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
                        pl.push_back({k0 * at.x + k1 * s.p[0].x + k2 * s.p[1].x + k3 * s.p[2].x,
                                      k0 * at.y + k1 * s.p[0].y + k2 * s.p[1].y + k3 * s.p[2].y});
                    }
                }
                // The last sample is the end itself.
                pl.back() = seg_end(s);
            }
            at = seg_end(s);
        }
        // A repeated start point would form a zero-length closing edge. `find_edges` would class
        // that as not aligned and cut a run that passes through the start.
        if (pl.size() > 1 && pl.back() == pl.front()) pl.pop_back();
        out.push_back(std::move(pl));
    }
    return out;
}

// Classes each polyline segment by direction, joins neighbours of equal class into runs, turns
// each long enough run into an edge, and merges edges that nearly coincide.
std::vector<Edge> find_edges(const std::vector<Polyline>& polylines, Axis along, float min_length) {
    const Axis across = along == Axis::X ? Axis::Y : Axis::X;
    std::vector<Edge> edges;
    constexpr int kNotAligned = 2;
    for (const auto& pl : polylines) {
        const std::size_t n = pl.size();
        if (n <= 2) continue;
        std::vector<int> cls(n);
        for (std::size_t k = 0; k < n; ++k) {
            const P& a = pl[k];
            const P& b = pl[(k + 1) % n];
            const float dl = coord(b, along) - coord(a, along), dc = coord(b, across) - coord(a, across);
            // A segment counts as aligned up to a slope of 0.3, about 17 degrees. Class 1 runs
            // towards larger coordinates and 0 towards smaller ones; this becomes the direction of
            // the edge.
            cls[k] = std::abs(dl) > 0.0001f && std::abs(dc) <= 0.3f * std::abs(dl) ? (dl > 0 ? 1 : 0) : kNotAligned;
        }
        // Starting the walk where the class changes keeps a run that crosses the end of the array
        // in one piece. A polyline with a single class throughout has no such place and yields no
        // edge.
        std::size_t start = n;
        for (std::size_t k = 0; k < n; ++k)
            if (cls[k] != cls[(k + n - 1) % n]) {
                start = k;
                break;
            }
        if (start == n) continue;
        for (std::size_t i = 0; i < n;) {
            const std::size_t k = (start + i) % n;
            if (cls[k] == kNotAligned) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && cls[(start + j) % n] == cls[k]) ++j;
            // Segments i..j-1: points from the start of the first to the end of the last.
            const P& first = pl[k];
            const P& last = pl[(start + j) % n];
            // All segments of a run go the same way, so this span equals the sum of their lengths
            // and can serve as the divisor of the weighted mean.
            const float span = std::abs(coord(last, along) - coord(first, along));
            if (span >= min_length) {
                float lo = coord(first, across), hi = lo;
                double weighted = 0;
                for (std::size_t m = i; m < j; ++m) {
                    const P& a = pl[(start + m) % n];
                    const P& b = pl[(start + m + 1) % n];
                    lo = std::min(lo, coord(b, across));
                    hi = std::max(hi, coord(b, across));
                    weighted += std::abs(coord(b, along) - coord(a, along)) * (coord(a, across) + coord(b, across)) / 2;
                }
                Edge e;
                // A nearly flat run takes its length-weighted mean position. A curved one takes
                // its extreme on the side where it bulges further from its ends: with both ends at
                // 5 and the lowest point at 4.2, the edge sits at 4.2, the top of the bow.
                if (hi - lo <= 0.3f) {
                    e.position = static_cast<float>(weighted / span);
                } else {
                    const float mid = (coord(first, across) + coord(last, across)) / 2;
                    e.position = mid - lo > hi - mid ? lo : hi;
                }
                e.first = std::min(coord(first, along), coord(last, along));
                e.last = std::max(coord(first, along), coord(last, along));
                e.length = span;
                e.direction = static_cast<std::uint8_t>(cls[k]);
                edges.push_back(e);
            }
            i = j;
        }
    }
    // Brings edges of one direction and similar position next to each other, so the merge needs to
    // look only at the last one kept.
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        if (a.direction != b.direction) return a.direction < b.direction;
        return a.position < b.position;
    });
    std::vector<Edge> merged;
    for (const auto& e : edges) {
        if (!merged.empty() && merged.back().direction == e.direction &&
            std::abs(merged.back().position - e.position) < 0.15f) {
            Edge& m = merged.back();
            const float total = m.length + e.length;
            // The longer edge pulls harder: position 3.0 with length 6 and 3.1 with length 2 merge
            // at 3.025. `length` becomes the sum, while `first` and `last` span both, so it can be
            // less than their distance.
            m.position = total > 0 ? (m.position * m.length + e.position * e.length) / total : m.position;
            m.length = total;
            m.first = std::min(m.first, e.first);
            m.last = std::max(m.last, e.last);
        } else {
            merged.push_back(e);
        }
    }
    return merged;
}

// Edges are measured on polylines taken before any point moves. Runs shorter than 5% of the em are
// ignored, but never less than half a pixel: at 20 pixels per em the minimum is 1, at 8 it is 0.5.
void fit(std::vector<Contour>& contours, Axis axis, float ppem) {
    const auto polylines = flatten(contours);
    const float min_length = std::max(0.05f * ppem, 0.5f);
    if (axis == Axis::Y) fit_vertical(contours, polylines, ppem, min_length);
    else fit_horizontal(contours, polylines, ppem, min_length);
}

// Tests n x n points per pixel against the outline with the non-zero winding rule, one sample row
// at a time, and turns the number of hits into alpha.
std::vector<std::uint8_t> sampled_coverage(const std::vector<Contour>& contours, float x0, float y0, std::uint32_t w,
                                           std::uint32_t h, std::uint32_t n) {
    const auto polylines = flatten(contours);
    std::vector<std::uint16_t> count(std::size_t{w} * h, 0);
    struct Crossing {
        float x;
        int winding;
    };
    std::vector<Crossing> crossings;
    const std::int64_t cols = std::int64_t{w} * n;
    for (std::uint32_t r = 0; r < h * n; ++r) {
        // Samples sit at the centres of their cells: with n = 4, the first row is 0.125 below
        // `y0`.
        const float y = y0 + (r + 0.5f) / n;
        crossings.clear();
        for (const auto& pl : polylines)
            for (std::size_t i = 0, m = pl.size(); i < m; ++i) {
                const P& a = pl[i];
                const P& b = pl[(i + 1) % m];
                if ((a.y <= y) == (b.y <= y)) continue;
                crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
            }
        // `strong_order` is a total order even for NaN, which `<` is not, and `std::sort` requires
        // a consistent one.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return std::strong_order(a.x, b.x) < 0; });
        int sum = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            sum += crossings[i].winding;
            if (sum == 0) continue;
            auto column = [&](float x) {
                // Gives the first sample whose centre is at or right of x. With n = 4 and x at 0.3
                // this is ceil(0.7) = 1, whose centre is 0.375. Each span takes `from` but not
                // `to`, so spans that touch do not count a sample twice.
                const float c = std::ceil((x - x0) * n - 0.5f);
                return static_cast<std::int64_t>(std::clamp(c, 0.0f, float(cols)));
            };
            const std::int64_t from = column(crossings[i].x), to = column(crossings[i + 1].x);
            for (std::int64_t c = from; c < to; ++c) ++count[std::size_t{r / n} * w + static_cast<std::size_t>(c / n)];
        }
    }
    std::vector<std::uint8_t> alpha(count.size());
    const std::uint32_t nn = n * n;
    // Adding half of `nn` rounds to nearest: 3 hits of 4 give 767 / 4 = 191.
    for (std::size_t i = 0; i < count.size(); ++i) alpha[i] = static_cast<std::uint8_t>((count[i] * 255 + nn / 2) / nn);
    return alpha;
}

// Interpolates between table rows and holds the end values outside them. Dark text at 20 pixels
// lies halfway between the rows for 12 and 28 and gets -0.155. Negative values thin the partly
// covered pixels and positive ones strengthen them.
float contrast(float ppem, bool light) {
    struct Row {
        float ppem, j;
    };
    static constexpr Row kDark[] = {{10, -0.02f}, {12, -0.14f}, {28, -0.17f}};
    static constexpr Row kLight[] = {{10, 0.28f}, {12, 0.29f},  {14, 0.19f},  {16, 0.08f},
                                     {18, 0.02f}, {20, -0.01f}, {24, -0.07f}, {28, -0.17f}};
    const Row* rows = light ? kLight : kDark;
    const std::size_t n = light ? std::size(kLight) : std::size(kDark);
    if (!(ppem > rows[0].ppem)) return rows[0].j;
    for (std::size_t i = 1; i < n; ++i)
        if (ppem <= rows[i].ppem) {
            const float t = (ppem - rows[i - 1].ppem) / (rows[i].ppem - rows[i - 1].ppem);
            return rows[i - 1].j + t * (rows[i].j - rows[i - 1].j);
        }
    return rows[n - 1].j;
}

std::vector<std::uint8_t> area_coverage(const std::vector<Contour>& contours, float x0, float y0, std::uint32_t w,
                                        std::uint32_t h, float ppem_y, bool light) {
    Accumulator acc(w, h);
    auto shift = [&](P p) { return P{p.x - x0, p.y - y0}; };
    for (const auto& c : contours) {
        P at = shift(c.start);
        for (const auto& s : c.segs) {
            const P end = shift(seg_end(s));
            if (s.kind == Seg::Kind::Line) acc.line(at, end);
            else if (s.kind == Seg::Kind::Quad) acc.quad(at, shift(s.p[0]), end);
            else acc.cubic(at, shift(s.p[0]), shift(s.p[1]), end);
            at = end;
        }
    }
    const float j = contrast(ppem_y, light);
    std::vector<std::uint8_t> alpha(std::size_t{w} * h);
    const auto& cells = acc.cells();
    float sum = 0;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        // The sum is not reset per row. Contours must be closed: the heights going down and up in
        // a row then cancel, counting the spill into the next row's first cell, so nothing carries
        // over beyond rounding.
        sum += cells[i];
        const float c = std::min(std::abs(sum), 1.0f);
        // Blank and full pixels skip the contrast, so it touches only partly covered ones. With
        // coverage 0.5 and `j` = -0.155, the result is 0.4225 x 255, rounded to 108.
        if (c < 0.5f / 255) alpha[i] = 0;
        else if (c >= 254.5f / 255) alpha[i] = 255;
        else
            alpha[i] = static_cast<std::uint8_t>(
                std::clamp(round_away(std::clamp(c + j / 2, 0.0f, 1.0f) * 255), 0.0f, 255.0f));
    }
    return alpha;
}

// The result kind steers the cache: Empty means no ink, Outline means the shape must be drawn
// instead, and Full means the atlas did not take the raster.
Raster rasterize(const Outline& outline, const FittedKey& key, FontAtlas& atlas, float em) {
    const float sx = static_cast<float>(key.scale_x / 1048576.0);
    const float sy = static_cast<float>(key.scale_y / 1048576.0);
    // The phase moves the outline right by quarter pixels, so phase 3 is 0.75 pixel; y has no
    // phase.
    const float shift = key.phase * 0.25f;
    auto map = [&](swf::Point<std::int32_t> p) {
        return P{p.x * sx / swf::Twips::kTwipsPerPixel + shift, p.y * sy / swf::Twips::kTwipsPerPixel};
    };
    std::vector<Contour> contours;
    for (const auto& fill : outline) {
        Contour* current = nullptr;
        for (const auto& cmd : fill) {
            using Tag = pennon_render::DrawCommand::Tag;
            if (cmd.tag == Tag::MoveTo) {
                contours.push_back({map(cmd.p[0]), {}});
                // Adding a contour may move the others in memory, so the pointer is taken afresh
                // after each push.
                current = &contours.back();
                continue;
            }
            // A path that draws before its first move starts at the outline's origin. `current` is
            // reset for each fill, so a path never continues the contour of the one before.
            if (!current) {
                contours.push_back({map({0, 0}), {}});
                current = &contours.back();
            }
            Seg s;
            if (cmd.tag == Tag::LineTo) {
                s.kind = Seg::Kind::Line;
                s.p[0] = map(cmd.p[0]);
            } else if (cmd.tag == Tag::QuadraticCurveTo) {
                s.kind = Seg::Kind::Quad;
                s.p[0] = map(cmd.p[0]);
                s.p[1] = map(cmd.p[1]);
            } else {
                s.kind = Seg::Kind::Cubic;
                for (int k = 0; k < 3; ++k) s.p[k] = map(cmd.p[k]);
            }
            current->segs.push_back(s);
        }
    }
    // Contours without segments must go first, because the loop below reads the last segment of
    // each.
    std::erase_if(contours, [](const Contour& c) { return c.segs.empty(); });
    for (auto& c : contours) {
        const P end = seg_end(c.segs.back());
        // Coverage only sees the segments listed, so the closing line must be explicit. An open
        // contour would leave a rest in the running sum of `area_coverage`.
        if (end.x != c.start.x || end.y != c.start.y) c.segs.push_back({Seg::Kind::Line, {c.start, {}, {}}});
    }
    // Hostile glyphs of many segments are drawn as shapes.
    if (flattened_points(contours) > kMaxFlattenedPoints) return {Raster::Kind::Outline, nullptr};

    const float ppem_y = em * sy / swf::Twips::kTwipsPerPixel, ppem_x = em * sx / swf::Twips::kTwipsPerPixel;
    // Vertical fitting runs first, and the horizontal pass measures the points it has moved. Only
    // mode 1 at 13 pixels per em or less also fits columns.
    if (key.grid_fit >= 1 && key.grid_fit <= 251) {
        fit(contours, Axis::Y, ppem_y);
        if (key.grid_fit == 1 && ppem_x <= 13) fit(contours, Axis::X, ppem_x);
    }

    if (contours.empty()) return {Raster::Kind::Empty, nullptr};
    float min_x = std::numeric_limits<float>::infinity(), max_x = -min_x, min_y = min_x, max_y = -min_x;
    for_each_point(contours, [&](P& p) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    });
    if (!std::isfinite(min_x) || !std::isfinite(max_x)) return {Raster::Kind::Empty, nullptr};
    // The raster starts on a whole pixel and the fraction stays in the contours. With x from 1.25
    // to 7.5, it starts at 1 and is 7 wide.
    const double x0 = std::floor(double(min_x)), y0 = std::floor(double(min_y));
    const std::uint32_t width = to_size(std::ceil(double(max_x)) - x0);
    const std::uint32_t height = to_size(std::ceil(double(max_y)) - y0);
    if (width == 0 || height == 0) return {Raster::Kind::Empty, nullptr};
    if (width > 384 || height > 384) return {Raster::Kind::Outline, nullptr};

    const auto alpha = key.grid_fit >= 252
                           ? sampled_coverage(contours, float(x0), float(y0), width, height, key.grid_fit - 251u)
                           : area_coverage(contours, float(x0), float(y0), width, height, ppem_y, key.light);
    if (std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 0; }))
        return {Raster::Kind::Empty, nullptr};
    pennon_render::Bitmap pixels{std::vector<std::uint8_t>(alpha.size() * 4), width, height,
                                 pennon_render::BitmapFormat::Rgba};
    // All four channels get the alpha value, which is white with premultiplied alpha.
    for (std::size_t i = 0; i < alpha.size(); ++i) std::memset(&pixels.data[i * 4], alpha[i], 4);
    auto placed = atlas.place(pixels, to_i32(x0), to_i32(y0));
    if (!placed) return {Raster::Kind::Full, nullptr};
    return {Raster::Kind::Glyph, std::move(*placed)};
}

// `a`, `c` and `tx` feed the output x and are divided by `sx`; `b`, `d` and `ty` feed y and are
// divided by `sy`. Both scales must be non-zero.
pennon_render::Matrix unscaled(const pennon_render::Matrix& m, float sx, float sy) {
    pennon_render::Matrix r = m;
    r.a = m.a / sx;
    r.c = m.c / sx;
    r.b = m.b / sy;
    r.d = m.d / sy;
    auto round_even = [](double v) -> std::int64_t {
        if (std::isnan(v)) return 0;
        return static_cast<std::int64_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
    };
    const std::int64_t tx = m.tx.get(), ty = m.ty.get();
    std::int64_t x = round_even(tx / double(sx)), y = round_even(ty / double(sy));
    auto sign = [](std::int64_t v) { return (v > 0) - (v < 0); };
    // Steps the rounded translation by one unit at a time towards a value that scales back to the
    // original. The loop is bounded because a scale above 1 skips some whole numbers: with scale
    // 2, no whole x gives 5.
    for (int i = 0; i < 4; ++i) {
        const std::int64_t bx = round_even(double(x) * sx), by = round_even(double(y) * sy);
        if (bx == tx && by == ty) break;
        x = std::clamp<std::int64_t>(x + sign(tx - bx), INT32_MIN, INT32_MAX);
        y = std::clamp<std::int64_t>(y + sign(ty - by), INT32_MIN, INT32_MAX);
    }
    r.tx = swf::Twips{static_cast<std::int32_t>(x)};
    r.ty = swf::Twips{static_cast<std::int32_t>(y)};
    return r;
}

}  // namespace fitted

// --- the per-glyph cache ---

FittedGlyphs::FittedGlyphs() = default;
FittedGlyphs::~FittedGlyphs() = default;
// A copy starts without cached sizes and builds its own on demand, whereas a move takes them
// along.
FittedGlyphs::FittedGlyphs(const FittedGlyphs&) {}
FittedGlyphs& FittedGlyphs::operator=(const FittedGlyphs&) {
    sizes_.reset();
    return *this;
}
FittedGlyphs::FittedGlyphs(FittedGlyphs&&) noexcept = default;
FittedGlyphs& FittedGlyphs::operator=(FittedGlyphs&&) noexcept = default;

// Every early `return {}` is the default answer, which asks the caller to draw the shape.
FittedAnswer FittedGlyphs::get(const FittedKey& key, std::uint32_t generation, FontAtlas& atlas, float em,
                               const OutlineStep& outline) {
    if (!sizes_) sizes_ = std::make_unique<FittedSizes>();
    auto& s = *sizes_;
    auto found = std::find_if(s.entries.begin(), s.entries.end(), [&](const FittedEntry& e) { return e.key == key; });
    if (found == s.entries.end()) {
        // A full atlas stops new rasters only; keys already cached are still served.
        if (atlas.full) return {};
        if (s.made >= 256) {
            // A glyph scaled every frame: a new size must be asked for in two generations.
            auto d = std::find_if(s.denied.begin(), s.denied.end(), [&](const auto& e) { return e.first == key; });
            if (d == s.denied.end()) {
                if (s.denied.size() >= 32) s.denied.erase(s.denied.begin());
                // A first request in generation 7 is noted and refused, and so are repeats in 7. A
                // request in a later generation passes, as long as the note has not been pushed
                // out of the 32 kept.
                s.denied.emplace_back(key, generation);
                return {};
            }
            if (d->second == generation) return {};
            *d = s.denied.back();
            s.denied.pop_back();
        }
        auto shape = outline();
        if (!shape) return {};
        // Stops at the top of its 16 bits, since wrapping to 0 would lift the limit of 256.
        if (s.made < 65535) ++s.made;
        if (s.entries.size() >= 64) {
            std::size_t victim = s.entries.size();
            std::pair<bool, std::uint32_t> best{false, 0};
            for (std::size_t i = 0; i < s.entries.size(); ++i) {
                const auto& e = s.entries[i];
                // Entries drawn in this generation are spared. If that holds for all of them,
                // nothing is evicted and the list grows past 64.
                if (e.drawn == generation) continue;
                // Pairs compare by the first member, so an entry unused since the last release
                // goes before a used one, however old. Among equals, the longest undrawn goes. The
                // unsigned difference survives a wrap of the counter.
                const std::pair<bool, std::uint32_t> rank{!e.used, generation - e.drawn};
                if (victim == s.entries.size() || rank >= best) {
                    victim = i;
                    best = rank;
                }
            }
            if (victim < s.entries.size()) s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        auto raster = fitted::rasterize(*shape, key, atlas, em);
        // This outcome is not stored, so a later call may try again. Empty and Outline results are
        // stored, which saves rasterising them again.
        if (raster.kind == fitted::Raster::Kind::Full) return {};
        s.entries.push_back({key, std::move(raster), false, generation});
        found = s.entries.end() - 1;
    }
    found->used = true;
    found->drawn = generation;
    switch (found->glyph.kind) {
        case fitted::Raster::Kind::Glyph: return {FittedAnswer::Kind::Raster, found->glyph.glyph};
        case fitted::Raster::Kind::Empty: return {FittedAnswer::Kind::Nothing, nullptr};
        default: return {};
    }
}

// Keeps what was asked for since the previous call and then clears the marks, so an entry survives
// only if it is used between two calls. The count and the refusals start afresh, which lets new
// sizes in again.
void FittedGlyphs::release_unused() {
    if (!sizes_) return;
    auto& s = *sizes_;
    std::erase_if(s.entries, [](const FittedEntry& e) { return !e.used; });
    for (auto& e : s.entries) e.used = false;
    s.made = 0;
    s.denied.clear();
    if (s.entries.empty()) sizes_.reset();
}

void FittedGlyphs::drop_not_drawn(std::uint32_t generation) {
    if (!sizes_) return;
    auto& s = *sizes_;
    std::erase_if(s.entries, [&](const FittedEntry& e) { return e.drawn != generation; });
    // While a count or refusals remain, the record must stay even without entries, because freeing
    // it would reset the limit on new sizes.
    if (s.entries.empty() && s.made == 0 && s.denied.empty()) sizes_.reset();
}

}  // namespace pennon_font
