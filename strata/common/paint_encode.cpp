/*
 * Turns a gradient into the entry that the fine kernels sample: a transform from device pixels to
 * a canonical space for its kind, plus the few numbers that kind needs. encode_geometry picks the
 * base transform b from the geometry, puts the inverse paint transform in front of it and appends
 * the entry to paints. The returned index is a position in that vector, so entries must not be
 * reordered or removed while a Paint refers to them.
 */
#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "strata/common/paint.hpp"

namespace strata_common {

namespace {

constexpr float kEps = 0.000244140625f;

Affine scale(double sx, double sy) { return Affine{sx, 0, 0, sy, 0, 0}; }

// Rotation, uniform scale and translation taking p0 to (0, 0) and p1 to (1, 0).
Affine two_point(const std::array<double, 2>& p0, const std::array<double, 2>& p1) {
    const double vx = p1[0] - p0[0], vy = p1[1] - p0[1];
    // Squared length, used as a divisor, so the points must differ. With (2, 0) and (6, 0) it is
    // 16, a is 4 / 16 and e is -0.5, which takes x = 6 to 1.
    const double l = vx * vx + vy * vy;
    Affine t{vx / l, -vy / l, vy / l, vx / l, 0, 0};
    t.e = -(t.a * p0[0] + t.c * p0[1]);
    t.f = -(t.b * p0[0] + t.d * p0[1]);
    return t;
}

}  // namespace

Affine effective_paint_transform(const Affine& root, const Affine& transform, const Affine& paint_transform) {
    return paint_transform.then(transform).then(root);
}

Paint encode_geometry(const Gradient& g, std::shared_ptr<const GradientRamp> ramp, std::vector<EncodedPaint>& paints,
                      const Affine& paint_transform) {
    EncodedGradient e;
    e.extend = g.extend;
    e.may_have_transparency = ramp->transparent;
    Affine b;
    if (const auto* lin = std::get_if<LinearGeometry>(&g.geometry)) {
        b = two_point(lin->p0, lin->p1);
        e.kind = LinearKind{};
    } else if (const auto* sw = std::get_if<SweepGeometry>(&g.geometry)) {
        b = Affine{1,
                   0,
                   0,
                   1,
                   -static_cast<double>(static_cast<float>(sw->center[0])),
                   -static_cast<double>(static_cast<float>(sw->center[1]))};
        e.kind = SweepKind{sw->start_angle, 1.0f / (sw->end_angle - sw->start_angle)};
    } else {
        const auto& r = std::get<RadialGeometry>(g.geometry);
        const double dx = r.c1[0] - r.c0[0], dy = r.c1[1] - r.c0[1];
        const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        if (std::fabs(d) <= kEps) {
            float m = r.r0 > r.r1 ? r.r0 : r.r1;
            if (std::isnan(m)) m = r.r0;
            b = Affine{1, 0, 0, 1, -r.c1[0], -r.c1[1]}.then(scale(1.0 / m, 1.0 / m));
            // For radii 1 and 3, m is 3, bias -0.5 and scale 1.5: distance 3 is scaled to 1 and
            // gives 1.5 - 0.5 = 1, while distance 1 gives 0.
            e.kind = RadialKind{RadialRadial{-r.r0 / (r.r1 - r.r0), m / (r.r1 - r.r0)}};
        } else if (std::fabs(r.r1 - r.r0) <= kEps) {
            b = two_point(r.c0, r.c1);
            const float q = r.r1 / d;
            e.kind = RadialKind{RadialStrip{q * q}};
            // Circles of equal radius sweep out a strip, and points beside it lie on none of them.
            e.has_undefined = true;
            e.may_have_transparency = true;
        } else {
            float r0 = r.r0 / d, r1 = r.r1 / d;
            float f = r0 / (r0 - r1);
            b = two_point(r.c0, r.c1);
            bool swapped = false;
            // f is where the radius reaches zero along the axis. When that is the end centre, 1 -
            // f would be a zero divisor below, so the axis is mirrored and the radii are
            // exchanged.
            if (std::fabs(f - 1.0f) <= kEps) {
                b = b.then(Affine{-1, 0, 0, 1, 1, 0});
                std::swap(r0, r1);
                f = 0.0f;
                swapped = true;
            }
            b = b.then(Affine{1.0 / (1.0 - f), 0, 0, 1.0 / (1.0 - f), -f / (1.0 - f), 0});
            const float fr1 = r1 / std::fabs(1.0f - f);
            const bool on_circle = std::fabs(1.0f - fr1) <= kEps;
            if (on_circle) {
                b = b.then(scale(0.5, 0.5));
            } else {
                const float k = fr1 * fr1 - 1.0f;
                b = b.then(scale(fr1 / k, 1.0f / std::sqrt(std::fabs(k))));
            }
            const float u = std::fabs(1.0f - f);
            b = b.then(scale(u, u));
            e.kind = RadialKind{RadialFocal{{fr1, f, swapped}, 1.0f / fr1, f}};
            const bool well = !on_circle && fr1 > 1.0f;
            e.has_undefined = !well;
            if (!well) e.may_have_transparency = true;
        }
    }
    // Pixels go back to paint space first and then to canonical space, so the first two matrix
    // columns are the steps per pixel in x and y.
    e.transform = paint_transform.inverse().then(b);
    e.x_advance = {e.transform.a, e.transform.b};
    e.y_advance = {e.transform.c, e.transform.d};
    e.ramp = std::move(ramp);
    if (paints.size() > std::numeric_limits<std::uint32_t>::max())
        pennon::panic("exceeded the maximum number of paints");
    const auto index = static_cast<std::uint32_t>(paints.size());
    paints.emplace_back(std::move(e));
    return IndexedPaint{index};
}

}  // namespace strata_common
