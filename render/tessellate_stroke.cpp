/*
 * Turns a path's verbs into triangles whose vertices stay on the centre line and carry an offset
 * direction in half line widths. stroke() checks the options, flattens each subpath into poly_
 * while merging near points, and hands it to stroke_subpath() at its Close or End. There, corners
 * and caps are made point by point, noting the vertex pair where a segment arrives and the pair
 * where the next leaves; afterwards two triangles per segment connect the pairs. The buffers and
 * options are members that each call overwrites, so one tessellator cannot run two strokes at
 * once.
 */
#include "render/tessellate_stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/core.h>

namespace pennon_render::tessellate {

namespace {

struct V {
    double x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(V a, double k) { return {a.x * k, a.y * k}; }
V operator-(V a) { return {-a.x, -a.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
// With y pointing down, a positive result means b turns to the right of a: (1,0) then (0,1) gives
// 1.
double cross(V a, V b) { return a.x * b.y - a.y * b.x; }
// Left of the direction of travel with y pointing down.
V left_normal(V d) { return {d.y, -d.x}; }
// A positive angle turns clockwise on screen, from +x towards +y; the arcs and the sign of a
// join's turn rely on this.
V rotate(V v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

constexpr double PI = std::numbers::pi;
constexpr std::uint32_t MAX_VERTICES = 0xFFFFFFF0u;

}  // namespace

float stroke_merge_threshold(float tolerance, float line_width) {
    // Tolerance 0.1 and width 1 give min(0.005, 0.05) = 0.005, so points closer than about 0.07
    // pixels merge. The floor matters at width 0: a threshold of 0 would keep repeated points, and
    // a segment of no length has no direction.
    return std::max(1e-8f, std::min(tolerance * tolerance * 0.5f, line_width * line_width * 0.05f));
}

// Expects each subpath to start with Begin, because a curve takes the last point in poly_ as its
// start. Vertices are appended after those already in `out`, so the indices count from the start
// of the whole buffer.
std::expected<void, TessError> StrokeTessellator::stroke(const TessPath& path, const StrokeOptions& options,
                                                         StrokeGeometry& out) {
    if (!std::isfinite(options.line_width) || options.line_width < 0)
        return std::unexpected(
            TessError{TessError::Kind::InvalidOption, fmt::format("line width {}", options.line_width)});
    // The negated form refuses NaN as well. A limit of at least 1 also keeps the cut of an
    // overlong miter from falling behind the corner's own edges.
    if (!(options.miter_limit >= 1.0f))
        return std::unexpected(
            TessError{TessError::Kind::InvalidOption, fmt::format("miter limit {}", options.miter_limit)});
    opt_ = options;
    out_ = &out;
    hw_ = options.line_width / 2.0;
    tol_ = sane_tolerance(options.tolerance);
    end_tol_ = options.end_tolerance > 0 ? std::max(double(options.end_tolerance), 1e-4) : 0.25;
    merge_ = stroke_merge_threshold(static_cast<float>(tol_), options.line_width);
    // The sizes to cut back to if the vertices run out, which leaves earlier paths' geometry in
    // place.
    const std::size_t vertices_before = out.vertices.size(), indices_before = out.indices.size();

    // Counts on through the subpaths and advances even when push() merges the point away, so the
    // numbers stay in step with the path's anchors.
    std::uint32_t anchor = 0;
    std::size_t at = 0;
    Vec2 last{};
    auto push = [&](Vec2 p, std::uint32_t point, float t, bool at_anchor, bool smooth) {
        double x = p.x, y = p.y;
        if (!poly_.empty()) {
            const PolyPoint& q = poly_.back();
            double dx = x - q.x, dy = y - q.y;
            // The distance is taken to the last kept point, not the last one offered, so a run of
            // tiny steps still adds a point once it has moved far enough.
            if (dx * dx + dy * dy < merge_) {
                // One point: an anchor dropped here lends its place to the kept one.
                if (at_anchor && !q.at_anchor) {
                    PolyPoint& k = poly_.back();
                    k.point = point;
                    k.t = 0;
                    k.at_anchor = true;
                    k.smooth = false;
                }
                return;
            }
        }
        poly_.push_back({x, y, point, t, at_anchor, smooth});
    };
    // The unit direction of the first of the differences that is not zero.
    auto direction = [](std::initializer_list<V> diffs, double& tx, double& ty) {
        for (V d : diffs) {
            double l = std::sqrt(dot(d, d));
            // Differences that are zero or not finite are passed over; if none is left, the
            // outputs stay untouched and the caller falls back to the segment's own direction.
            if (l > 0 && std::isfinite(l)) {
                tx = d.x / l;
                ty = d.y / l;
                return true;
            }
        }
        return false;
    };
    auto vd = [](Vec2 a) { return V{a.x, a.y}; };
    // A curve leaves its start along the first chord of its coarser flattening and reaches its end
    // along the last one; `at(t)` is the curve's point at t.
    auto curve_ends = [&](std::size_t start_index, int n, V p0, V p1, auto at) {
        const V chord = p1 - p0;
        if (start_index < poly_.size()) {
            PolyPoint& a = poly_[start_index];
            // For (0,0), (50,50), (100,0) and an end tolerance of 0.25 there are 10 pieces, so the
            // curve leaves towards its point at t = 0.1, (10,9), rather than along the tangent
            // (1,1). The whole chord stands in when that first piece has no length.
            a.has_out = direction({at(1.0 / n) - p0, chord}, a.out_x, a.out_y);
        }
        PolyPoint& b = poly_.back();
        if (b.at_anchor) b.has_in = direction({p1 - at(1.0 - 1.0 / n), chord}, b.in_x, b.in_y);
    };
    for (Verb verb : path.verbs) {
        switch (verb) {
            case Verb::Begin:
                poly_.clear();
                last = path.points[at++];
                push(last, anchor++, 0, true, false);
                break;
            case Verb::Line:
                last = path.points[at++];
                push(last, anchor++, 0, true, false);
                break;
            case Verb::Quadratic: {
                Vec2 p0 = last, c = path.points[at], p1 = path.points[at + 1];
                at += 2;
                int n = quadratic_pieces(p0, c, p1, tol_);
                // Taken before the inner points are added, so that curve_ends() can still find the
                // point the curve leaves from.
                std::size_t first = poly_.size() - 1;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    Vec2 q{static_cast<float>(u * u * p0.x + 2 * u * t * c.x + t * t * p1.x),
                           static_cast<float>(u * u * p0.y + 2 * u * t * c.y + t * t * p1.y)};
                    // `anchor` is not advanced yet, so inner points carry the number of the anchor
                    // the curve ends at. The end itself is pushed exactly as given, not computed
                    // at t = 1.
                    push(q, anchor, static_cast<float>(t), false, true);
                }
                push(p1, anchor++, 0, true, false);
                curve_ends(first, quadratic_pieces(p0, c, p1, end_tol_), vd(p0), vd(p1), [&](double t) {
                    double u = 1 - t;
                    return vd(p0) * (u * u) + vd(c) * (2 * u * t) + vd(p1) * (t * t);
                });
                last = p1;
                break;
            }
            case Verb::Cubic: {
                Vec2 p0 = last, c0 = path.points[at], c1 = path.points[at + 1], p1 = path.points[at + 2];
                at += 3;
                int n = cubic_pieces(p0, c0, c1, p1, tol_);
                std::size_t first = poly_.size() - 1;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
                    Vec2 q{static_cast<float>(a * p0.x + b * c0.x + cc * c1.x + d * p1.x),
                           static_cast<float>(a * p0.y + b * c0.y + cc * c1.y + d * p1.y)};
                    push(q, anchor, static_cast<float>(t), false, true);
                }
                push(p1, anchor++, 0, true, false);
                curve_ends(first, cubic_pieces(p0, c0, c1, p1, end_tol_), vd(p0), vd(p1), [&](double t) {
                    double u = 1 - t;
                    return vd(p0) * (u * u * u) + vd(c0) * (3 * u * u * t) + vd(c1) * (3 * u * t * t) +
                           vd(p1) * (t * t * t);
                });
                last = p1;
                break;
            }
            case Verb::Close:
            case Verb::End:
                stroke_subpath(verb == Verb::Close);
                poly_.clear();
                // Checked once per subpath, after its vertices are already in the buffer; the
                // rollback drops the path's earlier subpaths too.
                if (out.vertices.size() >= MAX_VERTICES) {
                    out.vertices.resize(vertices_before);
                    out.indices.resize(indices_before);
                    return std::unexpected(TessError{TessError::Kind::TooManyVertices, "too many stroke vertices"});
                }
                break;
        }
    }
    return {};
}

void StrokeTessellator::stroke_subpath(bool closed) {
    auto& pts = poly_;
    if (closed) {
        // The closing line usually repeats the start, and without this the last segment would have
        // no length. The start inherits the direction the closing curve arrives by, or its corner
        // would turn by the chord instead.
        while (pts.size() >= 2) {
            double dx = pts.back().x - pts.front().x, dy = pts.back().y - pts.front().y;
            if (dx * dx + dy * dy >= merge_) break;
            if (pts.back().has_in) {
                pts.front().has_in = true;
                pts.front().in_x = pts.back().in_x;
                pts.front().in_y = pts.back().in_y;
            }
            pts.pop_back();
        }
        // A closed subpath that shrinks to one point draws nothing, while an open one goes on to
        // become a dot.
        if (pts.size() < 2) return;
    }
    if (pts.empty()) return;
    StrokeGeometry& out = *out_;
    const double hw = hw_;
    // Angle per piece of a round cap or join: chords within the tolerance, at
    // least four pieces to a half circle.
    double step = PI / 4;
    // A chord over angle a leaves a circle of radius hw by hw * (1 - cos(a / 2)); this solves for
    // a. With hw = 10 and tolerance 0.1, a = 2 * acos(0.99) = 0.283, so a half circle takes 12
    // pieces. The guard keeps the argument of acos from going below 0.
    if (hw > tol_) step = std::min(step, 2.0 * std::acos(1.0 - tol_ / hw));

    // vertex() reads its position and anchor from here, so it must be set before any corner or cap
    // is made.
    std::size_t pi = 0;  // the point vertices are being made at
    auto vertex = [&](V dir, std::uint8_t side) {
        const PolyPoint& p = pts[pi];
        StrokeVertex v;
        v.position = {static_cast<float>(p.x), static_cast<float>(p.y)};
        v.direction = {static_cast<float>(dir.x), static_cast<float>(dir.y)};
        v.side = side;
        v.point = p.point;
        v.t = p.t;
        v.at_anchor = p.at_anchor;
        out.vertices.push_back(v);
        return static_cast<std::uint32_t>(out.vertices.size() - 1);
    };
    auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        out.indices.insert(out.indices.end(), {a, b, c});
    };
    // Arc of directions from `from` turning by `angle`, ends excluded; fanned from
    // `pivot` between `first` and `last`.
    auto arc_fan = [&](std::uint32_t pivot, std::uint32_t first, V from, double angle, std::uint32_t last,
                       std::uint8_t side) {
        // Bounded: a wide stroke at a fine tolerance must not cost without limit.
        double pieces = std::ceil(std::fabs(angle) / step - 1e-9);
        int k = pieces >= 1.0 ? static_cast<int>(std::min(pieces, 256.0)) : 1;
        std::uint32_t prev = first;
        for (int j = 1; j < k; ++j) {
            std::uint32_t v = vertex(rotate(from, angle * j / k), side);
            // Caps pass the same vertex as pivot and first, so their first triangle would have no
            // area and is skipped.
            if (prev != pivot) tri(pivot, prev, v);
            prev = v;
        }
        if (prev != pivot) tri(pivot, prev, last);
    };

    const std::size_t n = pts.size();
    auto pos = [&](std::size_t i) { return V{pts[i].x, pts[i].y}; };

    if (n == 1) {
        // A lone point: a dot in the start cap's shape.
        V d{1, 0}, nn = left_normal(d);
        switch (opt_.start_cap) {
            case LineCap::Butt: break;
            case LineCap::Square: {
                // With d = (1,0) the directions are (-1,-1), (-1,1), (1,-1) and (1,1): a square
                // one line width across, centred on the point.
                auto l0 = vertex(nn - d, 0), r0 = vertex(-nn - d, 1), l1 = vertex(nn + d, 0), r1 = vertex(-nn + d, 1);
                tri(l0, r0, r1);
                tri(l0, r1, l1);
                break;
            }
            case LineCap::Round: {
                auto l = vertex(nn, 0), r = vertex(-nn, 1);
                // The first arc sweeps the half behind d from right to left, the second the half
                // in front from left to right.
                arc_fan(r, r, -nn, PI, l, 1);
                arc_fan(l, l, nn, PI, r, 0);
                break;
            }
        }
        return;
    }

    const std::size_t segments = closed ? n : n - 1;
    auto seg_dir = [&](std::size_t s) {
        V a = pos(s), b = pos((s + 1) % n);
        // Merging keeps neighbouring points apart, the last and first of a closed path included,
        // so the length is not zero.
        V d = b - a;
        double len = std::sqrt(dot(d, d));
        return std::pair{d * (1.0 / len), len};
    };

    // Makes the vertices where two segments meet and fills the wedge on the outer side; `in` and
    // `outp` receive the left and right ends the segment triangles attach to. The directions may
    // come from a curve's ends, while the lengths are those of the straight segments. For a
    // right-angle turn from (1,0) to (0,1) the outer side is left, tip = (0.707,-0.707), c =
    // 0.707, miter = 1.414 and tan_half = 1.
    auto join = [&](std::size_t i, V d0, double len0, V d1, double len1, Pair& in, Pair& outp) {
        V n0 = left_normal(d0), n1 = left_normal(d1);
        double cr = cross(d0, d1);
        double s = cr >= 0 ? 1.0 : -1.0;  // the outer side: +1 left
        std::uint8_t outer_side = s > 0 ? 0 : 1, inner_side = 1 - outer_side;
        V sum = n0 + n1;
        double sl = std::sqrt(dot(sum, sum));
        double c = sl / 2;  // cosine of half the turn
        // On an exact reversal the two normals cancel, so the tip points straight on along d0 and
        // the miter counts as infinite.
        V tip = sl > 1e-12 ? sum * (s / sl) : d0;
        double sin_half = sl > 1e-12 ? std::fabs(cr) / sl : 1.0;
        double miter = c > 1e-12 ? 1.0 / c : INFINITY;
        double tan_half = c > 1e-12 ? sin_half / c : INFINITY;
        // The inner corner is shared when it lies on both segments, short of
        // where their other ends' inner corners took them, with the options' margin.
        const std::size_t seg0 = (i + n - 1) % n, seg1 = i;
        const double need = hw * tan_half;
        const double margin = std::max(1.0, double(opt_.share_margin));
        // Two corners that each need 6 pixels of a 10 pixel segment cannot both be shared: the
        // first takes 6, and the second finds only 4 left. Near a reversal the reach grows without
        // bound, so c must also stay above a small limit.
        bool fits = c > 1e-3 && need * margin <= len0 - used_start_[seg0] && need * margin <= len1 - used_end_[seg1];
        if (fits) {
            used_end_[seg0] = need * margin;
            used_start_[seg1] = need * margin;
        }
        bool smooth = pts[i].smooth;
        LineJoin kind = opt_.line_join;
        if (smooth) kind = LineJoin::Round;  // the curve's own offset is round; a miter would overshoot
        // The sharp tip stands out past the round outline by hw * (miter - 1). Within half the
        // tolerance any join style may use it: with hw = 10 and tolerance 0.1, that covers turns
        // up to about 11 degrees.
        bool slight = hw * (miter - 1.0) <= tol_ * 0.5;
        bool miter_fits = kind == LineJoin::Miter && miter <= opt_.miter_limit;
        // Drawn under an uneven scale or a skew a corner's angle changes: the shader decides.
        const bool on_screen =
            kind == LineJoin::Miter && opt_.miters_on_screen && !slight && miter > 1.01 && std::isfinite(miter);
        // Keeps these corners out of the shared-tip case below, which has no second corner vertex
        // for the shader to place.
        if (on_screen) miter_fits = false;
        auto set = [&](std::uint32_t outer_in, std::uint32_t outer_out, std::uint32_t inner_in,
                       std::uint32_t inner_out) {
            if (outer_side == 0) {
                in = {outer_in, inner_in};
                outp = {outer_out, inner_out};
            } else {
                in = {inner_in, outer_in};
                outp = {inner_out, outer_out};
            }
        };
        if (fits && (slight || miter_fits)) {
            // Both segments use the same two vertices, so the corner needs no triangles of its
            // own.
            std::uint32_t o = vertex(tip * miter, outer_side);
            std::uint32_t inner = vertex(-tip * miter, inner_side);
            if (outer_side == 0) {
                in = outp = {o, inner};
            } else {
                in = outp = {inner, o};
            }
            return;
        }
        std::uint32_t o0 = vertex(n0 * s, outer_side), o1 = vertex(n1 * s, outer_side);
        std::uint32_t pivot;
        if (fits) {
            pivot = vertex(-tip * miter, inner_side);
            set(o0, o1, pivot, pivot);
        } else {
            // Without a shared inner corner each segment keeps its own square end and the two
            // overlap on the inner side. The pivot has direction 0, so it stays on the centre line
            // at any width.
            std::uint32_t i0 = vertex(-n0 * s, inner_side), i1 = vertex(-n1 * s, inner_side);
            pivot = vertex({0, 0}, inner_side);
            set(o0, o1, i0, i1);
        }
        if (on_screen) {
            // Which of the corner's two edges each vertex runs along: edge 0 is the tip turned by +θ
            // when it lies to the tip's positive side.
            const std::uint8_t first = cross(tip, n0 * s) > 0 ? 1 : 2;
            // Both corner vertices carry the same full tip direction; only miter_corner tells them
            // apart. In the right-angle turn above, the incoming edge gets 2 and the outgoing edge
            // 1.
            std::uint32_t c0 = vertex(tip * miter, outer_side);
            out.vertices[c0].miter_corner = first;
            std::uint32_t c1 = vertex(tip * miter, outer_side);
            out.vertices[c1].miter_corner = static_cast<std::uint8_t>(3 - first);
            tri(pivot, o0, c0);
            tri(pivot, c0, c1);
            tri(pivot, c1, o1);
        } else if (slight || kind == LineJoin::Bevel) {
            tri(pivot, o0, o1);
        } else if (miter_fits) {
            std::uint32_t m = vertex(tip * miter, outer_side);
            tri(pivot, o0, m);
            tri(pivot, m, o1);
        } else if (kind == LineJoin::Miter) {
            // Extends both outer edges until they reach miter_limit along the tip: c + u *
            // sin_half = miter_limit. A right-angle turn with limit 1 gives u = 0.414 and the
            // corner (0.414,-1), whose length along the tip is 1. A reversal gives a flat end
            // miter_limit half widths out.
            double u = (opt_.miter_limit - c) / sin_half;
            std::uint32_t c0 = vertex(n0 * s + d0 * u, outer_side), c1 = vertex(n1 * s - d1 * u, outer_side);
            tri(pivot, o0, c0);
            tri(pivot, c0, c1);
            tri(pivot, c1, o1);
        } else {
            // The sign follows the outer side, so the arc goes round the outside. On an exact
            // reversal atan2 may return either +pi or -pi depending on the sign of a zero; taking
            // the size first makes the arc pass in front of the point.
            double turn = s * std::fabs(std::atan2(cr, dot(d0, d1)));
            arc_fan(pivot, o0, n0 * s, turn, o1, outer_side);
        }
    };

    // Per point: the vertices the incoming segment ends at and the outgoing one starts at.
    std::vector<Pair>& in = pairs_in_;
    std::vector<Pair>& outp = pairs_out_;
    in.assign(n, {0, 0});
    outp.assign(n, {0, 0});
    used_start_.assign(n, 0.0);
    used_end_.assign(n, 0.0);
    // A closed path's first corner comes last, when both its segments' other ends are known.
    for (std::size_t step = 0; step < n; ++step) {
        pi = closed ? (step + 1) % n : step;
        bool has_in = closed || pi > 0, has_out = closed || pi + 1 < n;
        const PolyPoint& p = pts[pi];
        if (has_in && has_out) {
            auto [d0, len0] = seg_dir((pi + n - 1) % n);
            auto [d1, len1] = seg_dir(pi);
            // Only the direction is replaced; the segment's length still limits how far the inner
            // corner may reach.
            if (p.has_in) d0 = {p.in_x, p.in_y};
            if (p.has_out) d1 = {p.out_x, p.out_y};
            join(pi, d0, len0, d1, len1, in[pi], outp[pi]);
        } else if (has_out) {
            auto [d, len] = seg_dir(pi);
            if (p.has_out) d = {p.out_x, p.out_y};
            V nn = left_normal(d);
            switch (opt_.start_cap) {
                case LineCap::Butt: outp[pi] = {vertex(nn, 0), vertex(-nn, 1)}; break;
                case LineCap::Square: outp[pi] = {vertex(nn - d, 0), vertex(-nn - d, 1)}; break;
                case LineCap::Round: {
                    // The body starts at the plain pair, and the half circle is added behind it
                    // from right to left. The end cap mirrors this, going in front from left to
                    // right.
                    auto l = vertex(nn, 0), r = vertex(-nn, 1);
                    outp[pi] = {l, r};
                    arc_fan(r, r, -nn, PI, l, 1);
                    break;
                }
            }
        } else {
            auto [d, len] = seg_dir(pi - 1);
            if (p.has_in) d = {p.in_x, p.in_y};
            V nn = left_normal(d);
            switch (opt_.end_cap) {
                case LineCap::Butt: in[pi] = {vertex(nn, 0), vertex(-nn, 1)}; break;
                case LineCap::Square: in[pi] = {vertex(nn + d, 0), vertex(-nn + d, 1)}; break;
                case LineCap::Round: {
                    auto l = vertex(nn, 0), r = vertex(-nn, 1);
                    in[pi] = {l, r};
                    arc_fan(l, l, nn, PI, r, 0);
                    break;
                }
            }
        }
    }
    // Runs last because a segment needs the pairs of both its ends. A closed path has one more
    // segment, from the last point back to the first; in an open one, the first point's `in` and
    // the last point's `outp` are not read.
    for (std::size_t s = 0; s < segments; ++s) {
        Pair a = outp[s], b = in[(s + 1) % n];
        tri(a.l, a.r, b.r);
        tri(a.l, b.r, b.l);
    }
}

}  // namespace pennon_render::tessellate
