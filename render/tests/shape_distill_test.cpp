/*
 * Checks how edge records become drawable fill and stroke paths, and how the bounds of curves are
 * worked out. Shapes come from the fixture builder, go through DistilledShape::from, and are
 * compared command by command. The resulting paths point into the source shape's style lists, so
 * each test keeps that shape alive while it reads them. Curve bounds are also compared with a
 * second, floating-point calculation over many generated curves.
 */
#include "render/shape_distill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "render/tests/shape_fixtures.hpp"

namespace pennon_render::shape_distill_test {
namespace {

using test::ShapeBuilder;
using C = DrawCommand;

TEST(Distill, SquareWithFill1RunsForwardsFill0Backwards) {
    auto fwd = ShapeBuilder().fills(1).style(std::nullopt, 1).rect_cw(0, 0, 100, 100).take();
    auto d = DistilledShape::from(fwd);
    ASSERT_EQ(d.paths.size(), 1u);
    EXPECT_EQ(d.paths[0].kind, DistilledPath::Kind::Fill);
    // Style indices in the records count from 1, so index 1 is element 0. The path holds a pointer
    // to that element, not a copy, which is why the shape is a named local.
    EXPECT_EQ(d.paths[0].fill_style, &fwd.styles.fill_styles[0]);
    EXPECT_EQ(d.paths[0].commands, (std::vector<C>{C::move_to(0, 0), C::line_to(100, 0), C::line_to(100, 100),
                                                   C::line_to(0, 100), C::line_to(0, 0)}));
    // The points are the same but the fill is on the other side of the edges, so the outline is
    // walked in reverse to keep the fill on one side of the direction of travel.
    auto back = ShapeBuilder().fills(1).style(1, std::nullopt).rect_cw(0, 0, 100, 100).take();
    auto e = DistilledShape::from(back);
    ASSERT_EQ(e.paths.size(), 1u);
    EXPECT_EQ(e.paths[0].commands, (std::vector<C>{C::move_to(0, 0), C::line_to(0, 100), C::line_to(100, 100),
                                                   C::line_to(100, 0), C::line_to(0, 0)}));
}

TEST(Distill, EdgesBetweenTwoFillsGoToBoth) {
    auto s = ShapeBuilder().fills(2).style(2, 1).move(0, 0).line_to(100, 0).take();
    auto d = DistilledShape::from(s);
    ASSERT_EQ(d.paths.size(), 2u);
    // Fill 1 sits in the second slot and gets the edge as drawn; fill 2 sits in the first slot and
    // gets it from end to start. An outline that does not close is still emitted.
    EXPECT_EQ(d.paths[0].commands, (std::vector<C>{C::move_to(0, 0), C::line_to(100, 0)}));
    EXPECT_EQ(d.paths[1].commands, (std::vector<C>{C::move_to(100, 0), C::line_to(0, 0)}));
    EXPECT_EQ(d.paths[1].fill_style, &s.styles.fill_styles[1]);
}

TEST(Distill, OutOfOrderPiecesJoinAndDisjointOutlinesShareOnePath) {
    // Second half of the outline first.
    auto s = ShapeBuilder()
                 .fills(1)
                 .style(std::nullopt, 1)
                 .move(100, 100)
                 .line_to(0, 100)
                 .line_to(0, 0)
                 .move(0, 0)
                 .line_to(100, 0)
                 .line_to(100, 100)
                 .rect_cw(300, 300, 400, 400)
                 .take();
    auto d = DistilledShape::from(s);
    ASSERT_EQ(d.paths.size(), 1u);
    const auto& c = d.paths[0].commands;
    int moves = 0;
    for (const auto& cmd : c) moves += cmd.tag == C::Tag::MoveTo;
    // The two pieces meet at (0, 0) and are joined without a second move; the other move belongs
    // to the separate rectangle.
    EXPECT_EQ(moves, 2);
    // Two outlines of one move and four lines each: 2 * 5 = 10.
    EXPECT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0], C::move_to(100, 100));
    // The joined outline starts with the piece recorded first, so index 4 is its closing line back
    // to (100, 100).
    EXPECT_EQ(c[4], C::line_to(100, 100));
}

TEST(Distill, StrokesSplitAtMoveAndKnowWhenClosed) {
    auto s = ShapeBuilder()
                 .line(20)
                 .style(std::nullopt, std::nullopt, 1)
                 .move(0, 0)
                 .line_to(100, 0)
                 .move(0, 50)
                 .line_to(100, 50)
                 .line_to(100, 150)
                 .line_to(0, 50)
                 .take();
    auto d = DistilledShape::from(s);
    ASSERT_EQ(d.paths.size(), 2u);
    EXPECT_EQ(d.paths[0].kind, DistilledPath::Kind::Stroke);
    // The move to (0, 50) ends the first stroke at (100, 0), away from its start. The second
    // returns to (0, 50), where it began, and so counts as closed.
    EXPECT_FALSE(d.paths[0].is_closed);
    EXPECT_TRUE(d.paths[1].is_closed);
    EXPECT_EQ(d.paths[1].line_style, &s.styles.line_styles[0]);
}

TEST(Distill, CurvesBecomeQuadraticCommands) {
    auto s = ShapeBuilder().fills(1).style(std::nullopt, 1).move(0, 0).curve_to(50, -50, 100, 0).line_to(0, 0).take();
    auto d = DistilledShape::from(s);
    ASSERT_EQ(d.paths.size(), 1u);
    EXPECT_EQ(d.paths[0].commands, (std::vector<C>{C::move_to(0, 0), C::quad_to(50, -50, 100, 0), C::line_to(0, 0)}));
    EXPECT_EQ(d.paths[0].commands.capacity(), 3u);  // allocated at its exact length
}

TEST(Distill, NewLayerEmitsFirstLayerFirstAndBadIndexDrawsNothing) {
    auto s = ShapeBuilder()
                 .fills(1)
                 .line(20)
                 .style(std::nullopt, 1, 1)
                 .rect_cw(0, 0, 10, 10)
                 .new_layer(1, 0)
                 .style(std::nullopt, 1, 0)
                 .rect_cw(20, 20, 30, 30)
                 .style(std::nullopt, 5)  // beyond the list
                 .rect_cw(40, 40, 50, 50)
                 .take();
    auto d = DistilledShape::from(s);
    // The first layer gives a fill and a stroke. The second gives one fill: its line index 0 means
    // no stroke, and fill index 5 has no entry in a list of one.
    ASSERT_EQ(d.paths.size(), 3u);
    // Within a layer the fill comes before the stroke, so the line is painted over the fill's
    // edge.
    EXPECT_EQ(d.paths[0].kind, DistilledPath::Kind::Fill);
    EXPECT_EQ(d.paths[1].kind, DistilledPath::Kind::Stroke);
    EXPECT_EQ(d.paths[2].kind, DistilledPath::Kind::Fill);
    EXPECT_EQ(d.paths[2].commands[0], C::move_to(20, 20));
    // One move and four lines: the rectangle at (40, 40) added nothing to this path.
    EXPECT_EQ(d.paths[2].commands.size(), 5u);
}

TEST(Distill, WindingRuleFromFlagsAndReuseAcrossShapes) {
    auto s = ShapeBuilder().fills(1).non_zero().style(std::nullopt, 1).rect_cw(0, 0, 10, 10).take();
    for (int i = 0; i < 3; ++i) {  // the thread's scratch is reused
        auto d = DistilledShape::from(s);
        ASSERT_EQ(d.paths.size(), 1u);
        EXPECT_EQ(d.paths[0].winding_rule, FillRule::NonZero);
        // The id is the one the builder's constructor sets.
        EXPECT_EQ(d.id, 1);
    }
    // The temporary shape lives until the end of the full expression, so it still exists while
    // paths is read.
    EXPECT_TRUE(DistilledShape::from(swf::types::Shape{}).paths.empty());
}

TEST(ShapeBounds, CurveExtremaAndStrokeGrowth) {
    // Curve from (0,0) with control (10,10) px to (20,0) px covers y 0..5 px.
    auto s = ShapeBuilder().move(0, 0).curve_to(200, 200, 400, 0).take();
    auto b = calculate_shape_bounds(s.shape);
    EXPECT_EQ(b.y_min.get(), 0);
    // At the middle of the curve y is 2 * 0.5 * 0.5 * 200 = 100 twips, half the control's height.
    EXPECT_EQ(b.y_max.get(), 100);
    EXPECT_EQ(b.x_max.get(), 400);
    // The control sits on the start, so the ends decide the extent. Half of width 41 is 20 in
    // integer division, which gives 0 - 20 = -20 and 100 + 20 = 120.
    auto q = quadratic_curve_bounds({0, 0}, 41, {0, 0}, {100, 100});
    EXPECT_EQ(q.x_min.get(), -20);
    EXPECT_EQ(q.y_max.get(), 120);
    // Without records the minimum stays at this large value instead of 0, so an empty shape is not
    // taken for a point at the origin.
    EXPECT_EQ(calculate_shape_bounds({}).x_min.get(), 0x7FFFFFF);
}

// The bounds of one axis through pixels, as every curve's were worked out.
std::pair<std::int32_t, std::int32_t> axis_through_pixels(std::int32_t s, std::int32_t c, std::int32_t a,
                                                          std::int32_t half) {
    const double sp = s / 20.0, cp = c / 20.0, ap = a / 20.0;
    double lo = std::min(sp, ap), hi = std::max(sp, ap);
    // A quadratic leaves the range of its ends only if the control does. This test also keeps the
    // divisor below from being zero: it equals (sp - cp) + (ap - cp), and outside the range both
    // terms have the same sign.
    if (cp < lo || cp > hi) {
        // The t where the derivative is zero. For 0, 10, 0 it is -10 / -20 = 0.5, and the value
        // there is 5.
        const double t = std::clamp((sp - cp) / (sp - 2 * cp + ap), 0.0, 1.0);
        const double v = (1 - t) * (1 - t) * sp + 2 * (1 - t) * t * cp + t * t * ap;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Grown as the bounds grow, wrapping.
    auto grown = [](double px, std::int32_t by) {
        // The addition is done unsigned because signed overflow is undefined, while unsigned
        // arithmetic wraps.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(round_twips_saturating(px * 20)) +
                                         static_cast<std::uint32_t>(by));
    };
    return {grown(lo, -half), grown(hi, half)};
}

// Curves with the control between the ends, outside them, on them, and near
// the ends of the twips range, with strokes: each axis as through pixels.
TEST(ShapeBounds, CurveBoundsAgreeWithTheirPixelsEveryWay) {
    // A fixed seed makes every run test the same curves, so the index printed on failure
    // identifies the case.
    std::uint64_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 31 bits, so the result is never negative and the remainders taken from it
        // stay in range.
        return static_cast<std::int32_t>(seed >> 33);
    };
    const std::int32_t edges[] = {INT32_MIN, INT32_MIN + 7, -1, 0, 1, INT32_MAX - 3, INT32_MAX};
    for (int i = 0; i < 20000; ++i) {
        auto value = [&](int kind) -> std::int32_t {
            switch (kind) {
                case 0: return next() % 4000;
                case 1: return static_cast<std::int32_t>(static_cast<std::uint32_t>(next()) * 2u);  // wraps
                default: return edges[static_cast<std::uint32_t>(next()) % std::size(edges)];
            }
        };
        const int kind = i % 3;
        // Braced initialisers are evaluated left to right, so the generated numbers reach the
        // coordinates in a fixed order.
        const swf::Point<std::int32_t> s{value(kind), value(kind)}, c{value(kind), value(kind)},
            a{value(kind), value(kind)};
        // The period of 4 shares no factor with the period of 3 used for kind, so each kind is
        // tried with and without a stroke.
        const std::int32_t width = i % 4 == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(next()) % 400);
        const auto b = quadratic_curve_bounds(s, width, c, a);
        const auto [x0, x1] = axis_through_pixels(s.x, c.x, a.x, width / 2);
        const auto [y0, y1] = axis_through_pixels(s.y, c.y, a.y, width / 2);
        ASSERT_EQ(b.x_min.get(), x0) << i;
        ASSERT_EQ(b.x_max.get(), x1) << i;
        ASSERT_EQ(b.y_min.get(), y0) << i;
        ASSERT_EQ(b.y_max.get(), y1) << i;
    }
}

TEST(FillRuleParse, ExactWordsOnly) {
    EXPECT_EQ(fill_rule_from_units(std::string_view("evenOdd")).value(), FillRule::EvenOdd);
    EXPECT_EQ(fill_rule_from_units(std::u16string_view(u"nonZero")).value(), FillRule::NonZero);
    for (std::string_view bad : {"evenodd", "nonzero", "", "nonZero "}) EXPECT_FALSE(fill_rule_from_units(bad));
}

}  // namespace
}  // namespace pennon_render::shape_distill_test
