#include "render/shape_distill.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(d.paths[0].fill_style, &fwd.styles.fill_styles[0]);
    EXPECT_EQ(d.paths[0].commands, (std::vector<C>{C::move_to(0, 0), C::line_to(100, 0), C::line_to(100, 100),
                                                   C::line_to(0, 100), C::line_to(0, 0)}));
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
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0], C::move_to(100, 100));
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
    ASSERT_EQ(d.paths.size(), 3u);
    EXPECT_EQ(d.paths[0].kind, DistilledPath::Kind::Fill);
    EXPECT_EQ(d.paths[1].kind, DistilledPath::Kind::Stroke);
    EXPECT_EQ(d.paths[2].kind, DistilledPath::Kind::Fill);
    EXPECT_EQ(d.paths[2].commands[0], C::move_to(20, 20));
    EXPECT_EQ(d.paths[2].commands.size(), 5u);
}

TEST(Distill, WindingRuleFromFlagsAndReuseAcrossShapes) {
    auto s = ShapeBuilder().fills(1).non_zero().style(std::nullopt, 1).rect_cw(0, 0, 10, 10).take();
    for (int i = 0; i < 3; ++i) {  // the thread's scratch is reused
        auto d = DistilledShape::from(s);
        ASSERT_EQ(d.paths.size(), 1u);
        EXPECT_EQ(d.paths[0].winding_rule, FillRule::NonZero);
        EXPECT_EQ(d.id, 1);
    }
    EXPECT_TRUE(DistilledShape::from(swf::types::Shape{}).paths.empty());
}

TEST(ShapeBounds, CurveExtremaAndStrokeGrowth) {
    // Curve from (0,0) with control (10,10) px to (20,0) px covers y 0..5 px.
    auto s = ShapeBuilder().move(0, 0).curve_to(200, 200, 400, 0).take();
    auto b = calculate_shape_bounds(s.shape);
    EXPECT_EQ(b.y_min.get(), 0);
    EXPECT_EQ(b.y_max.get(), 100);
    EXPECT_EQ(b.x_max.get(), 400);
    auto q = quadratic_curve_bounds({0, 0}, 41, {0, 0}, {100, 100});
    EXPECT_EQ(q.x_min.get(), -20);
    EXPECT_EQ(q.y_max.get(), 120);
    EXPECT_EQ(calculate_shape_bounds({}).x_min.get(), 0x7FFFFFF);
}

TEST(FillRuleParse, ExactWordsOnly) {
    EXPECT_EQ(fill_rule_from_units(std::string_view("evenOdd")).value(), FillRule::EvenOdd);
    EXPECT_EQ(fill_rule_from_units(std::u16string_view(u"nonZero")).value(), FillRule::NonZero);
    for (std::string_view bad : {"evenodd", "nonzero", "", "nonZero "}) EXPECT_FALSE(fill_rule_from_units(bad));
}

}  // namespace
}  // namespace pennon_render::shape_distill_test
