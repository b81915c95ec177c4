// Graphics paths: the commands each member appends to a drawing, in twips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/avm2/flash/display/graphics_paths.hpp"
#include "core/display/drawing.hpp"

namespace pennon_avm2_flash::graphics_paths_test {
namespace {

using pennon_display::Drawing;
using pennon_render::DrawCommand;
using Tag = DrawCommand::Tag;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The commands of a drawing with one fill: what draw_command appended.
std::vector<DrawCommand> fill_commands(const Drawing& d) {
    // An open fill is required, since current_fill() is dereferenced unchecked. The list is
    // copied, so erasing the first command leaves the drawing as it was.
    std::vector<DrawCommand> out = d.current_fill()->commands;
    out.erase(out.begin());  // the move new_fill starts with
    return out;
}

Drawing filled() {
    Drawing d;
    d.new_fill(swf::types::FillStyle(swf::Color::rgb(0, 0, 0)), std::nullopt);
    return d;
}

// Coordinates are converted one by one, so a bad value spoils only itself: NaN becomes 0 while the
// 5 beside it still becomes 100 twips. Ties go to the even twip, which sends both 0.075 px (1.5)
// and 0.125 px (2.5) to 2, and infinity stops at the largest 32-bit value.
TEST(GraphicsPaths, SegmentsRoundEachCoordinate) {
    Drawing d = filled();
    move_to(d, kNaN, 5);
    EXPECT_EQ(d.cursor(), (pennon_display::DrawPoint{0, 100}));
    line_to(d, 0.025, 0);
    line_to(d, 0.075, 0);
    line_to(d, 0.125, 0);
    curve_to(d, 1, 2, 3, 4);
    cubic_curve_to(d, 1, 2, 3, 4, 5.5, kInf);
    EXPECT_EQ(fill_commands(d), (std::vector<DrawCommand>{DrawCommand::move_to(0, 100), DrawCommand::line_to(0, 0),
                                                          DrawCommand::line_to(2, 0), DrawCommand::line_to(2, 0),
                                                          DrawCommand::quad_to(20, 40, 60, 80),
                                                          DrawCommand::cubic_to(20, 40, 60, 80, 110, 2147483647)}));
}

TEST(GraphicsPaths, RectanglesSumInPixelsBeforeRounding) {
    Drawing d = filled();
    // The outline is closed by an explicit fourth line back to the first corner, giving five
    // commands.
    draw_rect(d, 0, 0, 10, 10);
    EXPECT_EQ(fill_commands(d), (std::vector<DrawCommand>{DrawCommand::move_to(0, 0), DrawCommand::line_to(200, 0),
                                                          DrawCommand::line_to(200, 200), DrawCommand::line_to(0, 200),
                                                          DrawCommand::line_to(0, 0)}));
    Drawing thin = filled();
    // The right edge is 0.01 + 0.02 = 0.03 px, or 0.6 twips, and rounds to 1. Rounding position
    // and width on their own would give 0 + 0 and lose the edge.
    draw_rect(thin, 0.01, 0, 0.02, 0);
    EXPECT_EQ(fill_commands(thin)[1], DrawCommand::line_to(1, 0));
}

// The outline starts in the middle of the lower-right corner, at 10 × cos 45° × 20 = 141.4 twips,
// and runs through bottom, left, top and right. One move, two curves for each of four corners and
// four side lines make thirteen, and the sides sit at 2, 5, 8 and 11.
TEST(GraphicsPaths, CirclesAreThirteenCommandsFromTheLowerRight) {
    Drawing d = filled();
    draw_circle(d, 0, 0, 10);
    auto c = fill_commands(d);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0], DrawCommand::move_to(141, 141));
    // 10 × tan 22.5° × 20 = 82.84: the controls sit on the tangents.
    EXPECT_EQ(c[1], DrawCommand::quad_to(83, 200, 0, 200));
    EXPECT_EQ(c[3], DrawCommand::quad_to(-83, 200, -141, 141));
    EXPECT_EQ(c[4], DrawCommand::quad_to(-200, 83, -200, 0));
    EXPECT_EQ(c[6], DrawCommand::quad_to(-200, -83, -141, -141));
    EXPECT_EQ(c[7], DrawCommand::quad_to(-83, -200, 0, -200));
    EXPECT_EQ(c[9], DrawCommand::quad_to(83, -200, 141, -141));
    EXPECT_EQ(c[10], DrawCommand::quad_to(200, -83, 200, 0));
    EXPECT_EQ(c[12], DrawCommand::quad_to(200, 83, 141, 141));
    // The four sides of a circle are lines of zero length.
    for (int i : {2, 5, 8, 11}) {
        EXPECT_EQ(c[i].tag, Tag::LineTo) << i;
        // A side that has shrunk to nothing is still emitted, which keeps the positions of all
        // later commands the same for every shape of this family.
        EXPECT_EQ(c[i].p[0], c[i - 1].end()) << i;
    }
}

TEST(GraphicsPaths, RoundRectRadiiAreLimitedToHalfTheSides) {
    struct Case {
        double ew, eh;
    };
    // Ellipse height omitted (NaN) takes the width; a NaN width becomes the half size.
    for (Case k : {Case{200, kNaN}, Case{kNaN, kNaN}, Case{200, 200}}) {
        Drawing d = filled();
        draw_round_rect(d, 0, 0, 100, 50, k.ew, k.eh);
        auto c = fill_commands(d);
        ASSERT_EQ(c.size(), 13u);
        // Every corner is an ellipse quarter of radii (50, 25) about (50, 25).
        // (50 + 50 sin 45°, 25 + 25 sin 45°) pixels: 1707.1 and 853.6 twips.
        EXPECT_EQ(c[0], DrawCommand::move_to(1707, 854));
        // With the corners meeting, the curves at 1, 4, 7 and 10 end at the midpoints of the
        // bottom, left, top and right sides.
        EXPECT_EQ(c[1].end(), (swf::Point<std::int32_t>{1000, 1000}));
        EXPECT_EQ(c[4].end(), (swf::Point<std::int32_t>{0, 500}));
        EXPECT_EQ(c[7].end(), (swf::Point<std::int32_t>{1000, 0}));
        EXPECT_EQ(c[10].end(), (swf::Point<std::int32_t>{2000, 500}));
    }
}

// The omitted height takes the width's 0. The curves shrink to single points instead of being left
// out, and the four side lines then run from corner to corner.
TEST(GraphicsPaths, ZeroRadiiStillGiveThirteenCommandsAtTheCorners) {
    Drawing d = filled();
    draw_round_rect(d, 0, 0, 10, 10, 0, kNaN);
    auto c = fill_commands(d);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0], DrawCommand::move_to(200, 200));
    EXPECT_EQ(c[2], DrawCommand::line_to(0, 200));
    EXPECT_EQ(c[5], DrawCommand::line_to(0, 0));
    EXPECT_EQ(c[8], DrawCommand::line_to(200, 0));
    EXPECT_EQ(c[11], DrawCommand::line_to(200, 200));
    EXPECT_EQ(c[12], DrawCommand::quad_to(200, 200, 200, 200));
}

TEST(GraphicsPaths, ComplexRoundRectsGiveEachCornerItsRadius) {
    Drawing d = filled();
    // The radii are given as top-left, top-right, bottom-left, bottom-right, while the outline
    // begins with the last of them. The first side therefore starts at 2000 − 40 × 20 = 1200 and
    // ends at 30 × 20 = 600.
    draw_round_rect_complex(d, 0, 0, 100, 100, 10, 20, 30, 40);
    auto c = fill_commands(d);
    ASSERT_EQ(c.size(), 13u);
    // Where each side meets a corner: the corners' radii in twips.
    EXPECT_EQ(c[1].end(), (swf::Point<std::int32_t>{1200, 2000}));  // bottom-right, 40
    EXPECT_EQ(c[2].p[0], (swf::Point<std::int32_t>{600, 2000}));    // bottom-left, 30
    EXPECT_EQ(c[4].end(), (swf::Point<std::int32_t>{0, 1400}));
    EXPECT_EQ(c[5].p[0], (swf::Point<std::int32_t>{0, 200}));  // top-left, 10
    EXPECT_EQ(c[7].end(), (swf::Point<std::int32_t>{200, 0}));
    EXPECT_EQ(c[8].p[0], (swf::Point<std::int32_t>{1600, 0}));  // top-right, 20
    EXPECT_EQ(c[10].end(), (swf::Point<std::int32_t>{2000, 400}));
    EXPECT_EQ(c[11].p[0], (swf::Point<std::int32_t>{2000, 1200}));
}

TEST(GraphicsPaths, EllipsesUseHalfTheBoxAndNegativeSizesStay) {
    Drawing d = filled();
    // The box has its centre at (30, 30) px with radii 20 and 10, so the bottom point is (30, 40)
    // px, or (600, 800) twips.
    draw_ellipse(d, 10, 20, 40, 20);
    auto c = fill_commands(d);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[1].end(), (swf::Point<std::int32_t>{600, 800}));
    EXPECT_EQ(c[4].end(), (swf::Point<std::int32_t>{200, 600}));
    EXPECT_EQ(c[7].end(), (swf::Point<std::int32_t>{600, 400}));
    EXPECT_EQ(c[10].end(), (swf::Point<std::int32_t>{1000, 600}));

    // A negative width mirrors the path instead of being refused.
    Drawing m = filled();
    // The horizontal radius is −20 about a centre at x = −20. The point normally on the left is
    // −20 + 20 = 0, and the one normally on the right is −40 px, or −800 twips.
    draw_ellipse(m, 0, 0, -40, 20);
    auto n = fill_commands(m);
    ASSERT_EQ(n.size(), 13u);
    EXPECT_EQ(n[4].end(), (swf::Point<std::int32_t>{0, 200}));
    EXPECT_EQ(n[10].end(), (swf::Point<std::int32_t>{-800, 200}));
}

TEST(GraphicsPaths, InfiniteRadiiRoundTheirNaNTermsToZero) {
    // A NaN width keeps an infinite radius: the top-left corner's centre is
    // at x = ∞, and its top point's x, ∞ − ∞ × cos 90°, is NaN, so 0.
    Drawing d = filled();
    draw_round_rect_complex(d, 0, 0, kNaN, 10, kInf, 0, 0, 0);
    auto c = fill_commands(d);
    ASSERT_EQ(c.size(), 13u);
    // The y is still finite: half the height of 10 px is 5 px, or 100 twips.
    EXPECT_EQ(c[5], DrawCommand::line_to(0, 100));
    EXPECT_EQ(c[7].end(), (swf::Point<std::int32_t>{0, 0}));
    // The right edge is 0 + NaN, so the top side ends at x = 0 as well.
    EXPECT_EQ(c[8], DrawCommand::line_to(0, 0));
}

TEST(GraphicsPaths, AfterClearThePenStartsAtTheOrigin) {
    Drawing d = filled();
    line_to(d, 10, 10);
    d.clear();
    EXPECT_EQ(d.cursor(), (pennon_display::DrawPoint{0, 0}));
    // Clearing drops the fill along with the paths, so a new one is opened before drawing. Its
    // starting move is taken from the cursor, and it would be at (200, 200) if the pen had stayed
    // where the line ended.
    d.new_fill(swf::types::FillStyle(swf::Color::rgb(0, 0, 0)), std::nullopt);
    curve_to(d, 5, 0, 5, 5);
    // The starting move is what matters here, so the list is read directly and not through
    // fill_commands, which removes it.
    EXPECT_EQ(d.current_fill()->commands.front(), DrawCommand::move_to(0, 0));
}

}  // namespace
}  // namespace pennon_avm2_flash::graphics_paths_test
