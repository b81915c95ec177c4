/*
 * Turns a path into line segments for the rasterizer. fill() maps each element into the space of
 * the whole picture and feeds it to a Walker, which tracks the current point, culls curves, and
 * writes lines to the output. Quadratics are split here with a closed-form parabola measure, while
 * cubics go through the prepare and emit functions of the chosen SIMD level, sharing the scratch
 * in FlattenCtx. Lines are moved to the target's origin as the last step, after rounding to float.
 * A NaN noted by the Walker on the way empties the result at the end.
 */
#include "strata/common/flatten.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "strata/common/flatten_level.hpp"

namespace strata_common::flatten {
namespace {

using curve::PathElKind;
using P64 = curve::Point;

bool has_nan(P64 p) { return std::isnan(p.x) || std::isnan(p.y); }
Point to_f32(P64 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
// NaN compares unequal.
bool same(P64 a, P64 b) { return a.x == b.x && a.y == b.y; }

// The negated test sends NaN to 0 along with negative values. Values from 2^64 up are caught
// because casting them would be undefined.
std::uint64_t sat_u64(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(x);
}

// This and the next function undo each other only roughly: 1 goes to about 0.87 and back to about
// 1.04. Code that needs exact ends has to rescale, as flatten_quad does with uscale.
double approx_integral(double x) { return x / (0.33 + std::sqrt(std::sqrt(0.20151121 + 0.25 * x * x))); }
double approx_inv_integral(double a) { return a * (0.61 + std::sqrt(0.1521 + 0.25 * a * a)); }
double signum(double x) { return std::isnan(x) ? x : std::copysign(1.0, x); }

// Squared distance from c to the segment [p0, pe]; a NaN parameter counts as 0.
double dist2_to_chord(P64 c, P64 p0, P64 pe) {
    const P64 d = pe - p0;
    const P64 v = c - p0;
    double t = curve::dot(v, d) / curve::dot(d, d);
    // A chord of zero length gives 0/0 here; with t at 0 the distance to its start point is
    // measured. The test has to precede the clamp, which would let NaN through.
    if (std::isnan(t)) t = 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const P64 r = v - d * t;
    return curve::dot(r, r);
}

// Holds the current point twice: in 64 bits for curve arithmetic and in 32 bits as the end of the
// last line written. Starting each line from the stored 32-bit point makes neighbouring lines meet
// exactly. start() has to come before any other drawing call.
class Walker {
public:
    Walker(simd::Level level, std::vector<Line>& out, FlattenCtx& ctx, RectU16 cull, std::array<std::int32_t, 2> origin)
        : level_(level), out_(out), ctx_(ctx) {
        const double ox = origin[0], oy = origin[1];
        x0_ = cull.x0 + ox;
        // The top edge is rounded down to a whole tile row, for example from 10 to 8.
        y0_ = static_cast<double>(cull.y0 & ~std::uint16_t{3}) + oy;
        x1_ = cull.x1 + ox;
        y1_ = cull.y1 + oy;
        // Only the remainder after whole tile rows is taken off y: origin 10 has 2 rows, so dy is
        // 2 and lines keep the 8 pixels above. A negative origin has no rows and is taken off in
        // full.
        const std::int32_t dy = origin[1] - static_cast<std::int32_t>(4u * origin_rows(origin[1]));
        origin_ = {static_cast<float>(origin[0]), static_cast<float>(dy)};
        moved_ = origin[0] != 0 || dy != 0;
    }

    bool nan() const { return nan_; }

    void start(P64 p) {
        check(p);
        start_ = cur_ = p;
        cur32_ = start32_ = to_f32(p);
    }
    void move_to(P64 p) {
        close();
        start(p);
    }
    // Adds the closing line only if the current point is away from the start. Elements that follow
    // without a move continue from the start point.
    void close() {
        if (!same(cur_, start_)) push(start_, start32_);
        cur_ = start_;
        cur32_ = start32_;
    }
    void line_to(P64 p) { push(p, to_f32(p)); }

    void quad_to(P64 c, P64 e) {
        const P64 pts[3] = {cur_, c, e};
        switch (cull(pts, 3)) {
            case Cull::Drop: return drop(e);
            case Cull::Chord: return line_to(e);
            case Cull::Keep: break;
        }
        // A quadratic strays from its chord by at most half the control point's distance. A
        // squared distance of 0.25 is half a pixel, so the error stays within 0.25 pixel.
        if (dist2_to_chord(c, cur_, e) <= 0.25) return line_to(e);
        flatten_quad(cur_, c, e);
    }

    void curve_to(P64 c1, P64 c2, P64 e) {
        const P64 pts[4] = {cur_, c1, c2, e};
        switch (cull(pts, 4)) {
            case Cull::Drop: return drop(e);
            case Cull::Chord: return line_to(e);
            case Cull::Keep: break;
        }
        // fmax ignores a NaN distance.
        const double d = std::fmax(dist2_to_chord(c1, cur_, e), dist2_to_chord(c2, cur_, e));
        // With both control points within 1/3 pixel of the chord, a cubic strays by at most 3/4 of
        // that, which is again 0.25 pixel.
        if (d <= 1.0 / 9.0) return line_to(e);
        flatten_cubic(cur_, c1, c2, e);
    }

private:
    enum class Cull { Keep, Drop, Chord };

    // Testing the control points is enough, since a Bezier curve stays inside their hull. Curves
    // to the left become a chord instead of vanishing, because their crossings still count for the
    // winding of pixels to their right. A NaN coordinate fails the comparisons, so it never helps
    // a curve to be culled.
    Cull cull(const P64* p, int n) const {
        auto all = [&](auto pred) {
            for (int i = 0; i < n; ++i)
                if (!pred(p[i])) return false;
            return true;
        };
        if (all([&](P64 q) { return q.x > x1_; })) return Cull::Drop;
        if (all([&](P64 q) { return q.y < y0_; })) return Cull::Drop;
        if (all([&](P64 q) { return q.y > y1_; })) return Cull::Drop;
        if (all([&](P64 q) { return q.x < x0_; })) return Cull::Chord;
        return Cull::Keep;
    }

    void check(P64 p) {
        if (has_nan(p)) nan_ = true;
    }
    void check32(Point p) {
        if (std::isnan(p.x) || std::isnan(p.y)) nan_ = true;
    }

    // Moves the current point without writing a line, so the next line starts at the curve's end.
    void drop(P64 e) {
        check(e);
        cur_ = e;
        cur32_ = to_f32(e);
    }

    void push(P64 p, Point p32) {
        check(p);
        emit(cur32_, p32);
        cur_ = p;
        cur32_ = p32;
    }
    // Interior points of curves: the 64-bit current point follows the 32-bit one.
    void push32(Point p32) {
        check32(p32);
        emit(cur32_, p32);
        cur32_ = p32;
    }
    // Exact for points right of the origin, as a target's are; rows stay.
    void emit(Point a, Point b) {
        if (moved_) {
            a = {a.x - origin_.x, a.y - origin_.y};
            b = {b.x - origin_.x, b.y - origin_.y};
        }
        out_.push_back({a, b});
    }

    // Treats the curve as a piece of a parabola with end parameters x0 and x2, and spaces its
    // points evenly in the approximate integral instead of in t, which puts more of them where it
    // bends most.
    void flatten_quad(P64 p0, P64 p1, P64 p2) {
        const P64 d01 = p1 - p0;
        const P64 d12 = p2 - p1;
        const P64 dd = d01 - d12;
        const double cross = curve::cross(p2 - p0, dd);
        // When the points lie on one line, cross is 0 and these divisions give infinities or NaN.
        // The measure below then ends as 0 or NaN, n becomes 1, and the curve is drawn as its
        // chord.
        const double x0 = curve::dot(d01, dd) / cross;
        const double x2 = curve::dot(d12, dd) / cross;
        const double scale = std::abs(cross / (std::hypot(dd.x, dd.y) * (x2 - x0)));
        const double a0 = approx_integral(x0);
        const double a2 = approx_integral(x2);
        double val = 0.0;
        if (std::isfinite(scale)) {
            const double da = std::abs(a2 - a0);
            const double sqrt_scale = std::sqrt(scale);
            // Opposite signs mean that the piece runs through the vertex of the parabola, where
            // curvature peaks, and the count is then scaled by the integral up to xmin.
            if (signum(x0) == signum(x2)) {
                val = da * sqrt_scale;
            } else {
                const double xmin = 0.5 / sqrt_scale;
                val = 0.5 * da / approx_integral(xmin);
            }
        }
        std::uint64_t n = std::max<std::uint64_t>(1, sat_u64(std::ceil(val)));
        n = std::min<std::uint64_t>(n, MAX_CURVE_SEGMENTS);
        const double u0 = approx_inv_integral(a0);
        const double uscale = 1.0 / (approx_inv_integral(a2) - u0);
        const double step = 1.0 / static_cast<double>(n);
        // Writes interior points only: a measure of 2.3 gives n = 3, so two points here and the
        // exact end from line_to below.
        for (std::uint64_t i = 1; i < n; ++i) {
            const double s = static_cast<double>(i) * step;
            const double a = a0 + s * (a2 - a0);
            const double t = (approx_inv_integral(a) - u0) * uscale;
            const double mt = 1.0 - t;
            const P64 q = p0 * (mt * mt) + p1 * (2.0 * mt * t) + p2 * (t * t);
            push(q, to_f32(q));
        }
        line_to(p2);
    }

    void flatten_cubic(P64 p0, P64 p1, P64 p2, P64 p3) {
        const P64 e = (p2 * 3.0 - p3) - (p1 * 3.0 - p0);
        const double err = curve::dot(e, e) / 0.2700000080466271;
        std::size_t n_quads = 16;
        // Picks the smallest k with err <= k^6: an err of 100 is above 64 but not above 729, so k
        // is 3. Larger errors, and NaN, keep 16, the size of the per-piece arrays in FlattenCtx.
        for (std::size_t k = 1; k <= 15; ++k) {
            const double k6 = static_cast<double>(k * k * k * k * k * k);
            if (err <= k6) {
                n_quads = k;
                break;
            }
        }
        ctx_.n_quads = n_quads;
        const Point32 pts[4] = {{static_cast<float>(p0.x), static_cast<float>(p0.y)},
                                {static_cast<float>(p1.x), static_cast<float>(p1.y)},
                                {static_cast<float>(p2.x), static_cast<float>(p2.y)},
                                {static_cast<float>(p3.x), static_cast<float>(p3.y)}};
        float total = 0.0f;
        std::uint32_t n = 0;
        switch (level_) {
            case simd::Level::Fallback: n = fallback::cubic_prepare(ctx_, pts, &total); break;
            case simd::Level::Sse42: n = sse42::cubic_prepare(ctx_, pts, &total); break;
            case simd::Level::Avx2: n = avx2::cubic_prepare(ctx_, pts, &total); break;
        }
        n = std::min(n, MAX_CURVE_SEGMENTS);
        auto& f = ctx_.flattened_cubics;
        // The emit functions write points 0 to n and three spare ones, hence n + 4. The buffer
        // grows but does not shrink between the cubics of one path.
        if (f.size() < std::size_t{n} + 4) f.resize(std::size_t{n} + 4);
        switch (level_) {
            case simd::Level::Fallback: fallback::cubic_emit(ctx_, total, n, f.data()); break;
            case simd::Level::Sse42: sse42::cubic_emit(ctx_, total, n, f.data()); break;
            case simd::Level::Avx2: avx2::cubic_emit(ctx_, total, n, f.data()); break;
        }
        // The last point is taken from the end of the last quadratic piece instead of the emitted
        // value.
        f[n] = ctx_.even_pts[n_quads];
        for (std::uint32_t i = 1; i < n; ++i) push32({f[i].x, f[i].y});
        // The exact end point (its 64-bit value becomes the current point).
        push(p3, {f[n].x, f[n].y});
    }

    simd::Level level_;
    std::vector<Line>& out_;
    FlattenCtx& ctx_;
    double x0_, y0_, x1_, y1_;
    Point origin_{};
    bool moved_ = false;
    P64 start_{}, cur_{};
    Point start32_{}, cur32_{};
    bool nan_ = false;
};

}  // namespace

void fill(simd::Level level, std::span<const curve::PathEl> path, const curve::Affine& transform,
          std::vector<Line>& line_buf, FlattenCtx& ctx, RectU16 cull, std::array<std::int32_t, 2> origin) {
    line_buf.clear();
    ctx.flattened_cubics.clear();
    // A path that does not begin with a move has no current point and yields no lines.
    if (path.empty() || path.front().kind != PathElKind::MoveTo) return;
    Walker w(level, line_buf, ctx, cull, origin);
    curve::Affine placed = transform;
    // Adding the origin to the translation puts the path in the picture's space, where the cull
    // edges held by the Walker lie too.
    placed.c[4] += origin[0];
    placed.c[5] += origin[1];
    const curve::Affine& t = placed;
    w.start(t.apply(path.front().p[0]));
    for (const curve::PathEl& el : path.subspan(1)) {
        switch (el.kind) {
            case PathElKind::MoveTo: w.move_to(t.apply(el.p[0])); break;
            case PathElKind::LineTo: w.line_to(t.apply(el.p[0])); break;
            case PathElKind::QuadTo: w.quad_to(t.apply(el.p[0]), t.apply(el.p[1])); break;
            case PathElKind::CurveTo: w.curve_to(t.apply(el.p[0]), t.apply(el.p[1]), t.apply(el.p[2])); break;
            case PathElKind::ClosePath: w.close(); break;
        }
    }
    // Closes the last subpath, as a fill needs closed outlines; move_to does this for the earlier
    // ones.
    w.close();
    if (w.nan()) {
        PENNON_WARN("strata_common::flatten", "A path contains NaN, ignoring it.");
        line_buf.clear();
    }
}

}  // namespace strata_common::flatten
