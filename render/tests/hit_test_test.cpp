/*
 * Checks whether points are judged inside fills and strokes, both for whole shapes put together
 * with ShapeBuilder and for bare draw command lists. A test builds an outline, then probes points
 * just inside and just outside it, where the right answer is known from a formula, a winding count
 * or a brute-force distance search. Several fill cases run twice, under the even-odd and the
 * non-zero rule, to show either a shared answer or a wanted difference. Coordinates are integers,
 * so probes a unit or two apart pin an outline tightly.
 */
#include "render/hit_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/tests/shape_fixtures.hpp"

namespace pennon_render::hit_test_test {
namespace {

using test::ShapeBuilder;
using P = swf::Point<std::int32_t>;
using C = DrawCommand;

const Matrix kIdentity = Matrix::identity();

// A point on a vertical edge belongs to the area on its left, so the square covers x from just
// above 0 up to and including 100. With this rule two squares side by side do not both claim the
// edge between them.
TEST(HitTest, RightEdgeInsideLeftEdgeOutside) {
    auto s = ShapeBuilder().fills(1).style(std::nullopt, 1).rect_cw(0, 0, 100, 100).take();
    EXPECT_TRUE(shape_hit_test(s, {100, 50}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {0, 50}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {50, 50}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {101, 50}, kIdentity));
}

// The lens between the chord y = 0 and the curve y = 2x(1 - x/2000) from
// (0,0) through control (1000,2000) to (2000,0).
swf::types::Shape lens(bool non_zero) {
    // The path goes out along the curve and back along the chord, so its own last line closes it.
    // The quadratic has x = 2000t and y = 4000t(1 - t), which becomes the formula above once t is
    // replaced by x/2000.
    ShapeBuilder b;
    b.fills(1);
    if (non_zero) b.non_zero();
    return b.style(std::nullopt, 1).move(0, 0).curve_to(1000, 2000, 2000, 0).line_to(0, 0).take();
}

TEST(HitTest, CurvesAreExactNotFlattened) {
    for (bool nz : {false, true}) {
        auto s = lens(nz);
        // Probes sit just below and just above the curve: at x = 100 its height is 200 * 0.95 =
        // 190, so 189 is in and 191 is out. At x = 1999 the height is about 2, hence 1 and 3.
        // Straight pieces standing in for the curve would run beneath it and could lose the points
        // just inside.
        struct Case {
            P p;
            bool in;
        } cases[] = {
            {{1000, 999}, true}, {{1000, 1001}, false}, {{100, 189}, true},  {{100, 191}, false},
            {{1999, 1}, true},   {{1999, 3}, false},    {{500, 749}, true},  {{500, 751}, false},
            {{1000, -1}, false}, {{-1, 0}, false},      {{1500, 749}, true}, {{1500, 751}, false},
        };
        for (const auto& c : cases) EXPECT_EQ(shape_hit_test(s, c.p, kIdentity), c.in) << c.p.x << "," << c.p.y;
    }
}

// The fill test on commands agrees with the analytic region everywhere off the boundary.
TEST(HitTest, LensCommandsMatchAnalyticRegionOnAGrid) {
    auto s = lens(false);
    auto d = DistilledShape::from(s);
    // This check must stop the test when it fails, because paths[0] is read in the loop below.
    ASSERT_EQ(d.paths.size(), 1u);
    for (int x = -50; x <= 2050; x += 37) {
        for (int y = -50; y <= 1050; y += 23) {
            double f = 2.0 * x * (1.0 - x / 2000.0);
            // Within half a unit of the curve, or on the chord, the answer hangs on the edge rule
            // and on rounding rather than on the region, so such points are left out.
            if (std::fabs(y - f) < 0.5 || y == 0) continue;
            bool want = x > 0 && x < 2000 && y > 0 && y < f;
            EXPECT_EQ(draw_command_fill_hit_test(d.paths[0].commands, {x, y}, FillRule::EvenOdd), want)
                << x << "," << y;
            EXPECT_EQ(shape_hit_test(s, {x, y}, kIdentity), want) << x << "," << y;
        }
    }
}

TEST(HitTest, HolesAndSelfIntersectionsUnderBothRules) {
    // Outer clockwise, inner counter-clockwise: a hole under either rule.
    for (bool nz : {false, true}) {
        ShapeBuilder b;
        b.fills(1);
        if (nz) b.non_zero();
        auto s = b.style(std::nullopt, 1).rect_cw(0, 0, 1000, 1000).rect_ccw(300, 300, 700, 700).take();
        // The outer square winds 1 and the inner one takes it back to 0, and two crossings are an
        // even count, so the centre is outside by both rules.
        EXPECT_FALSE(shape_hit_test(s, {500, 500}, kIdentity));
        EXPECT_TRUE(shape_hit_test(s, {100, 500}, kIdentity));
    }
    // Inner clockwise too: winding 2 at the centre.
    for (bool nz : {false, true}) {
        ShapeBuilder b;
        b.fills(1);
        if (nz) b.non_zero();
        auto s = b.style(std::nullopt, 1).rect_cw(0, 0, 1000, 1000).rect_cw(300, 300, 700, 700).take();
        // Two crossings put the centre outside under even-odd, while a winding of 1 + 1 = 2 is not
        // zero, so the expected answer equals nz itself.
        EXPECT_EQ(shape_hit_test(s, {500, 500}, kIdentity), nz);
    }
    // A pentagram: the centre pentagon has winding 2 (inside only under NonZero),
    // the points winding 1.
    std::vector<C> star;
    const double pi = 3.14159265358979;
    // Stepping by two through five corners gives the order 0, 2, 4, 1, 3, 0, which makes the sides
    // cross; the sixth point returns to the first and closes the outline. The y value is negated
    // so that corner 0 is at (0, -1000), the top when y grows downwards.
    for (int i = 0; i <= 5; ++i) {
        int k = (i * 2) % 5;
        int x = int(std::lround(1000 * std::sin(2 * pi * k / 5)));
        int y = int(std::lround(-1000 * std::cos(2 * pi * k / 5)));
        star.push_back(i == 0 ? C::move_to(x, y) : C::line_to(x, y));
    }
    EXPECT_FALSE(draw_command_fill_hit_test(star, {0, 0}, FillRule::EvenOdd));
    EXPECT_TRUE(draw_command_fill_hit_test(star, {0, 0}, FillRule::NonZero));
    // At y = -800 the top point of the star is about 130 units wide, so this probe is well within
    // it. The lowest corners are at y = 809, so the next probe, at 1000, is below the whole star.
    EXPECT_TRUE(draw_command_fill_hit_test(star, {0, -800}, FillRule::EvenOdd));
    EXPECT_FALSE(draw_command_fill_hit_test(star, {0, 1000}, FillRule::NonZero));
}

TEST(HitTest, CurvedHoleInNonZeroOutline) {
    // An outline of curves with a hole of straight edges drawn the other way.
    auto s = ShapeBuilder()
                 .fills(1)
                 .non_zero()
                 .style(std::nullopt, 1)
                 .move(0, -1000)
                 .curve_to(1000, -1000, 1000, 0)
                 .curve_to(1000, 1000, 0, 1000)
                 .curve_to(-1000, 1000, -1000, 0)
                 .curve_to(-1000, -1000, 0, -1000)
                 .rect_ccw(-200, -200, 200, 200)
                 .take();
    // The outline runs clockwise and the square the other way, so the windings cancel to 0 in the
    // hole.
    EXPECT_FALSE(shape_hit_test(s, {0, 0}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {500, 0}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {0, -740}, kIdentity));
    // The chord from (1000, 0) to (0, 1000) passes (500, 500), so a hit here needs the bulge of
    // the curve to count.
    EXPECT_TRUE(shape_hit_test(s, {740, 740}, kIdentity));  // the curve passes (750, 750)
    EXPECT_FALSE(shape_hit_test(s, {760, 760}, kIdentity));
}

TEST(HitTest, EdgesBetweenTwoFillsDoNotCount) {
    // Two squares sharing an edge drawn with fill on both sides.
    auto s = ShapeBuilder()
                 .fills(2)
                 .style(1, std::nullopt)
                 .move(100, 0)
                 .line_to(0, 0)
                 .line_to(0, 100)
                 .line_to(100, 100)
                 .style(1, 2)
                 .line_to(100, 0)
                 .style(0, 2)
                 .line_to(200, 0)
                 .line_to(200, 100)
                 .line_to(100, 100)
                 .take();
    // The edge at x = 100 has a fill on both sides, so it bounds no empty area. Were it counted, a
    // ray from (50, 50) to the right would cross x = 100 and x = 200, an even number, and the left
    // square would be lost.
    EXPECT_TRUE(shape_hit_test(s, {150, 50}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {50, 50}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {100, 50}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {250, 50}, kIdentity));
}

TEST(HitTest, HairlineIsOneStagePixel) {
    auto s = ShapeBuilder().line(0).style(std::nullopt, std::nullopt, 1).move(0, 0).line_to(1000, 0).take();
    Matrix half{2, 0, 0, 2, swf::Twips{0}, swf::Twips{0}};  // shape drawn at half size
    // A factor of 2 widens the reach from 10 to 20 units either side of the line: at half size one
    // stage pixel covers 40 units of the shape instead of 20.
    EXPECT_TRUE(shape_hit_test(s, {500, 20}, half));
    EXPECT_FALSE(shape_hit_test(s, {500, 21}, half));
    EXPECT_TRUE(shape_hit_test(s, {500, 10}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {500, 11}, kIdentity));
    // Round ends: a point diagonal from the end.
    EXPECT_TRUE(shape_hit_test(s, {1007, 7}, kIdentity));
    // An offset of (7, 7) is 9.9 units from the end and within the reach of 10; (8, 8) is 11.3
    // away and outside.
    EXPECT_FALSE(shape_hit_test(s, {1008, 8}, kIdentity));
}

TEST(HitTest, CurveStrokeDistance) {
    // Stroke of width 100 along y = 2x(1 - x/2000); the top at (1000, 1000).
    auto s =
        ShapeBuilder().line(100).style(std::nullopt, std::nullopt, 1).move(0, 0).curve_to(1000, 2000, 2000, 0).take();
    // Half the width, 50, is measured from the curve, so at the top the stroke spans y from 950 to
    // 1050, both included. The last probe, at 930, lies 70 below the curve, in the open space
    // under the arch.
    EXPECT_TRUE(shape_hit_test(s, {1000, 1050}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {1000, 1051}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {1000, 950}, kIdentity));
    EXPECT_FALSE(shape_hit_test(s, {1000, 940 - 10}, kIdentity));
    // Off to the side of the flank: compare with a brute-force nearest distance.
    for (P p : {P{300, 600}, P{300, 480}, P{1700, 400}, P{1800, 300}, P{-40, -40}}) {
        // Neighbouring samples are less than 0.03 units apart, far finer than the margin of 0.5
        // used below, so the smallest sampled distance can stand for the true one.
        double best = 1e300;
        for (int i = 0; i <= 200000; ++i) {
            double t = i / 200000.0, x = 2000 * t, y = 4000 * t * (1 - t);
            best = std::min(best, std::hypot(x - p.x, y - p.y));
        }
        if (std::fabs(best - 50) < 0.5) continue;
        EXPECT_EQ(shape_hit_test(s, p, kIdentity), best <= 50) << p.x << "," << p.y << " d=" << best;
    }
}

TEST(HitTest, LineStyleBeyondListTurnsStrokeOffAndLayersAnswerEarly) {
    auto s = ShapeBuilder().line(100).style(std::nullopt, std::nullopt, 3).move(0, 0).line_to(1000, 0).take();
    // Style 3 is chosen while the list holds one line style, so there is no stroke to hit even
    // though the point is on the path.
    EXPECT_FALSE(shape_hit_test(s, {500, 0}, kIdentity));
    // A point in a first-layer fill stays inside although the second layer's
    // edges would even the count out.
    auto t = ShapeBuilder()
                 .fills(1)
                 .style(std::nullopt, 1)
                 .rect_cw(0, 0, 100, 100)
                 .new_layer(1, 0)
                 .style(std::nullopt, 1)
                 .rect_cw(0, 0, 100, 100)
                 .take();
    EXPECT_TRUE(shape_hit_test(t, {50, 50}, kIdentity));
}

TEST(HitTest, CommandListsCloseAndCubics) {
    EXPECT_FALSE(draw_command_fill_hit_test({}, {0, 0}, FillRule::NonZero));
    std::vector<C> open = {C::move_to(0, 0), C::line_to(100, 0), C::line_to(100, 100)};
    // The list has no line back to (0, 0); the fill closes it along the diagonal x = y. At y = 50
    // the limit is therefore x = 50, with 90 inside and 10 outside.
    EXPECT_TRUE(draw_command_fill_hit_test(open, {90, 50}, FillRule::EvenOdd));
    EXPECT_FALSE(draw_command_fill_hit_test(open, {10, 50}, FillRule::EvenOdd));
    // A cubic arch: y = 3*1000*t(1-t) peaks at 750 at t = 0.5.
    std::vector<C> arch = {C::move_to(0, 0), C::cubic_to(0, 1000, 2000, 1000, 2000, 0), C::line_to(0, 0)};
    EXPECT_TRUE(draw_command_fill_hit_test(arch, {1000, 740}, FillRule::NonZero));
    EXPECT_FALSE(draw_command_fill_hit_test(arch, {1000, 760}, FillRule::NonZero));
    // Half of 40 is 20, so the stroke over the peak reaches from 750 up to 770, between the two
    // probes.
    EXPECT_TRUE(draw_command_stroke_hit_test(arch, 40, {1000, 765}, kIdentity));
    EXPECT_FALSE(draw_command_stroke_hit_test(arch, 40, {1000, 775}, kIdentity));
}

TEST(HitTest, ExtremeCoordinatesDoNotOverflow) {
    auto s = ShapeBuilder()
                 .fills(1)
                 .style(std::nullopt, 1)
                 .rect_cw(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2)
                 .take();
    EXPECT_TRUE(shape_hit_test(s, {0, 0}, kIdentity));
    EXPECT_TRUE(shape_hit_test(s, {INT32_MAX / 2 - 1, INT32_MAX / 2 - 1}, kIdentity));
    // From the left edge to this point is about 3.2e9 units, more than a signed 32-bit difference
    // holds; a wrapped difference would change sign and could turn the miss into a hit.
    EXPECT_FALSE(shape_hit_test(s, {INT32_MAX, 0}, kIdentity));
}

}  // namespace
}  // namespace pennon_render::hit_test_test
