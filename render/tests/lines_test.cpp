/*
 * Checks two separate pieces of work on lines: turning a line into a rectangle command, and
 * measuring the edges of a path. The first group lets emulate_line_as_rect append to a CommandList
 * and then reads the matrix of the recorded DrawRect. The second feeds edges one by one to
 * measure_edge, which adds area and length to a MeasureState and notes the path index under a key
 * made from the edge. Inputs are in twips, while matrix scales, lengths and areas come out in
 * pixels of 20 twips.
 */
#include "render/lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pennon_render::lines_test {
namespace {

using swf::Twips;

constexpr swf::Color kRed{255, 0, 0, 255};

// Uses EXPECT because ASSERT needs a function that returns void. On an empty list or another kind
// of command it records the failure and returns a default rectangle, so the caller can go on
// without reading a null pointer.
cmd::DrawRect only_rect(const CommandList& list) {
    EXPECT_EQ(list.commands().size(), 1u);
    const auto* r = list.commands().empty() ? nullptr : std::get_if<cmd::DrawRect>(&list.commands().front());
    EXPECT_NE(r, nullptr);
    return r ? *r : cmd::DrawRect{};
}

// Endpoints and tx, ty are in twips. The pair (a, b) is the line's vector in pixels and (c, d) is
// a unit vector across it, which makes the rectangle one pixel thick.
struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    float a, b, c, d;
    int tx, ty;
};

TEST(Lines, LineBecomesRotatedUnitRect) {
    // With s and c the sine and cosine of the line's direction, the translation is the start plus
    // (10s, -10c) plus (10, 10). For "vertical down" s = 1 and c = 0, giving (0 + 10 + 10, 0 + 0 +
    // 10) = (20, 10). A line of zero length has no direction and is treated as horizontal, s = 0
    // and c = 1, so nothing is divided by zero.
    const std::vector<LineCase> cases = {
        {"horizontal", 0, 0, 200, 0, 10, 0, 0, 1, 10, 0},
        {"vertical down", 0, 0, 0, 200, 0, 10, -1, 0, 20, 10},
        {"zero length", 40, 60, 40, 60, 0, 0, 0, 1, 50, 60},
        {"horizontal leftwards", 200, 0, 0, 0, -10, 0, 0, -1, 210, 20},
        {"vertical up", 0, 200, 0, 0, 0, -10, 1, 0, 0, 210},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CommandList list;
        lines::emulate_line_as_rect(list, kRed, Twips{k.x0}, Twips{k.y0}, Twips{k.x1}, Twips{k.y1});
        const auto r = only_rect(list);
        EXPECT_EQ(r.color, kRed);
        EXPECT_NEAR(r.matrix.a, k.a, 1e-5);
        EXPECT_NEAR(r.matrix.b, k.b, 1e-5);
        EXPECT_NEAR(r.matrix.c, k.c, 1e-6);
        EXPECT_NEAR(r.matrix.d, k.d, 1e-6);
        EXPECT_EQ(r.matrix.tx.get(), k.tx);
        EXPECT_EQ(r.matrix.ty.get(), k.ty);
    }
}

TEST(Lines, DiagonalKeepsLengthAndRoundsOffsetToWholeTwips) {
    // 3-4-5 triangle in pixels: s = 0.8, c = 0.6, offset (8, -6).
    CommandList list;
    // The line spans 60 by 80 twips, that is 3 by 4 pixels, so the scales below are its two sides
    // and not its length of 5.
    lines::emulate_line_as_rect(list, kRed, Twips{100}, Twips{100}, Twips{160}, Twips{180});
    const auto r = only_rect(list);
    EXPECT_NEAR(r.matrix.a, 3.0, 1e-5);
    EXPECT_NEAR(r.matrix.b, 4.0, 1e-5);
    EXPECT_NEAR(r.matrix.c, -0.8, 1e-6);
    EXPECT_NEAR(r.matrix.d, 0.6, 1e-6);
    EXPECT_EQ(r.matrix.tx.get(), 100 + 8 + 10);
    EXPECT_EQ(r.matrix.ty.get(), 100 - 6 + 10);
}

TEST(Lines, RefusedWhileNestedMasksAreBuilt) {
    CommandList list;
    list.push_mask();
    lines::emulate_line_as_rect(list, kRed, Twips{0}, Twips{0}, Twips{200}, Twips{0});
    const auto with_one = list.commands().size();
    list.push_mask();
    lines::emulate_line_as_rect(list, kRed, Twips{0}, Twips{0}, Twips{200}, Twips{0});
    // The size was taken after the first line, so it shows that neither the second push_mask nor
    // the line after it added a command. Under a single mask the line is still recorded, as the
    // last entry proves.
    EXPECT_EQ(list.commands().size(), with_one);
    EXPECT_TRUE(std::holds_alternative<cmd::DrawRect>(list.commands().back()));
}

TEST(Lines, OffsetNearExtremeCoordinatesWraps) {
    CommandList list;
    lines::emulate_line_as_rect(list, kRed, Twips{INT32_MAX}, Twips{0}, Twips{INT32_MAX}, Twips{0});
    const auto r = only_rect(list);
    // A zero-length line adds 0 + 10 to tx: the first step from INT32_MAX wraps to INT32_MIN and
    // nine more remain.
    EXPECT_EQ(r.matrix.tx.get(), INT32_MIN + 9);
}

using seam_push::Edge;
using seam_push::EdgeKey;
using seam_push::MeasureState;

swf::Point<Twips> pt(int x, int y) { return {Twips{x}, Twips{y}}; }

// An edge without a control point is a straight one.
Edge line(int x0, int y0, int x1, int y1) { return Edge{pt(x0, y0), std::nullopt, pt(x1, y1)}; }

// The area is signed, positive for a clockwise path with y growing downwards, and is in square
// pixels; the length is in pixels.
struct SquareCase {
    const char* name;
    std::vector<Edge> edges;
    double area;
    double length;
};

TEST(EdgeMeasure, ClosedPathsSumToSignedAreaAndLength) {
    // A side of 200 twips is 10 pixels, hence area 100 and length 40. The length expected for the
    // curve is not its true arc length but the mean of its control legs, 0.5 and 0.5 * sqrt(5),
    // taken together, and its chord, sqrt(2). The closing line then adds sqrt(2) once more.
    const std::vector<SquareCase> cases = {
        {"clockwise square",
         {line(0, 0, 200, 0), line(200, 0, 200, 200), line(200, 200, 0, 200), line(0, 200, 0, 0)},
         100.0,
         40.0},
        {"anticlockwise square",
         {line(0, 0, 0, 200), line(0, 200, 200, 200), line(200, 200, 200, 0), line(200, 0, 0, 0)},
         -100.0,
         40.0},
        {"offset clockwise triangle",
         {line(100, 100, 160, 100), line(160, 100, 160, 180), line(160, 180, 100, 100)},
         6.0,
         12.0},
        // Parabola y = x^2 on [0,1] (px) closed by the chord: area 1/6 below the chord.
        {"quadratic lens",
         {Edge{pt(0, 0), pt(10, 0), pt(20, 20)}, line(20, 20, 0, 0)},
         1.0 / 6.0,
         (0.5 + 0.5 * std::sqrt(5.0) + std::sqrt(2.0)) / 2.0 + std::sqrt(2.0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        MeasureState s;
        for (const auto& e : k.edges) seam_push::measure_edge(s, e);
        EXPECT_NEAR(s.area, k.area, 1e-9);
        EXPECT_NEAR(s.length, k.length, 1e-9);
        EXPECT_EQ(s.edge_paths.size(), k.edges.size());
    }
}

TEST(EdgeMeasure, QuadraticWithControlOnChordMeasuresLikeTheChord) {
    // The control point lies between the ends but is at the middle in the first case alone. The
    // curve encloses no area with its chord, and its two legs add up to the chord's length, so the
    // mean of both is that length too.
    const std::vector<std::pair<Edge, Edge>> cases = {
        {Edge{pt(0, 0), pt(100, 50), pt(200, 100)}, line(0, 0, 200, 100)},
        {Edge{pt(-40, 300), pt(-40, 100), pt(-40, -500)}, line(-40, 300, -40, -500)},
        {Edge{pt(20, 20), pt(60, 100), pt(120, 220)}, line(20, 20, 120, 220)},
    };
    for (const auto& [curve, chord] : cases) {
        MeasureState a, b;
        seam_push::measure_edge(a, curve);
        seam_push::measure_edge(b, chord);
        EXPECT_NEAR(a.area, b.area, 1e-9);
        EXPECT_NEAR(a.length, b.length, 1e-9);
    }
}

TEST(EdgeMeasure, KeysRecordTheLatestPathAndTellKindsApart) {
    MeasureState s;
    s.path_index = 1;
    seam_push::measure_edge(s, line(0, 0, 200, 0));
    seam_push::measure_edge(s, Edge{pt(0, 0), pt(0, 0), pt(200, 0)});
    s.path_index = 4;
    seam_push::measure_edge(s, line(0, 0, 200, 0));
    seam_push::measure_edge(s, line(200, 0, 0, 0));
    // Four edges leave three keys: the repeated line replaces its path index 1 with 4, while the
    // reversed line gets a key of its own. The final flag of a key separates a straight edge,
    // whose control fields are 0, from a curve whose control point really is (0, 0).
    ASSERT_EQ(s.edge_paths.size(), 3u);
    EXPECT_EQ(s.edge_paths.at(EdgeKey{0, 0, 200, 0, 0, 0, false}), 4u);
    EXPECT_EQ(s.edge_paths.at(EdgeKey{0, 0, 200, 0, 0, 0, true}), 1u);
    EXPECT_EQ(s.edge_paths.at(EdgeKey{200, 0, 0, 0, 0, 0, false}), 4u);
}

}  // namespace
}  // namespace pennon_render::lines_test
