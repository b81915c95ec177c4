// Gradient geometry encoding, checked through the positions the fine kernels
// compute: every radial position t must put the pixel on the interpolated
// circle, every linear position must be the projection on the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "strata/common/paint.hpp"
#include "strata/cpu/fine/painters.hpp"
#include "test_util.hpp"

namespace encode_test {

using namespace strata_cpu_test;
using namespace strata_common;
namespace fine = strata_cpu::fine;

namespace {

// Both stops have alpha 1, so any undefined or transparent flag has to come from the geometry.
std::shared_ptr<const GradientRamp> opaque_ramp() {
    Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    return std::make_shared<GradientRamp>(GradientRamp::of_valid(g));
}

// Positions of a 2-column run at (sx, sy) under the paint transform.
std::vector<float> positions(const Gradient& g, const Affine& paint, double sx, double sy,
                             EncodedGradient* out = nullptr) {
    // A fresh list for every call, hence the expected index 0.
    std::vector<EncodedPaint> list;
    const Paint p = encode_geometry(g, opaque_ramp(), list, paint);
    EXPECT_EQ(std::get<IndexedPaint>(p).index, 0u);
    const auto& e = std::get<EncodedGradient>(list[0]);
    if (out) *out = e;
    // Two columns of four rows, stored column by column: the value for column c and row r is t[4 *
    // c + r].
    std::vector<float> t(8);
    fine::calculate_t_vals(Level::Fallback, e, sx, sy, t);
    return t;
}

}  // namespace

TEST(EncodeGeometry, LinearIsTheProjectionOnTheAxis) {
    Gradient g;
    g.geometry = LinearGeometry{{10, 5}, {50, 25}};
    const Affine paint{1.5, 0.2, -0.1, 0.8, 7, -3};
    const auto t = positions(g, paint, 20.5, 10.5);
    // The gradient is defined before the paint transform, so pixels are brought back through the
    // inverse before projecting.
    const Affine inv = paint.inverse();
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 4; ++r) {
            const auto p = inv.apply(20.5 + c, 10.5 + r);
            const double vx = 40, vy = 20;
            // Dot product with the axis (40, 20) over its squared length 2000: the midpoint (30,
            // 15) gives (800 + 200) / 2000 = 0.5.
            const double want = ((p[0] - 10) * vx + (p[1] - 5) * vy) / (vx * vx + vy * vy);
            EXPECT_NEAR(t[4 * c + r], want, 1e-5);
        }
}

// Checks each position by its meaning instead of a second solver: the circle at t, with centre and
// radius interpolated, must pass through the pixel. In the concentric case a pixel 22.5 from the
// centre has t = (22.5 - 5) / 35 = 0.5.
TEST(EncodeGeometry, RadialPositionsLieOnTheInterpolatedCircle) {
    struct Case {
        RadialGeometry geo;
        // False where some pixels may lie on no circle of the family; it permits NaN and is also
        // the value both undefined checks must mirror.
        bool defined_everywhere;
    };
    const Case cases[] = {
        {{{30, 30}, {30, 30}, 5, 40}, true},   // concentric
        {{{30, 30}, {36, 32}, 4, 45}, true},   // focal, well behaved
        {{{30, 30}, {60, 30}, 30, 0}, false},  // shrinks to a point on the start circle: swapped, on the circle
        {{{30, 30}, {40, 36}, 8, 8}, false},   // equal radii: strip
        {{{30, 30}, {60, 40}, 2, 10}, false},  // focal outside: cone
    };
    for (const Case& c : cases) {
        Gradient g;
        g.geometry = c.geo;
        EncodedGradient e;
        for (int round = 0; round < 6; ++round) {
            const double sx = 2.5 + 9 * round, sy = 1.5 + 7 * round;
            const auto t = positions(g, Affine{}, sx, sy, &e);
            for (int i = 0; i < 8; ++i) {
                // Integer division and remainder recover column and row: i = 6 is column 1, row 2.
                const double px = sx + i / 4, py = sy + i % 4;
                // NaN marks a pixel without a position, acceptable only for the geometries
                // declared partial.
                if (std::isnan(t[i])) {
                    EXPECT_FALSE(c.defined_everywhere);
                    continue;
                }
                const double tt = t[i];
                const double cx = c.geo.c0[0] + tt * (c.geo.c1[0] - c.geo.c0[0]);
                const double cy = c.geo.c0[1] + tt * (c.geo.c1[1] - c.geo.c0[1]);
                const double rr = c.geo.r0 + tt * (c.geo.r1 - c.geo.r0);
                // t is not clamped, so circles beyond the two given ones count as well. The
                // tolerance grows with the radius because float error does.
                EXPECT_NEAR(std::hypot(px - cx, py - cy), std::fabs(rr), 1e-3 * (1 + std::fabs(rr)))
                    << "r0 " << c.geo.r0 << " r1 " << c.geo.r1 << " at " << px << "," << py << " t " << tt;
            }
        }
        // `e` is left from the last round, which is enough: the encoding depends on geometry and
        // transform, not on the sample point.
        EXPECT_EQ(e.has_undefined, !c.defined_everywhere);
        EXPECT_EQ(fine::gradient_may_be_undefined(e), !c.defined_everywhere);
    }
}

TEST(EncodeGeometry, SweepAndFlags) {
    Gradient g;
    g.geometry = SweepGeometry{{20, 20}, 0.5f, 0.5f + std::numbers::pi_v<float>};
    const auto t = positions(g, Affine{}, 10.5, 30.5);
    for (int i = 0; i < 8; ++i) {
        // The first sample is (-9.5, 10.5) from the centre, an angle of about 2.306, so t is
        // (2.306 - 0.5) / pi, about 0.575.
        double ang = std::atan2(30.5 + i % 4 - 20, 10.5 + i / 4 - 20);
        // atan2 returns negative angles for the other half turn; adding 2 pi brings them into the
        // 0 to 2 pi range the sweep uses.
        if (ang < 0) ang += 2 * std::numbers::pi;
        EXPECT_NEAR(t[i], (ang - 0.5) / std::numbers::pi, 2e-4);
    }
    // Swapped focal: f within 2^-12 of 1.
    Gradient s;
    // The radius reaches 0 at t = 10 / (10 - 0) = 1, which puts the focal point on the second
    // centre. Swapping the circles moves it to 0, as checked below.
    s.geometry = RadialGeometry{{0, 0}, {10, 0}, 10, 0};
    EncodedGradient e;
    positions(s, Affine{}, 0.5, 0.5, &e);
    const auto& f = std::get<RadialFocal>(std::get<RadialKind>(e.kind));
    EXPECT_TRUE(f.focal_data.f_is_swapped);
    EXPECT_EQ(f.focal_data.f_focal_x, 0.0f);
    // Centres within 2^-12 are concentric even with different radii.
    Gradient near;
    // The centres are 0.0001 apart, below 2^-12 (about 0.000244).
    near.geometry = RadialGeometry{{0, 0}, {0.0001, 0}, 1, 3};
    positions(near, Affine{}, 0.5, 0.5, &e);
    EXPECT_TRUE(std::holds_alternative<RadialRadial>(std::get<RadialKind>(e.kind)));
    // The transparency flag starts from the ramp.
    Gradient tr;
    tr.geometry = LinearGeometry{{0, 0}, {1, 0}};
    tr.stops = {{0, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 1}}};
    // Starts with two entries, so the new gradient must be appended as index 2 and leave the
    // earlier indices valid.
    std::vector<EncodedPaint> list(2);
    const auto p = encode_geometry(tr, std::make_shared<GradientRamp>(GradientRamp::of_valid(tr)), list, Affine{});
    EXPECT_EQ(std::get<IndexedPaint>(p).index, 2u);
    EXPECT_TRUE(std::get<EncodedGradient>(list[2]).may_have_transparency);
}

}  // namespace encode_test
