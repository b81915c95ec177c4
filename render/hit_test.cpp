/*
 * Tells whether a point lies on a shape's or a drawing's fills or strokes. Fills are decided by
 * casting a ray from the point toward larger x and summing signed crossings: an edge going toward
 * larger y adds 1, one going back subtracts 1, and the fill rule reads the sum. Strokes are
 * decided by comparing the squared distance to each segment with the squared half width. The
 * walkers at the end keep a pen position and hand each edge to these helpers; cubics are first
 * split into quadratic pieces.
 */
#include "render/hit_test.hpp"
#include "swf/value_types.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pennon_render {

namespace sw = swf::types;
using P = swf::Point<std::int32_t>;

namespace {
// Adds as unsigned, since signed overflow is undefined: INT32_MAX plus 1 wraps to INT32_MIN.
std::int32_t wadd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// The bit test also holds for negative sums: -1 is odd, so inside under even-odd.
bool inside(int winding, FillRule rule) { return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0; }

// Truncates toward zero, saturating; NaN gives 0.
std::int32_t trunc_sat(double v) {
    if (std::isnan(v)) return 0;
    // Both limits are tested before the cast, which is undefined for a value outside the target's
    // range.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
}  // namespace

namespace hit_detail {

// The larger of the matrix's two column lengths times 20; a = 2, d = 1 with b and c zero gives 40.
// A NaN length yields to the other one. If both are NaN so is the result, and no stroke is hit,
// because every comparison with it is false.
double minimum_stroke_width(const Matrix& m) {
    double sx = std::sqrt(double{m.a} * m.a + double{m.b} * m.b);
    double sy = std::sqrt(double{m.c} * m.c + double{m.d} * m.d);
    double s = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::max(sx, sy);
    return 20.0 * s;
}

// The y ranges are half-open, so a vertex shared by two edges is counted once and a horizontal
// edge never counts. Comparing cross products finds the side without dividing: for p (5,5) and the
// edge (10,0) to (10,20), lhs is 0 and rhs is -100, so the crossing lies to the right and the
// answer is 1.
int winding_number_line(P p, P a, P b) {
    std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    std::int64_t lhs = (std::int64_t{p.y} - a.y) * dx;
    std::int64_t rhs = (std::int64_t{p.x} - a.x) * dy;
    if (a.y <= p.y && p.y < b.y && lhs >= rhs) return 1;
    if (b.y <= p.y && p.y < a.y && lhs <= rhs) return -1;
    return 0;
}

// Works relative to the point, so the ray is the positive x axis and the crossings are roots of
// y(t) = 0. For a curve (-10,10), (0,-30), (10,10) around p (0,0) the roots are about 0.146 and
// 0.854, with x about -7 and 7; only the second is on the ray, so the answer is 1.
int winding_number_curve(P p, P s, P c, P e) {
    double x0 = double(s.x) - p.x, y0 = double(s.y) - p.y;
    double x1 = double(c.x) - p.x, y1 = double(c.y) - p.y;
    double x2 = double(e.x) - p.x, y2 = double(e.y) - p.y;
    if ((y0 < 0 && y1 < 0 && y2 < 0) || (y0 > 0 && y1 > 0 && y2 > 0) || (x0 <= 0 && x1 <= 0 && x2 <= 0)) return 0;
    double a = y0 - 2 * y1 + y2, b = 2 * (y1 - y0), cc = y0;
    double t0 = NAN, t1 = NAN;
    if (std::fabs(a) <= 1e-7) {
        // With no square term there is one root, filed by the sign of the slope. If b is zero too,
        // the quotient is infinite or NaN and the finite test below drops it.
        double r = -cc / b;
        if (b >= 0) t1 = r;
        else t0 = r;
    } else {
        double disc = b * b - 4 * a * cc;
        if (disc >= 0) {
            double sq = std::sqrt(disc);
            // The slope at t0 is -sq and at t1 +sq whatever the sign of a, so t0 is where y falls
            // (-1) and t1 where it rises (+1).
            t0 = (-b - sq) / (2 * a);
            t1 = (-b + sq) / (2 * a);
        }
    }
    bool has0 = std::isfinite(t0), has1 = std::isfinite(t1);
    if (!has0 && !has1) return 0;
    double v = -b / (2 * a);
    auto yat = [&](double t) { return a * t * t + b * t + cc; };
    double D;
    // D is the curve's lowest y when a >= 0 and its highest otherwise, taken at the turning point
    // if that lies within the curve and at an end if not. When a is zero, v is infinite and the
    // ends are used.
    if (a >= 0) D = (v > 0 && v < 1) ? yat(v) : std::min(y0, y2);
    else D = (v > 0 && v < 1) ? yat(v) : std::max(y0, y2);
    double ax = x0 - 2 * x1 + x2, bx = 2 * (x1 - x0);
    auto xat = [&](double t) { return ax * t * t + bx * t + x0; };
    int w = 0;
    // The signs of the ends and of D decide whether a root belongs to the curve, not a range test
    // on t. A y of exactly 0 counts with the negative side, as it does for lines, so joined edges
    // agree at their shared end.
    if (a >= 0) {
        if (has0 && y0 > 0 && D <= 0 && xat(t0) > 0) w -= 1;
        if (has1 && y2 > 0 && D <= 0 && xat(t1) > 0) w += 1;
    } else {
        if (has1 && y0 <= 0 && D > 0 && xat(t1) > 0) w += 1;
        if (has0 && y2 <= 0 && D > 0 && xat(t0) > 0) w -= 1;
    }
    return w;
}

// Measures the distance to the segment with round ends; `h2` must be `h` squared. The box test
// cheaply rejects far points first.
bool hit_test_stroke_line(P p, P a, P b, double h, double h2) {
    double px = p.x, py = p.y, x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (px < std::min(x0, x1) - h || px > std::max(x0, x1) + h || py < std::min(y0, y1) - h ||
        py > std::max(y0, y1) + h)
        return false;
    double sx = x1 - x0, sy = y1 - y0, ux = px - x0, uy = py - y0;
    double su = sx * ux + sy * uy;
    double d2;
    // Before the start or past the end, the nearest point is that end. A zero-length segment has
    // su = 0 and stops here, which keeps the division below away from zero.
    if (su <= 0) {
        d2 = ux * ux + uy * uy;
    } else if (sx * (px - x1) + sy * (py - y1) >= 0) {
        d2 = (px - x1) * (px - x1) + (py - y1) * (py - y1);
    } else {
        double k = su / (sx * sx + sy * sy);
        double rx = ux - k * sx, ry = uy - k * sy;
        d2 = rx * rx + ry * ry;
    }
    return d2 <= h2;
}

namespace {

// Real roots of k3 t^3 + k2 t^2 + k1 t + k0 = 0; returns the count.
int solve_cubic(double k3, double k2, double k1, double k0, double roots[3]) {
    // Near-zero leading terms fall back to the quadratic or linear case, as dividing by them would
    // blow up the roots. A constant reports no roots.
    if (std::fabs(k3) <= 1e-7) {
        if (std::fabs(k2) <= 1e-7) {
            if (k1 == 0) return 0;
            roots[0] = -k0 / k1;
            return 1;
        }
        double disc = k1 * k1 - 4 * k2 * k0;
        if (disc < 0) return 0;
        double sq = std::sqrt(disc);
        roots[0] = (-k1 - sq) / (2 * k2);
        roots[1] = (-k1 + sq) / (2 * k2);
        return 2;
    }
    double a = k2 / k3, b = k1 / k3, c = k0 / k3;
    // Substituting t = y - a/3 removes the square term, leaving y^3 + p*y + q = 0; `shift` turns y
    // back into t.
    double p = b - a * a / 3;
    double q = 2 * a * a * a / 27 - a * b / 3 + c;
    double shift = -a / 3;
    double disc = q * q / 4 + p * p * p / 27;
    // Three distinct real roots. Here p is negative, so the square root is real; the clamp keeps
    // rounding from pushing acos outside its domain.
    if (disc < 0) {
        double r = std::sqrt(-p / 3);
        double cosv = std::clamp(-q / (2 * r * r * r), -1.0, 1.0);
        double theta = std::acos(cosv);
        constexpr double pi = std::numbers::pi;
        roots[0] = 2 * r * std::cos(theta / 3) + shift;
        roots[1] = 2 * r * std::cos((theta + 2 * pi) / 3) + shift;
        roots[2] = 2 * r * std::cos((theta + 4 * pi) / 3) + shift;
        return 3;
    }
    if (disc > 0) {
        double sq = std::sqrt(disc);
        roots[0] = std::cbrt(-q / 2 + sq) + std::cbrt(-q / 2 - sq) + shift;
        return 1;
    }
    // A repeated root: p = -3, q = 2 gives u = -1, hence -2 and the double root 1, reported once.
    double u = std::cbrt(-q / 2);
    roots[0] = 2 * u + shift;
    roots[1] = -u + shift;
    return 2;
}

}  // namespace

// The closest point is either an end or a place where the curve's tangent is perpendicular to the
// line to the point. That condition is the cubic in t with coefficients k3 to k0. A curve
// collapsed to one point yields no roots, and the ends alone decide.
bool hit_test_stroke_curve(P p, P s, P c, P e, double h, double h2) {
    double px = p.x, py = p.y;
    double xs[3] = {double(s.x), double(c.x), double(e.x)};
    double ys[3] = {double(s.y), double(c.y), double(e.y)};
    if (px < *std::min_element(xs, xs + 3) - h || px > *std::max_element(xs, xs + 3) + h ||
        py < *std::min_element(ys, ys + 3) - h || py > *std::max_element(ys, ys + 3) + h)
        return false;
    auto dist2 = [&](double x, double y) { return (x - px) * (x - px) + (y - py) * (y - py); };
    double d2 = std::min(dist2(xs[0], ys[0]), dist2(xs[2], ys[2]));
    double Ax = xs[1] - xs[0], Ay = ys[1] - ys[0];
    double Bx = xs[2] - 2 * xs[1] + xs[0], By = ys[2] - 2 * ys[1] + ys[0];
    double Mx = xs[0] - px, My = ys[0] - py;
    double k3 = Bx * Bx + By * By;
    double k2 = 3 * (Ax * Bx + Ay * By);
    double k1 = 2 * (Ax * Ax + Ay * Ay) + (Bx * Mx + By * My);
    double k0 = Ax * Mx + Ay * My;
    double roots[3];
    int n = solve_cubic(k3, k2, k1, k0, roots);
    for (int i = 0; i < n; ++i) {
        double t = roots[i];
        // Written as a negation so that a NaN root is skipped as well.
        if (!(t >= 0 && t <= 1)) continue;
        double u = 1 - t;
        double bx = u * u * xs[0] + 2 * u * t * xs[1] + t * t * xs[2];
        double by = u * u * ys[0] + 2 * u * t * ys[1] + t * t * ys[2];
        d2 = std::min(d2, dist2(bx, by));
    }
    return h2 >= d2;
}

// The vector measures how far the cubic is from being a quadratic, in pixels. The sixth root of
// its squared length makes the count double when the length grows eightfold: 10 pixels gives 3.64,
// so 4 pieces. A zero vector still gets one piece, and the count stops at a million.
int cubic_piece_count(P p0, P c1, P c2, P p3) {
    double dx = (double(p0.x) - 3.0 * c1.x + 3.0 * c2.x - p3.x) / swf::Twips::kTwipsPerPixel;
    double dy = (double(p0.y) - 3.0 * c1.y + 3.0 * c2.y - p3.y) / swf::Twips::kTwipsPerPixel;
    double n = std::ceil(std::pow((dx * dx + dy * dy) / 0.0432, 1.0 / 6.0));
    if (!(n >= 1)) return 1;
    return n > 1e6 ? 1000000 : static_cast<int>(n);
}

// Gives piece `i` of `n` as start, control and end; `i` runs from 0 to n - 1. A piece ends at the
// same parameter where the next one starts, so the two meet.
void cubic_piece(P p0, P c1, P c2, P p3, int n, int i, P out[3]) {
    auto bez = [&](double t, double a, double b, double c, double d) {
        double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    auto axis = [&](double a, double b, double c, double d, double t, double t2, double r[3]) {
        // The sub-cubic of [t, t2] by its values and derivatives at the ends.
        double s = t2 - t;
        auto deriv = [&](double tt) {
            double u = 1 - tt;
            return 3 * u * u * (b - a) + 6 * u * tt * (c - b) + 3 * tt * tt * (d - c);
        };
        double q0 = bez(t, a, b, c, d), q3 = bez(t2, a, b, c, d);
        double q1 = q0 + deriv(t) * s / 3, q2 = q3 - deriv(t2) * s / 3;
        r[0] = q0;
        // The average of the two quadratic controls that the sub-cubic's inner points suggest,
        // (3*q1 - q0)/2 and (3*q2 - q3)/2. Values 0, 2, 4, 6 give 3.
        r[1] = (3 * (q1 + q2) - (q0 + q3)) / 4;
        r[2] = q3;
    };
    double t = double(i) / n, t2 = double(i + 1) / n;
    double rx[3], ry[3];
    axis(swf::Twips{p0.x}.to_pixels(), swf::Twips{c1.x}.to_pixels(), swf::Twips{c2.x}.to_pixels(),
         swf::Twips{p3.x}.to_pixels(), t, t2, rx);
    axis(swf::Twips{p0.y}.to_pixels(), swf::Twips{c1.y}.to_pixels(), swf::Twips{c2.y}.to_pixels(),
         swf::Twips{p3.y}.to_pixels(), t, t2, ry);
    for (int k = 0; k < 3; ++k)
        out[k] = P{trunc_sat(rx[k] * swf::Twips::kTwipsPerPixel), trunc_sat(ry[k] * swf::Twips::kTwipsPerPixel)};
}

}  // namespace hit_detail

using namespace hit_detail;

// One pass over the records: a stroke hit answers at once, while fills wait until the edges of
// their style group are all counted.
bool shape_hit_test(const sw::Shape& shape, P point, const Matrix& local) {
    const double min_width = minimum_stroke_width(local);
    const FillRule rule =
        shape.flags.contains(sw::ShapeFlag::NON_ZERO_WINDING_RULE) ? FillRule::NonZero : FillRule::EvenOdd;
    int winding = 0;
    P pen{0, 0};
    bool fill0 = false, fill1 = false, stroke = false;
    double h = 0, h2 = 0;
    const std::vector<sw::LineStyle>* lines = &shape.styles.line_styles;
    for (const auto& rec : shape.shape) {
        if (const auto* sc = rec.get_if<sw::StyleChange>()) {
            const sw::StyleChangeData& d = *sc->data;
            // New styles start a separate group of edges, so the sum is judged and cleared first.
            // This precedes the line style below, whose index refers to the new list.
            if (d.new_styles) {
                if (inside(winding, rule)) return true;
                winding = 0;
                lines = &d.new_styles->line_styles;
            }
            if (d.move_to) pen = P{d.move_to->x.get(), d.move_to->y.get()};
            if (d.fill_style_0) fill0 = *d.fill_style_0 != 0;
            if (d.fill_style_1) fill1 = *d.fill_style_1 != 0;
            if (d.line_style) {
                std::uint32_t i = *d.line_style;
                // Indices are one-based; 0 or one past the list means no stroke.
                stroke = i != 0 && i <= lines->size();
                if (stroke) {
                    h = std::max(min_width, double((*lines)[i - 1].width.get())) / 2;
                    h2 = h * h;
                }
            }
        } else if (const auto* e = rec.get_if<sw::StraightEdge>()) {
            P end{wadd(pen.x, e->delta.dx.get()), wadd(pen.y, e->delta.dy.get())};
            // Only edges with a fill on exactly one side bound the filled area. A fill on side 0
            // alone is counted with the edge reversed, so both kinds wind the same way.
            if (fill1 && !fill0) winding += winding_number_line(point, pen, end);
            if (fill0 && !fill1) winding += winding_number_line(point, end, pen);
            if (stroke && hit_test_stroke_line(point, pen, end, h, h2)) return true;
            pen = end;
        } else if (const auto* c = rec.get_if<sw::CurvedEdge>()) {
            P ctl{wadd(pen.x, c->control_delta.dx.get()), wadd(pen.y, c->control_delta.dy.get())};
            P end{wadd(ctl.x, c->anchor_delta.dx.get()), wadd(ctl.y, c->anchor_delta.dy.get())};
            if (fill1 && !fill0) winding += winding_number_curve(point, pen, ctl, end);
            if (fill0 && !fill1) winding += winding_number_curve(point, end, ctl, pen);
            if (stroke && hit_test_stroke_curve(point, pen, ctl, end, h, h2)) return true;
            pen = end;
        }
    }
    return inside(winding, rule);
}

namespace {

// winding_number_curve's first test, in the points' own integers: a curve
// wholly above, below or left of the point crosses no ray from it. Most of a
// drawing's curves are, so the call is left out for them.
inline bool curve_misses(P p, P s, P c, P e) {
    return (s.y < p.y && c.y < p.y && e.y < p.y) || (s.y > p.y && c.y > p.y && e.y > p.y) ||
           (s.x <= p.x && c.x <= p.x && e.x <= p.x);
}

}  // namespace

bool draw_command_fill_hit_test(std::span<const DrawCommand> commands, P point, FillRule rule) {
    int winding = 0;
    P cursor{0, 0}, start{0, 0};
    for (const auto& cmd : commands) {
        switch (cmd.tag) {
            case DrawCommand::Tag::MoveTo: start = cursor = cmd.p[0]; break;
            case DrawCommand::Tag::LineTo:
                winding += winding_number_line(point, cursor, cmd.p[0]);
                cursor = cmd.p[0];
                break;
            case DrawCommand::Tag::QuadraticCurveTo:
                if (!curve_misses(point, cursor, cmd.p[0], cmd.p[1]))
                    winding += winding_number_curve(point, cursor, cmd.p[0], cmd.p[1]);
                cursor = cmd.p[1];
                break;
            case DrawCommand::Tag::CubicCurveTo:
                split_cubic(cursor, cmd.p[0], cmd.p[1], cmd.p[2],
                            [&](P a, P c, P b) { winding += winding_number_curve(point, a, c, b); });
                cursor = cmd.p[2];
                break;
        }
    }
    // Closes the last subpath. For (0,0), (20,0), (20,20) the point (5,10) has counted 1 so far;
    // the closing line takes it back to 0, outside.
    if (cursor != start) winding += winding_number_line(point, cursor, start);
    return inside(winding, rule);
}

// Unlike the fill test it adds no closing line, so an open path has no stroke between its end and
// its start.
bool draw_command_stroke_hit_test(std::span<const DrawCommand> commands, std::int32_t line_width, P point,
                                  const Matrix& local) {
    double h = std::max(minimum_stroke_width(local), double(line_width)) / 2;
    double h2 = h * h;
    P cursor{0, 0};
    for (const auto& cmd : commands) {
        switch (cmd.tag) {
            case DrawCommand::Tag::MoveTo: cursor = cmd.p[0]; break;
            case DrawCommand::Tag::LineTo:
                if (hit_test_stroke_line(point, cursor, cmd.p[0], h, h2)) return true;
                cursor = cmd.p[0];
                break;
            case DrawCommand::Tag::QuadraticCurveTo:
                if (hit_test_stroke_curve(point, cursor, cmd.p[0], cmd.p[1], h, h2)) return true;
                cursor = cmd.p[1];
                break;
            case DrawCommand::Tag::CubicCurveTo: {
                // The callback cannot end the walk over the pieces, so after a hit the flag skips
                // the remaining distance tests.
                bool hit = false;
                split_cubic(cursor, cmd.p[0], cmd.p[1], cmd.p[2],
                            [&](P a, P c, P b) { hit = hit || hit_test_stroke_curve(point, a, c, b, h, h2); });
                if (hit) return true;
                cursor = cmd.p[2];
                break;
            }
        }
    }
    return false;
}

}  // namespace pennon_render
