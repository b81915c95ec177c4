/*
 * Turns linear, sweep and radial geometry into an EncodedGradient appended to the paint list, and
 * returns its index. Each kind gets a base transform into a unit space of its own, which is then
 * combined with the inverse of the paint transform. Call degenerate first: encode_geometry divides
 * by lengths, radii and angle spans without testing them for zero.
 */
#include "strata/cpu/paint_encode.hpp"

#include <cmath>

#include "base/panic.hpp"

namespace strata_cpu {

namespace {
using strata_common::Affine;
constexpr float EPS = 0.000244140625f;

// Applies inner first, then outer, so each later mul onto base adds a step at the end.
Affine mul(const Affine& outer, const Affine& inner) { return inner.then(outer); }

// Maps p0 to (0, 0), p1 to (1, 0) and p0 + perp(p1 - p0) to (0, 1).
Affine two_point(Point p0, Point p1) {
    // The points must differ, or l2 is 0. For (2, 0) and (6, 0), a is 0.25 and the offset -0.5, so
    // x = 6 lands on 1.
    const double vx = p1.x - p0.x, vy = p1.y - p0.y;
    const double l2 = vx * vx + vy * vy;
    const double a = vx / l2, c = vy / l2, b = -vy / l2, d = vx / l2;
    return Affine{a, b, c, d, -(a * p0.x + c * p0.y), -(b * p0.x + d * p0.y)};
}
}  // namespace

Affine to_paint_affine(const strata_common::curve::Affine& a) {
    return Affine{a.c[0], a.c[1], a.c[2], a.c[3], a.c[4], a.c[5]};
}

bool degenerate(const GradientGeometry& g) {
    constexpr float tiny = 0.000001f;
    auto small = [](double v) { return std::fabs(static_cast<float>(v)) <= tiny; };
    if (const auto* l = std::get_if<LinearGeometry>(&g)) return small(l->p1.x - l->p0.x) && small(l->p1.y - l->p0.y);
    if (const auto* r = std::get_if<RadialGeometry>(&g))
        return r->r0 < 0 || r->r1 < 0 || (small(r->c1.x - r->c0.x) && small(r->c1.y - r->c0.y) && small(r->r1 - r->r0));
    // A sweep whose end isn't beyond its start counts as degenerate, not as reversed.
    const auto& s = std::get<SweepGeometry>(g);
    return s.start_angle >= s.end_angle || small(s.end_angle - s.start_angle);
}

std::uint32_t encode_geometry(const GradientGeometry& g, const strata_common::Gradient& gradient,
                              std::shared_ptr<const strata_common::GradientRamp> ramp,
                              std::vector<strata_common::EncodedPaint>& paints,
                              const strata_common::curve::Affine& paint_transform) {
    strata_common::EncodedGradient e;
    e.may_have_transparency = ramp->transparent;
    e.extend = gradient.extend;
    Affine base;
    if (const auto* l = std::get_if<LinearGeometry>(&g)) {
        base = two_point(l->p0, l->p1);
        e.kind = strata_common::LinearKind{};
    } else if (const auto* s = std::get_if<SweepGeometry>(&g)) {
        base = Affine{1,
                      0,
                      0,
                      1,
                      -static_cast<double>(static_cast<float>(s->center.x)),
                      -static_cast<double>(static_cast<float>(s->center.y))};
        e.kind = strata_common::SweepKind{static_cast<float>(s->start_angle),
                                          1.0f / static_cast<float>(s->end_angle - s->start_angle)};
    } else {
        const auto& r = std::get<RadialGeometry>(g);
        const auto d = static_cast<float>(std::hypot(r.c1.x - r.c0.x, r.c1.y - r.c0.y));
        if (std::fabs(d) <= EPS) {
            double m = std::fmax(r.r0, r.r1);
            if (std::isnan(m)) m = r.r0;
            // Shared centre: distances are measured in units of the larger radius. For radii 10
            // and 30, bias is -0.5 and scale 1.5, so a point at distance 20 gives 1.5 * 20/30 -
            // 0.5 = 0.5.
            base = Affine{1 / m, 0, 0, 1 / m, -r.c1.x / m, -r.c1.y / m};
            e.kind = strata_common::RadialKind{strata_common::RadialRadial{static_cast<float>(-r.r0 / (r.r1 - r.r0)),
                                                                           static_cast<float>(m / (r.r1 - r.r0))}};
        } else {
            base = two_point(r.c0, r.c1);
            if (std::fabs(static_cast<float>(r.r1 - r.r0)) <= EPS) {
                const float q = static_cast<float>(r.r1) / d;
                e.kind = strata_common::RadialKind{strata_common::RadialStrip{q * q}};
                e.has_undefined = true;
                e.may_have_transparency = true;
            } else {
                float r0 = static_cast<float>(r.r0) / d, r1 = static_cast<float>(r.r1) / d;
                // The place on the line of centres where the interpolated radius reaches zero.
                // Radii of 0.5 and 2 give f = -1/3 and, below, fr1 = 2 / (4/3) = 1.5.
                float f = r0 / (r0 - r1);
                bool swapped = false;
                // With f at 1 the divisions by 1 - f would blow up, so the axis is mirrored (x
                // becomes 1 - x) and the circles trade places.
                if (std::fabs(f - 1.0f) <= EPS) {
                    base = mul(Affine{-1, 0, 0, 1, 1, 0}, base);
                    std::swap(r0, r1);
                    f = 0;
                    swapped = true;
                }
                const double inv = 1.0 / (1.0 - f);
                // Moves the focal point to 0 and keeps the end centre at 1.
                base = mul(Affine{inv, 0, 0, inv, -f * inv, 0}, base);
                const float fr1 = r1 / std::fabs(1.0f - f);
                const bool on_circle = std::fabs(1.0f - fr1) <= EPS;
                // With fr1 near 1, k is close to 0 and can't be divided by, hence the separate
                // scale.
                if (on_circle) {
                    base = mul(Affine{0.5, 0, 0, 0.5, 0, 0}, base);
                } else {
                    const float k = fr1 * fr1 - 1.0f;
                    base = mul(Affine{fr1 / k, 0, 0, 1.0f / std::sqrt(std::fabs(k)), 0, 0}, base);
                }
                const double u = std::fabs(1.0f - f);
                base = mul(Affine{u, 0, 0, u, 0, 0}, base);
                e.kind = strata_common::RadialKind{strata_common::RadialFocal{{fr1, f, swapped}, 1.0f / fr1, f}};
                // The end centre lies 1 away from the focal point, so fr1 > 1 means that the focal
                // point is inside the end circle.
                const bool well = !on_circle && fr1 > 1.0f;
                e.has_undefined = !well;
                if (!well) e.may_have_transparency = true;
            }
        }
    }
    // Device points go back through the paint transform first, then into gradient space.
    e.transform = mul(base, to_paint_affine(paint_transform).inverse());
    e.x_advance = {e.transform.a, e.transform.b};
    e.y_advance = {e.transform.c, e.transform.d};
    e.ramp = std::move(ramp);
    const std::size_t idx = paints.size();
    // Checked before the append, so the returned index is never truncated.
    if (idx > 0xffffffffu) pennon::panic("exceeded the maximum number of paints");
    paints.emplace_back(std::move(e));
    return static_cast<std::uint32_t>(idx);
}

}  // namespace strata_cpu
