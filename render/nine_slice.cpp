/*
 * Scales a shape by a nine-slice grid: the borders keep their size while the middle stretches.
 * NineSlice::slice passes each path through slice_commands, which applies the matrix, cuts
 * segments where they cross grid lines and maps the pieces, because the mapping is linear only
 * within one band of an axis. Fill matrices and stroke widths are adjusted on copies of the
 * styles, which the resulting SlicedShape owns. SlicedShape::distilled then gives a view of it in
 * the ordinary shape form, with pointers into those styles.
 */
#include "render/nine_slice.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace pennon_render {

// band_of picks the band and v is placed by that band's formula, even if v lies outside it. A
// curve's control point needs this: it can lie in a different band from its curve.
double NineSliceAxis::map_in_band(double v, double band_of) const {
    const double border = (grid_min - bounds_min) + (bounds_max - grid_max);
    const double scaled_min = bounds_min * scale;
    const double scaled_max = bounds_max * scale;
    const double size = scaled_max - scaled_min;
    if (border > size) {
        // Borders don't fit: shrink them and collapse the middle.
        const double shrink = size / border;
        // With bounds 0..100, grid 20..80 and scale 0.2, the size is 20 and the borders need 40,
        // so shrink is 0.5: 10 goes to 5, 90 to 15, and the whole middle to 10, where the borders
        // meet.
        if (band_of <= grid_min) return (v - bounds_min) * shrink + scaled_min;
        if (band_of >= grid_max) return scaled_max - (bounds_max - v) * shrink;
        return scaled_min + (grid_min - bounds_min) * shrink;
    }
    if (band_of <= grid_min) return v - bounds_min + scaled_min;
    if (band_of >= grid_max) return scaled_max - (bounds_max - v);
    // Reached only with band_of strictly between the grid lines, so the divisor is positive.
    // Bounds 0..100, grid 20..80 and scale 2 leave 160 for the middle: 50 goes to 20 + 30 * 160 /
    // 60 = 100, while 10 stays 10 and 90 goes to 190.
    return scaled_min + (grid_min - bounds_min) + (v - grid_min) * (size - border) / (grid_max - grid_min);
}

swf::Point<std::int32_t> NineSlice::map(double px, double py) const {
    return {round_twips_saturating(x.map(px)), round_twips_saturating(y.map(py))};
}

namespace {
// A segment crosses at most four grid lines (eight for a curve): an insertion
// sort fits, where std::sort's path for long ranges only costs.
template <typename Less>
void sort_few(double* v, int n, Less less) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}
}  // namespace

// Appends the cut points and the end but not the start, which the caller has already output.
// Coordinates come in before the grid mapping.
void NineSlice::slice_line(double x0, double y0, double x1, double y1, std::vector<DrawCommand>& out) const {
    double ts[4];
    int n = 0;
    auto crossings = [&](const NineSliceAxis& axis, double a0, double a1) {
        for (double g : {axis.grid_min, axis.grid_max}) {
            // Strict tests skip a line that only touches or runs along a grid line, so a1 - a0 is
            // never zero here. From 0 to 100 with grid 20..80 the cuts are at 0.2 and 0.8.
            if ((a0 < g && g < a1) || (a1 < g && g < a0)) ts[n++] = (g - a0) / (a1 - a0);
        }
    };
    crossings(x, x0, x1);
    crossings(y, y0, y1);
    // Cuts are found axis by axis, but must be output in the order the line meets them.
    sort_few(ts, n, [](double a, double b) { return std::strong_order(a, b) < 0; });
    for (int i = 0; i < n; ++i) {
        const auto p = map(x0 + (x1 - x0) * ts[i], y0 + (y1 - y0) * ts[i]);
        out.push_back(DrawCommand::line_to(p.x, p.y));
    }
    const auto e = map(x1, y1);
    out.push_back(DrawCommand::line_to(e.x, e.y));
}

void NineSlice::slice_quadratic(double px, double py, double cx, double cy, double ex, double ey,
                                std::vector<DrawCommand>& out) const {
    double roots[8];
    int n = 0;
    auto solve = [&](const NineSliceAxis& axis, double p, double c, double e) {
        // The curve on one axis is alpha * t^2 + beta * t + p; setting it equal to g gives the
        // quadratic to solve. Two axes, two grid lines and two roots each fill at most the eight
        // slots.
        const double alpha = p - 2.0 * c + e;
        const double beta = 2.0 * (c - p);
        for (double g : {axis.grid_min, axis.grid_max}) {
            const double gamma = p - g;
            double found[2];
            int k = 0;
            // Without a squared term the equation is linear: p = 0, c = 50, e = 100 and g = 20
            // give t = 20 / 100 = 0.2. If beta is tiny too, the axis hardly moves and has no cut.
            if (std::abs(alpha) < 1e-9) {
                if (std::abs(beta) > 1e-9) found[k++] = -gamma / beta;
            } else {
                const double disc = beta * beta - 4.0 * alpha * gamma;
                if (disc >= 0.0) {
                    const double r = std::sqrt(disc);
                    found[k++] = (-beta - r) / (2.0 * alpha);
                    found[k++] = (-beta + r) / (2.0 * alpha);
                }
            }
            for (int i = 0; i < k; ++i) {
                // Roots at or next to the ends are dropped: they would cut off empty pieces, and
                // one at 1 would make 1 - f zero below.
                if (found[i] > 1e-9 && found[i] < 0.999999999) roots[n++] = found[i];
            }
        }
    };
    solve(x, px, cx, ex);
    solve(y, py, cy, ey);
    sort_few(roots, n, std::less<>());

    // Each piece lies in one band per axis; its control goes by the band of the piece's midpoint.
    auto emit = [&](double xx, double xy, double kx, double ky, double sx, double sy) {
        // The midpoint is the curve at t = 0.5. The ends can lie on a grid line and the control
        // beyond it, so neither tells the band reliably.
        const double mx = (xx + 2.0 * kx + sx) / 4.0;
        const double my = (xy + 2.0 * ky + sy) / 4.0;
        const auto a = map(sx, sy);
        out.push_back(DrawCommand::quad_to(round_twips_saturating(x.map_in_band(kx, mx)),
                                           round_twips_saturating(y.map_in_band(ky, my)), a.x, a.y));
    };
    double X[2] = {px, py}, K[2] = {cx, cy};
    const double E[2] = {ex, ey};
    double f = 0.0;
    for (int i = 0; i < n; ++i) {
        // Roots refer to the whole curve, but X, K and E now hold only the part after f. With
        // roots 0.2 and 0.6 the second cut is at (0.6 - 0.2) / 0.8 = 0.5 of what remains.
        const double u = (roots[i] - f) / (1.0 - f);
        double k1[2], k2[2], s[2];
        for (int j = 0; j < 2; ++j) {
            // De Casteljau's split: X, k1, s is the piece before the cut and s, k2, E the rest,
            // which the next round cuts again.
            k1[j] = X[j] + (K[j] - X[j]) * u;
            k2[j] = K[j] + (E[j] - K[j]) * u;
            s[j] = k1[j] + (k2[j] - k1[j]) * u;
        }
        emit(X[0], X[1], k1[0], k1[1], s[0], s[1]);
        for (int j = 0; j < 2; ++j) {
            X[j] = s[j];
            K[j] = k2[j];
        }
        f = roots[i];
    }
    emit(X[0], X[1], K[0], K[1], E[0], E[1]);
}

std::vector<DrawCommand> NineSlice::slice_commands(const std::vector<DrawCommand>& commands, const Matrix& m) const {
    std::vector<DrawCommand> out;
    out.reserve(commands.size());
    auto apply = [&](swf::Point<std::int32_t> p) {
        const auto q = m * swf::Point<Twips>{Twips{p.x}, Twips{p.y}};
        return std::pair<double, double>{static_cast<double>(q.x.get()), static_cast<double>(q.y.get())};
    };
    // The current point is kept after the matrix but before the grid mapping, since grid crossings
    // are looked for in that space. It must not be taken from the output.
    double px = 0.0, py = 0.0;
    for (const auto& c : commands) {
        switch (c.tag) {
            case DrawCommand::Tag::MoveTo: {
                const auto [x1, y1] = apply(c.p[0]);
                const auto q = map(x1, y1);
                out.push_back(DrawCommand::move_to(q.x, q.y));
                px = x1;
                py = y1;
                break;
            }
            case DrawCommand::Tag::LineTo: {
                const auto [x1, y1] = apply(c.p[0]);
                slice_line(px, py, x1, y1, out);
                px = x1;
                py = y1;
                break;
            }
            case DrawCommand::Tag::QuadraticCurveTo: {
                const auto [cx, cy] = apply(c.p[0]);
                const auto [ex, ey] = apply(c.p[1]);
                slice_quadratic(px, py, cx, cy, ex, ey, out);
                px = ex;
                py = ey;
                break;
            }
            case DrawCommand::Tag::CubicCurveTo: {
                // Flattened: each piece is then cut like any straight line.
                const auto [ax, ay] = apply(c.p[0]);
                const auto [bx, by] = apply(c.p[1]);
                const auto [ex, ey] = apply(c.p[2]);
                // px and py move with each piece, while the cubic's formula needs its original
                // start throughout.
                const double sx = px, sy = py;
                for (int j = 1; j <= 16; ++j) {
                    // At j = 16, t is exactly 1 and the other weights are 0, so the last piece
                    // ends exactly on the curve's end.
                    const double t = j / 16.0;
                    const double u = 1.0 - t;
                    const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
                    const double x1 = w0 * sx + w1 * ax + w2 * bx + w3 * ex;
                    const double y1 = w0 * sy + w1 * ay + w2 * by + w3 * ey;
                    slice_line(px, py, x1, y1, out);
                    px = x1;
                    py = y1;
                }
                break;
            }
        }
    }
    return out;
}

}  // namespace pennon_render

namespace pennon_render {

namespace {

constexpr std::int32_t kInvalidBound = 0x7FFFFFF;

// Only all four bounds together make the mark; a single bound may have this value by chance.
bool is_invalid(const swf::Rectangle<Twips>& r) {
    return r.x_min.get() == kInvalidBound && r.x_max.get() == kInvalidBound && r.y_min.get() == kInvalidBound &&
           r.y_max.get() == kInvalidBound;
}

// Toward zero, saturating; NaN gives 0.
swf::Fixed16 fixed16_from_f32(float v) {
    // A double holds the scaled float exactly, so the range checks see the true value: 0.3 gives
    // 19660 and -0.3 gives -19660. NaN must be caught before the cast, which is undefined for it.
    const double r = std::trunc(static_cast<double>(v) * 65536.0);
    if (std::isnan(r)) return swf::Fixed16{0};
    if (r >= 2147483647.0) return swf::Fixed16{INT32_MAX};
    if (r <= -2147483648.0) return swf::Fixed16{INT32_MIN};
    return swf::Fixed16{static_cast<std::int32_t>(r)};
}

// The fill's own matrix applies first, then t. Fills therefore scale evenly across the shape,
// while the outline keeps its borders.
void scale_fill_matrix(swf::types::Matrix& f, const Matrix& t) {
    const Matrix p = t * Matrix::from_swf(f);
    f.a = fixed16_from_f32(p.a);
    f.b = fixed16_from_f32(p.b);
    f.c = fixed16_from_f32(p.c);
    f.d = fixed16_from_f32(p.d);
    f.tx = p.tx;
    f.ty = p.ty;
}

}  // namespace

SlicedShape NineSlice::slice(const DistilledShape& shape, const Matrix& m) const {
    const float sx = static_cast<float>(x.scale);
    const float sy = static_cast<float>(y.scale);
    Matrix t;
    // t is m followed by the axis scales, so sx multiplies what feeds x (a, c, tx) and sy what
    // feeds y (b, d, ty).
    t.a = sx * m.a;
    t.c = sx * m.c;
    t.b = sy * m.b;
    t.d = sy * m.d;
    t.tx = Twips{twips_from_f32(sx * static_cast<float>(m.tx.get()))};
    t.ty = Twips{twips_from_f32(sy * static_cast<float>(m.ty.get()))};

    SlicedShape out;
    out.id = shape.id;
    // The square root of the determinant's size is the mean scale of m: 2 by 8 gives 4, so a width
    // of 20 becomes 80. The grid's own scale doesn't thicken strokes.
    const double stroke_scale = std::sqrt(std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c));
    for (const auto& path : shape.paths) {
        SlicedPath sp;
        sp.kind = path.kind;
        sp.commands = slice_commands(path.commands, m);
        if (path.kind == DistilledPath::Kind::Fill) {
            // Works on a copy, so the source shape's style stays as it was; a path without one
            // gets the default.
            swf::types::FillStyle style = path.fill_style ? *path.fill_style : swf::types::FillStyle{};
            std::visit(
                [&](auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, swf::types::BitmapFill>) {
                        scale_fill_matrix(v.matrix, t);
                    } else if constexpr (!std::is_same_v<V, swf::Color>) {
                        // Bitmaps carry the matrix themselves and the remaining styles inside
                        // their gradient. A plain colour has none and is left alone.
                        scale_fill_matrix(v.gradient.matrix, t);
                    }
                },
                style.value);
            sp.flag = path.winding_rule == FillRule::NonZero;
            // An index, taken before the push, because growing the vector would invalidate
            // pointers. Fills and strokes count separately, so kind tells which list it belongs
            // to.
            sp.style = out.fill_styles.size();
            out.fill_styles.push_back(std::move(style));
        } else {
            swf::types::LineStyle style = path.line_style ? *path.line_style : swf::types::LineStyle{};
            style.width = Twips{round_twips_saturating(style.width.get() * stroke_scale)};
            sp.flag = path.is_closed;
            sp.style = out.line_styles.size();
            out.line_styles.push_back(std::move(style));
        }
        out.paths.push_back(std::move(sp));
    }
    auto bounds = [&](const swf::Rectangle<Twips>& r) {
        // The marker must survive as it is; mapping it would give bounds that look real.
        if (is_invalid(r)) return r;
        const auto b = m * r;
        // Each axis maps by itself, so two opposite corners are enough here.
        const auto lo = map(b.x_min.get(), b.y_min.get());
        const auto hi = map(b.x_max.get(), b.y_max.get());
        return swf::Rectangle<Twips>{Twips{lo.x}, Twips{hi.x}, Twips{lo.y}, Twips{hi.y}};
    };
    out.shape_bounds = bounds(shape.shape_bounds);
    out.edge_bounds = bounds(shape.edge_bounds);
    return out;
}

DistilledShape SlicedShape::distilled() const {
    DistilledShape d;
    d.paths.reserve(paths.size());
    for (const auto& p : paths) {
        DistilledPath dp;
        dp.kind = p.kind;
        dp.commands = p.commands;
        if (p.kind == DistilledPath::Kind::Fill) {
            // Points into this object's style lists: it must outlive the returned shape, and its
            // lists must not change meanwhile. The commands are copied.
            dp.fill_style = &fill_styles[p.style];
            dp.winding_rule = p.flag ? FillRule::NonZero : FillRule::EvenOdd;
        } else {
            dp.line_style = &line_styles[p.style];
            dp.is_closed = p.flag;
        }
        d.paths.push_back(std::move(dp));
    }
    d.shape_bounds = shape_bounds;
    d.edge_bounds = edge_bounds;
    d.id = id;
    return d;
}

}  // namespace pennon_render
