// drawPath's commands and drawTriangles' lists as a drawing receives them, in
// twips, and the culling's cross product exact past 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/avm2/flash/display/graphics_commands.hpp"
#include "core/display/drawing.hpp"

namespace pennon_avm2_flash::graphics_commands_test {
namespace {

using pennon_display::Drawing;
using pennon_display::DrawingFill;
using pennon_render::DrawCommand;
using pennon_render::FillRule;

// The shared start of these tests is a drawing with an open solid red fill whose command list
// already holds one starting move. That move is why an untouched drawing counts as one command
// below.
Drawing red_fill() {
    Drawing d;
    d.new_fill(swf::types::FillStyle(swf::Color::rgb(255, 0, 0)), std::nullopt);
    return d;
}

// The fill segments the drawing has finished.
std::vector<DrawingFill> finished_fills(const Drawing& d) {
    // Only segments already ended are in paths(). The open one is reached through current_fill(),
    // so a fresh red_fill() yields an empty list here.
    std::vector<DrawingFill> out;
    for (const auto& p : d.paths())
        if (const auto* f = std::get_if<DrawingFill>(&p)) out.push_back(*f);
    return out;
}

// What draw_command appended to a segment: without the move that starts
// every segment, and without the line that closes it when it ends.
std::vector<DrawCommand> drawn(const DrawingFill& f, bool closed_by_end) {
    // The list must not be empty, because the starting move is skipped without a check; a segment
    // from new_fill satisfies that.
    std::vector<DrawCommand> out(f.commands.begin() + 1, f.commands.end());
    // The line is dropped without a look at where it goes. The table's paths that finish with a
    // line stop away from their starting point, so the popped line is the closing one. The empty
    // check serves paths that drew nothing, such as the curve without its anchor.
    if (closed_by_end && !out.empty() && out.back().tag == DrawCommand::Tag::LineTo) out.pop_back();
    return out;
}

// Each path is run through process_commands on a fresh red fill, and the segment it leaves behind
// is compared with the wanted commands in twips. A path must get its own segment with the
// requested rule, and the earlier fill must resume afterwards.
TEST(GraphicsCommands, PathsRunInASegmentOfTheirOwn) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> commands;
        std::vector<double> data;
        std::vector<DrawCommand> want;
    };
    // Data is taken only as commands ask for it. In "last pair never read" the move and the line
    // use four of the six values, so (5, 5) has no effect. In "unknown command ends it" the 9
    // stops the path, and the line after it is lost though its data is there. In "ties to even"
    // 0.025 px is 0.5 twips and becomes 0, while 0.075 px is 1.5 twips and becomes 2.
    const Case cases[] = {
        {"move and lines",
         {1, 2, 2},
         {0, 0, 100, 0, 100, 100},
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(2000, 0), DrawCommand::line_to(2000, 2000)}},
        {"last pair never read",
         {1, 2},
         {0, 0, 100, 0, 5, 5},
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(2000, 0)}},
        {"unknown command ends it", {1, 9, 2}, {1, 1, 100, 100}, {DrawCommand::move_to(20, 20)}},
        {"negative command ends it", {1, -1, 2}, {1, 1, 100, 100}, {DrawCommand::move_to(20, 20)}},
        {"no-op reads nothing", {0, 1}, {3, 4}, {DrawCommand::move_to(60, 80)}},
        {"wide move skips a pair", {4}, {7, 7, 10, 10}, {DrawCommand::move_to(200, 200)}},
        {"wide line skips a pair",
         {1, 5},
         {0, 0, 9, 9, 2, 3},
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(40, 60)}},
        {"curve without its anchor", {3}, {0, 0}, {}},
        {"curve", {3}, {1, 2, 3, 4}, {DrawCommand::quad_to(20, 40, 60, 80)}},
        {"cubic", {6}, {1, 2, 3, 4, 5, 6}, {DrawCommand::cubic_to(20, 40, 60, 80, 100, 120)}},
        {"cubic short of its anchor", {1, 6}, {0, 0, 1, 2, 3, 4}, {DrawCommand::move_to(0, 0)}},
        {"ties to even", {1}, {0.025, 0.075}, {DrawCommand::move_to(0, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EvenOdd is also the default rule, and even then the path must be split off from the fill
        // before it.
        for (const FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
            Drawing d = red_fill();
            // A path that stops early at an unknown command or for want of data still returns
            // true; false is kept for data refused as a whole.
            ASSERT_TRUE(process_commands(d, c.commands, c.data, rule));
            const auto fills = finished_fills(d);
            // The fill before the path, then the path's own segment.
            ASSERT_EQ(fills.size(), 2u);
            EXPECT_EQ(fills[1].rule, rule);
            EXPECT_EQ(fills[1].style, fills[0].style);
            // The segment has ended by now, so it may carry a closing line the commands never
            // asked for; passing true strips it.
            EXPECT_EQ(drawn(fills[1], true), c.want);
            // Afterwards the same style goes on under the default rule.
            ASSERT_TRUE(d.current_fill());
            // Later drawing calls depend on this: the path's rule must not leak into what the
            // caller draws next, and the caller's style must survive.
            EXPECT_EQ(d.current_fill()->style, fills[0].style);
            EXPECT_EQ(d.current_fill()->rule, FillRule::EvenOdd);
        }
    }
}

// An odd number of data values is refused before the drawing is touched, but only when there are
// commands to run.
TEST(GraphicsCommands, PathRefusalsAndNoFill) {
    Drawing d = red_fill();
    const std::vector<std::int32_t> move_line{1, 2};
    EXPECT_FALSE(process_commands(d, move_line, std::vector<double>{0, 0, 100}, FillRule::NonZero));
    EXPECT_TRUE(finished_fills(d).empty()) << "nothing drawn, no segment started";
    EXPECT_TRUE(process_commands(d, {}, std::vector<double>{1}, FillRule::NonZero)) << "no commands: no check";
    EXPECT_TRUE(finished_fills(d).empty());
    // Without a fill the path draws no fill of its own; a line follows it.
    Drawing lines;
    lines.set_line_style(swf::types::LineStyle{});
    // The return value is true without a fill too. The cursor at 10 px × 20 = 200 twips shows that
    // the commands were carried out.
    ASSERT_TRUE(process_commands(lines, move_line, std::vector<double>{0, 0, 10, 0}, FillRule::NonZero));
    EXPECT_TRUE(finished_fills(lines).empty());
    EXPECT_FALSE(lines.current_fill());
    EXPECT_EQ(lines.cursor(), (pennon_display::DrawPoint{200, 0}));
}

TEST(GraphicsCommands, TrianglesByIndexAndByCulling) {
    using Culling = TriangleCulling;
    const std::vector<double> right{0, 0, 10, 0, 0, 10};  // cross +40,000 twips²
    const std::vector<double> flat{0, 0, 10, 0, 20, 0};
    struct Case {
        const char* name;
        std::vector<double> vertices;
        std::optional<std::vector<std::int32_t>> indices;
        Culling culling;
        std::size_t triangles;
    };
    // A triangle is dropped when its cross product has the named sign. Taking the points of
    // "right" in the order 0, 2, 1 turns +40,000 into −40,000, so Positive keeps that one. An
    // index of 5 with three points ends the list, so the valid triple after it is not drawn.
    const Case cases[] = {
        {"one without indices", right, std::nullopt, Culling::None, 1},
        {"positive drops a positive cross", right, std::nullopt, Culling::Positive, 0},
        {"negative keeps it", right, std::nullopt, Culling::Negative, 1},
        {"a flat one culled either way", flat, std::nullopt, Culling::Negative, 0},
        {"a flat one kept without culling", flat, std::nullopt, Culling::None, 1},
        {"the first out-of-range triple ends the list", right, std::vector<std::int32_t>{0, 1, 2, 0, 1, 5, 0, 1, 2},
         Culling::None, 1},
        {"a negative index is out of range", right, std::vector<std::int32_t>{-1, 1, 2}, Culling::None, 0},
        {"reversed by index", right, std::vector<std::int32_t>{0, 2, 1}, Culling::Positive, 1},
        {"empty indices", right, std::vector<std::int32_t>{}, Culling::None, 0},
        {"fewer than one point", {}, std::nullopt, Culling::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d = red_fill();
        // No indices and empty indices differ: without a list the vertices are taken three at a
        // time in order, while an empty list names no triangles. The span only points into the
        // case's vector, which outlives the call.
        std::optional<std::span<const std::int32_t>> indices;
        if (c.indices) indices = std::span<const std::int32_t>(*c.indices);
        ASSERT_TRUE(draw_triangles_internal(d, c.vertices, indices, c.culling));
        const auto& commands = d.current_fill()->commands;
        // The starting move plus four commands for each triangle kept, so 1 when nothing is drawn
        // and 5 for one triangle.
        ASSERT_EQ(commands.size(), 1 + 4 * c.triangles);
        if (c.triangles == 0) continue;
        // A move and three lines back to the first point.
        const auto& p0 = commands[1].p[0];
        EXPECT_EQ(commands[1].tag, DrawCommand::Tag::MoveTo);
        EXPECT_EQ(commands[4], DrawCommand::line_to(p0.x, p0.y));
    }
}

TEST(GraphicsCommands, TriangleListRefusals) {
    // Five values do not form pairs, eight make four points, which is no multiple of three, and
    // four indices leave a triple unfinished.
    Drawing d = red_fill();
    const std::vector<std::int32_t> four{0, 1, 2, 0};
    EXPECT_FALSE(draw_triangles_internal(d, std::vector<double>{0, 0, 1, 0, 0}, std::nullopt, TriangleCulling::None));
    EXPECT_FALSE(
        draw_triangles_internal(d, std::vector<double>{0, 0, 1, 0, 0, 1, 1, 1}, std::nullopt, TriangleCulling::None));
    EXPECT_FALSE(draw_triangles_internal(d, std::vector<double>{0, 0, 1, 0, 0, 1}, std::span<const std::int32_t>(four),
                                         TriangleCulling::None));
    // Only the starting move is left, so a refused list adds nothing to the open fill.
    EXPECT_EQ(d.current_fill()->commands.size(), 1u);
}

TEST(GraphicsCommands, CullingCrossProductIsExactPast64Bits) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    // (2^32 − 1)²: above 2^63, so 64-bit arithmetic would wrap to a negative.
    const __int128 span = static_cast<__int128>(hi) - lo;
    // The corners give (hi − lo) × (hi − lo) − 0 × 0. Swapping the last two points, as done
    // further down, flips only the sign.
    EXPECT_EQ(triangle_cross(lo, lo, hi, lo, lo, hi), span * span);
    EXPECT_GT(triangle_cross(lo, lo, hi, lo, lo, hi), static_cast<__int128>(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(triangle_cross(lo, lo, lo, hi, hi, lo), -(span * span));
    EXPECT_EQ(triangle_cross(0, 0, 10, 0, 0, 10), 100);
    // Pixels far enough out that twips saturate at the 32-bit ends.
    const std::vector<double> huge{-2e8, -2e8, 2e8, -2e8, -2e8, 2e8};
    // −2e8 px would be −4e9 twips, so every coordinate lands on lo or hi and the triangle is the
    // one computed above. Wrapped to 64 bits its product would be 1 − 2^33, and the two culling
    // modes would trade results.
    Drawing positive = red_fill(), negative = red_fill();
    ASSERT_TRUE(draw_triangles_internal(positive, huge, std::nullopt, TriangleCulling::Positive));
    ASSERT_TRUE(draw_triangles_internal(negative, huge, std::nullopt, TriangleCulling::Negative));
    EXPECT_EQ(positive.current_fill()->commands.size(), 1u);
    ASSERT_EQ(negative.current_fill()->commands.size(), 5u);
    EXPECT_EQ(negative.current_fill()->commands[2], DrawCommand::line_to(hi, lo));
}

TEST(GraphicsCommands, EnumerationNamesMatchExactly) {
    using pennon_wstr::WStr;
    EXPECT_EQ(triangle_culling_from_name(WStr::from_latin1("positive")), TriangleCulling::Positive);
    EXPECT_EQ(triangle_culling_from_name(WStr::from_latin1("POSITIVE")), std::nullopt);
    // The text "null" gets no special treatment: like any unknown name it gives nullopt, which
    // leaves the caller to decide on the error.
    EXPECT_EQ(triangle_culling_from_name(WStr::from_latin1("null")), std::nullopt);
    EXPECT_EQ(fill_rule_from_name(WStr::from_latin1("nonZero")), FillRule::NonZero);
    EXPECT_EQ(fill_rule_from_name(WStr::from_latin1("evenOdd")), FillRule::EvenOdd);
    EXPECT_EQ(fill_rule_from_name(WStr::from_latin1("nonzero")), std::nullopt);
}

}  // namespace
}  // namespace pennon_avm2_flash::graphics_commands_test
