/*
 * Checks scaling by a nine-slice grid, where the outer bands of an axis keep their size and the
 * middle band takes up the stretch. The same mapping serves single points, lines and curves that
 * are cut where they meet a grid line, and whole shapes. A shape's commands go through the given
 * matrix first and through the grid after that. The sliced result holds its own styles and refers
 * to them by index, and distilled() turns the indexes back into pointers.
 */
#include "render/nine_slice.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pennon_render::nine_slice_test {
namespace {

using Tag = DrawCommand::Tag;

// The bounds run from 0 to 100 with grid lines at 20 and 80. At scale 2 the result is 200 wide:
// the left band stays 0..20, the right one becomes 180..200, and the middle 60 units stretch to
// 160.
NineSliceAxis axis(double scale) { return NineSliceAxis{0, 100, 20, 80, scale}; }

NineSlice grid(double sx, double sy) { return NineSlice{axis(sx), axis(sy)}; }

struct MapCase {
    double scale;
    double v;
    std::int32_t want;
};

TEST(NineSlice, MapsEachBandAndRoundsHalfAwayFromZero) {
    // At scale 2, v = 50 maps to 20 + 30 * 160/60 = 100. At scale 0.3 just 30 units are left for
    // two margins of 20, so both shrink to 15 and the middle vanishes: 10 becomes 7.5 and rounds
    // to 8, while 20.5, 50 and 79.5 meet at 15.
    const std::vector<MapCase> cases = {
        {2.0, 10, 10}, {2.0, 90, 190}, {2.0, 50, 100},  {2.0, 20, 20},   {2.0, 80, 180}, {0.3, 10, 8},
        {0.3, 90, 23}, {0.3, 50, 15},  {0.3, 20.5, 15}, {0.3, 79.5, 15}, {0.3, -10, -8},  // left of the bounds: -7.5
                                                                                          // rounds away from zero
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << k.scale << " v " << k.v);
        EXPECT_EQ(grid(k.scale, 1.0).map(k.v, 0).x, k.want);
        EXPECT_EQ(grid(1.0, k.scale).map(0, k.v).y, k.want);
    }
}

TEST(NineSlice, MapSaturatesAndZeroesNaN) {
    const auto g = grid(2.0, 2.0);
    // Values too large are held at the limit on their own side, and NaN becomes 0, so no
    // out-of-range double is cast to an integer.
    EXPECT_EQ(g.map(1e300, -1e300), (swf::Point<std::int32_t>{INT32_MAX, INT32_MIN}));
    EXPECT_EQ(g.map(std::nan(""), std::nan("")), (swf::Point<std::int32_t>{0, 0}));
}

// The wanted points are the mapped ends of the pieces in drawing order; the start is left out
// because slice_line emits no move.
struct LineCase {
    const char* name;
    double x0, y0, x1, y1;
    std::vector<swf::Point<std::int32_t>> want;
};

TEST(NineSlice, LinesAreCutOnlyWhereTheyCrossAGridLine) {
    const auto g = grid(2.0, 2.0);
    // Starting, ending or running on a grid line makes no cut, so no piece of zero length appears.
    // In the diagonal case the line meets x = 20 at y = 10, y = 20 at x = 40 and x = 80 at y = 40.
    // The mapping takes 40 to 20 + 20 * 160/60 = 73.3, hence the two 73s.
    const std::vector<LineCase> cases = {
        {"across both vertical lines", 0, 0, 100, 0, {{20, 0}, {180, 0}, {200, 0}}},
        {"backwards across both", 100, 0, 0, 0, {{180, 0}, {20, 0}, {0, 0}}},
        {"along a grid line", 20, 0, 20, 10, {{20, 10}}},
        {"from one grid line to the other", 20, 10, 80, 10, {{180, 10}}},
        {"starting on a grid line", 20, 10, 100, 10, {{180, 10}, {200, 10}}},
        {"diagonal, crossings of both axes in order", 0, 0, 100, 50, {{20, 10}, {73, 20}, {180, 73}, {200, 100}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<DrawCommand> out;
        g.slice_line(k.x0, k.y0, k.x1, k.y1, out);
        ASSERT_EQ(out.size(), k.want.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].tag, Tag::LineTo);
            EXPECT_EQ(out[i].p[0], k.want[i]) << "piece " << i;
        }
    }
}

TEST(NineSlice, QuadraticCrossingOneGridLineSharesAPointOnTheMappedLine) {
    const auto g = grid(2.0, 1.0);
    const std::vector<DrawCommand> in = {DrawCommand::move_to(0, 10), DrawCommand::quad_to(40, 0, 60, 10)};
    const auto out = g.slice_commands(in, Matrix::identity());
    // The curve has x = 80t - 20t^2, which reaches 20 once, near t = 0.27, so it is split into two
    // quadratics after the move. In both, p[0] is the control point and p[1] the end.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], DrawCommand::move_to(0, 10));
    ASSERT_EQ(out[1].tag, Tag::QuadraticCurveTo);
    ASSERT_EQ(out[2].tag, Tag::QuadraticCurveTo);
    EXPECT_EQ(out[1].p[1].x, 20);  // the grid line at 20 stays at 20 in the left band
    EXPECT_EQ(out[2].p[1], g.map(60, 10));
    // The first control is in the left band (unscaled); the second in the stretched middle.
    EXPECT_LT(out[1].p[0].x, 20);
    EXPECT_GT(out[2].p[0].x, 20);
}

TEST(NineSlice, QuadraticInsideOneBandStaysWhole) {
    const auto g = grid(2.0, 2.0);
    // The control point touches the grid line y = 20, but the curve itself climbs no further than
    // y = 25, so there is nothing to cut.
    const std::vector<DrawCommand> in = {DrawCommand::move_to(30, 30), DrawCommand::quad_to(50, 20, 70, 30)};
    const auto out = g.slice_commands(in, Matrix::identity());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], DrawCommand::quad_to(g.map(50, 20).x, g.map(50, 20).y, g.map(70, 30).x, g.map(70, 30).y));
}

TEST(NineSlice, CubicBecomesSixteenLinesPlusOnePerCrossing) {
    const auto g = grid(2.0, 2.0);
    struct Case {
        const char* name;
        DrawCommand cubic;
        std::size_t crossings;
    };
    const std::vector<Case> cases = {
        {"inside one band", DrawCommand::cubic_to(5, 10, 10, 10, 15, 10), 0},
        {"across both vertical lines", DrawCommand::cubic_to(30, 10, 60, 10, 90, 10), 2},
        {"across a vertical and a horizontal line", DrawCommand::cubic_to(30, 10, 60, 10, 60, 60), 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto out = g.slice_commands({DrawCommand::move_to(0, 10), k.cubic}, Matrix::identity());
        // Sixteen lines replace the cubic and a crossing splits one of them in two, so the count
        // grows by one per crossing; the leading 1 is the move.
        ASSERT_EQ(out.size(), 1 + 16 + k.crossings);
        EXPECT_EQ(out.back().p[0], g.map(k.cubic.p[2].x, k.cubic.p[2].y));
    }
}

TEST(NineSlice, CommandsAreTransformedBeforeSlicing) {
    const auto g = grid(2.0, 2.0);
    Matrix m;
    m.tx = Twips{50};
    // Cut before the translation, the run 0..40 would be split at 20 instead.
    const auto out = g.slice_commands({DrawCommand::move_to(0, 0), DrawCommand::line_to(40, 0)}, m);
    // Under the translation the line runs 50..90 and crosses the grid line at 80.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].p[0], g.map(50, 0));
    EXPECT_EQ(out[1].p[0], g.map(80, 0));
    EXPECT_EQ(out[2].p[0], g.map(90, 0));
}

Matrix scaling(float sx, float sy) {
    Matrix m;
    m.a = sx;
    m.d = sy;
    return m;
}

// The path keeps a pointer to the style, so the caller's style must outlive the shape. The edge
// bounds hold the same large value in their four fields, which marks them as invalid, and
// is_closed is set on an open line so that a test can see the flag carried over.
DistilledShape one_stroke(const swf::types::LineStyle& style) {
    DistilledShape s;
    DistilledPath p;
    p.kind = DistilledPath::Kind::Stroke;
    p.line_style = &style;
    p.is_closed = true;
    p.commands = {DrawCommand::move_to(0, 0), DrawCommand::line_to(100, 0)};
    s.paths.push_back(p);
    s.shape_bounds = {Twips{0}, Twips{100}, Twips{0}, Twips{100}};
    s.edge_bounds = {Twips{0x7FFFFFF}, Twips{0x7FFFFFF}, Twips{0x7FFFFFF}, Twips{0x7FFFFFF}};
    s.id = 7;
    return s;
}

TEST(NineSlice, StrokeWidthFollowsTheMatrixArea) {
    struct Case {
        float sx, sy;
        std::int32_t width;
    };
    // The width is scaled by the square root of the absolute area factor: 2 by 1 gives 20 * 1.414
    // = 28, a mirrored -2 by 2 still gives 40, and a flattened axis gives 0. The grid scale is 1
    // here, so it has no part in this.
    const std::vector<Case> cases = {{2, 2, 40}, {2, 1, 28}, {1, 1, 20}, {-2, 2, 40}, {0, 2, 0}};
    swf::types::LineStyle style;
    style.width = Twips{20};
    style.flags.bits = swf::types::LineStyleFlag::NO_CLOSE;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sx << "x" << k.sy);
        const auto sliced = grid(1.0, 1.0).slice(one_stroke(style), scaling(k.sx, k.sy));
        ASSERT_EQ(sliced.line_styles.size(), 1u);
        EXPECT_EQ(sliced.line_styles[0].width.get(), k.width);
        EXPECT_EQ(sliced.line_styles[0].flags, style.flags);
    }
}

TEST(NineSlice, BoundsAreMappedAndInvalidBoundsStayInvalid) {
    swf::types::LineStyle style;
    style.width = Twips{20};
    const auto src = one_stroke(style);
    const auto g = grid(2.0, 2.0);
    const auto sliced = g.slice(src, Matrix::identity());
    EXPECT_EQ(sliced.edge_bounds, src.edge_bounds);
    // The far bounds lie at the outer end of the right band, so 100 maps to 200.
    EXPECT_EQ(sliced.shape_bounds, (swf::Rectangle<Twips>{Twips{0}, Twips{200}, Twips{0}, Twips{200}}));
    EXPECT_EQ(sliced.id, 7);
    const auto d = sliced.distilled();
    ASSERT_EQ(d.paths.size(), 1u);
    // The pointer leads into the sliced shape's own list, so the distilled view must not outlive
    // it.
    EXPECT_EQ(d.paths[0].line_style, &sliced.line_styles[0]);
    EXPECT_TRUE(d.paths[0].is_closed);
    EXPECT_EQ(d.paths[0].commands, sliced.paths[0].commands);
}

TEST(NineSlice, GradientMatrixIsScaledByTheGridScaleAndColoursStay) {
    swf::types::LinearGradient lg;
    lg.gradient.matrix.a = swf::Fixed16{65536 / 2};
    lg.gradient.matrix.tx = Twips{10};
    const std::vector<swf::types::FillStyle> styles = {swf::types::FillStyle{lg},
                                                       swf::types::FillStyle{swf::Color{1, 2, 3, 4}}};
    DistilledShape s;
    // Iterating by reference matters: the path stores the address of st, and a copy would be gone
    // after its turn of the loop.
    for (const auto& st : styles) {
        DistilledPath p;
        p.fill_style = &st;
        p.winding_rule = FillRule::NonZero;
        p.commands = {DrawCommand::move_to(0, 0), DrawCommand::line_to(10, 0)};
        s.paths.push_back(p);
    }
    Matrix m;
    m.tx = Twips{5};
    const auto sliced = NineSlice{axis(3.0), axis(2.0)}.slice(s, m);
    ASSERT_EQ(sliced.fill_styles.size(), 2u);
    const auto* g = sliced.fill_styles[0].get_if<swf::types::LinearGradient>();
    ASSERT_NE(g, nullptr);
    // In 16.16 fixed point the factor 0.5 times the x scale 3 is 1.5; d starts at 1 and takes the
    // y scale 2.
    EXPECT_EQ(g->gradient.matrix.a.get(), 3 * 65536 / 2);
    EXPECT_EQ(g->gradient.matrix.d.get(), 2 * 65536);
    // The matrix shift of 5 is added before the grid scale is applied: 3 * (10 + 5) = 45.
    EXPECT_EQ(g->gradient.matrix.tx.get(), 3 * 10 + 3 * 5);
    EXPECT_EQ(sliced.fill_styles[1], styles[1]);
    // For a fill path the flag carries the non-zero winding rule, and style is an index into
    // fill_styles.
    EXPECT_TRUE(sliced.paths[0].flag);
    EXPECT_EQ(sliced.paths[1].style, 1u);
}

}  // namespace
}  // namespace pennon_render::nine_slice_test
