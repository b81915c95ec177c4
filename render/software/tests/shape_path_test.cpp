// Shape paths in pixels, paint sources of every fill kind and the 256-entry
// gradient ramp.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <vector>

#include "base/tests/capture.hpp"
#include "render/backend.hpp"
#include "render/software/path/shape_path.hpp"
#include "render/software/strip/ramps.hpp"

namespace pennon_render_software::shape_path_test {
namespace {

using pennon_render::DrawCommand;
using raster::Point;
using raster::Verb;
using swf::Color;
using swf::types::GradientRecord;

// Knows the bitmaps listed, each with its own handle.
class Bitmaps final : public pennon_render::BitmapSource {
public:
    // Ids and handles are parallel lists: entry i of one belongs to entry i of the other. Each
    // handle is a separate object, so a test can tell by comparing handles which bitmap a paint
    // was given.
    explicit Bitmaps(std::vector<std::uint16_t> ids) : ids_(std::move(ids)) {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            handles_.push_back(std::make_shared<pennon_render::NullBitmapHandle>());
    }
    // No size is known for any id, listed or not, so a paint that the tests get from this source
    // comes without one.
    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    // A linear search in which the first match wins, so a repeated id would give the handle of its
    // first entry. An id that isn't listed gives nullopt, which the unknown-bitmap test relies on.
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t id, pennon_render::BitmapBackend&) override {
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] == id) return handles_[i];
        return std::nullopt;
    }
    // Takes the position in the constructor's list, not the id: with Bitmaps({9}), bitmap 9 is
    // handle(0).
    const pennon_render::BitmapHandle& handle(std::size_t i) const { return handles_[i]; }

private:
    std::vector<std::uint16_t> ids_;
    std::vector<pennon_render::BitmapHandle> handles_;
};

// Copies the path's verbs into a vector of their own, so they can be compared with, and printed
// beside, an expected list.
std::vector<Verb> verbs_of(const raster::Path& p) { return {p.verbs().begin(), p.verbs().end()}; }
std::vector<Point> points_of(const raster::Path& p) { return {p.points().begin(), p.points().end()}; }

// Commands are in twips and the expected points in pixels, at 20 twips a pixel: line_to(200, 100)
// ends at (10, 5). Each case gives the commands, whether to close the path, and the verbs and
// points that must come out.
TEST(ShapePath, BuildPathFollowsTheBuilderRules) {
    struct Case {
        const char* name;
        std::vector<DrawCommand> commands;
        bool close;
        std::optional<std::vector<Verb>> verbs;  // none: no path
        std::vector<Point> points;
    };
    // A lone move gives no path when left open but does once closed, since the Close is then a
    // second verb. Empty input gives none even with close set. Of several moves in a row the last
    // one stands, while a move after the final segment is kept and adds its point.
    const std::vector<Case> cases = {
        {"single move", {DrawCommand::move_to(20, 20)}, false, std::nullopt, {}},
        {"single move, closed", {DrawCommand::move_to(20, 20)}, true, std::vector{Verb::Move, Verb::Close}, {{1, 1}}},
        {"empty", {}, true, std::nullopt, {}},
        {"two moves count as one",
         {DrawCommand::move_to(20, 20), DrawCommand::move_to(40, 60), DrawCommand::line_to(0, 0)},
         false,
         std::vector{Verb::Move, Verb::Line},
         {{2, 3}, {0, 0}}},
        {"line without move starts at the origin",
         {DrawCommand::line_to(200, 100)},
         false,
         std::vector{Verb::Move, Verb::Line},
         {{0, 0}, {10, 5}}},
        {"curves in pixels",
         {DrawCommand::move_to(-20, 0), DrawCommand::quad_to(10, 30, 50, 70), DrawCommand::cubic_to(1, 2, 3, 4, 5, 6)},
         true,
         std::vector{Verb::Move, Verb::Quad, Verb::Cubic, Verb::Close},
         {{-1, 0}, {0.5f, 1.5f}, {2.5f, 3.5f}, {0.05f, 0.1f}, {0.15f, 0.2f}, {0.25f, 0.3f}}},
        {"a fill is never closed here",
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(20, 0), DrawCommand::line_to(20, 20)},
         false,
         std::vector{Verb::Move, Verb::Line, Verb::Line},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"a move replaced after a segment, one left at the end",
         {DrawCommand::move_to(0, 0), DrawCommand::line_to(20, 0), DrawCommand::move_to(100, 100),
          DrawCommand::move_to(-40, 60), DrawCommand::line_to(0, 20), DrawCommand::move_to(60, -20)},
         false,
         std::vector{Verb::Move, Verb::Line, Verb::Move, Verb::Line, Verb::Move},
         {{0, 0}, {1, 0}, {-2, 3}, {0, 1}, {3, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = raster::build_path(c.commands, c.close);
        ASSERT_EQ(p.has_value(), c.verbs.has_value());
        // Presence already agreed above, so here no path was wanted. Going on would dereference an
        // empty optional and read points[0] of an empty list.
        if (!p) continue;
        EXPECT_EQ(verbs_of(*p), *c.verbs);
        EXPECT_EQ(points_of(*p), c.points);
        // The bounds are its points' box, whichever points the rules kept.
        raster::Rect box{c.points[0].x, c.points[0].y, c.points[0].x, c.points[0].y};
        // The box grows from the first point rather than from zeros, which would pull the origin
        // into every box. In the last case the points (0,0), (1,0), (-2,3), (0,1) and (3,-1) give
        // left -2, top -1, right 3, bottom 3, so the trailing move counts too.
        for (const Point& q : c.points)
            box = {std::min(box.left, q.x), std::min(box.top, q.y), std::max(box.right, q.x),
                   std::max(box.bottom, q.y)};
        EXPECT_EQ(p->bounds(), box);
    }
}

TEST(ShapePath, BoundsAndSegmentsLineUp) {
    // The quad's control point (400, -60) becomes (20, -3) in pixels. No end point reaches that
    // far right or up, so the box below can only be right if control points are included.
    auto p = raster::build_path(std::vector{DrawCommand::move_to(-40, 100), DrawCommand::quad_to(400, -60, 20, 20),
                                            DrawCommand::line_to(-100, 0)},
                                true);
    ASSERT_TRUE(p);
    // Control points count in the bounds.
    EXPECT_EQ(p->bounds(), (raster::Rect{-5, -3, 20, 5}));
    std::vector<std::pair<Verb, std::size_t>> seen;
    std::vector<Point> ends;
    // A segment carries the points its verb adds, not the point it starts from: a quad has its
    // control and end point, a line just its end.
    for (const raster::Segment s : p->segments()) {
        seen.emplace_back(s.verb, s.points.size());
        // Close has no points, and back() on an empty range is undefined, so it adds no end here.
        if (!s.points.empty()) ends.push_back(s.points.back());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<Verb, std::size_t>>{
                        {Verb::Move, 1}, {Verb::Quad, 2}, {Verb::Line, 1}, {Verb::Close, 0}}));
    EXPECT_EQ(ends, (std::vector<Point>{{-2, 5}, {1, 1}, {-5, 0}}));
}

// Short paths keep their verbs and points in the path and long ones on the
// heap: the verbs, points and segments read the same at every length around
// each change (22 points at 14 segments, 16 verbs at 15).
TEST(ShapePath, VerbsAndSegmentsAtEveryLength) {
    // Odd steps add one point and even steps two, plus one for the move: 14 steps give 1 + 7 + 14
    // = 22 points and 15 give 23. With Move and Close, 14 steps make 16 verbs and 15 make 17.
    for (const std::size_t lines : {14u, 15u, 16u, 17u, 40u}) {
        SCOPED_TRACE(lines);
        std::vector<DrawCommand> commands{DrawCommand::move_to(0, 0)};
        std::vector<Verb> verbs{Verb::Move};
        std::vector<Point> points{{0, 0}};
        for (std::size_t i = 1; i <= lines; ++i) {
            // 20 * i twips is exactly i pixels, so the expected floats need no tolerance.
            const auto x = static_cast<std::int32_t>(20 * i);
            // Odd steps are lines ending at y = 40 twips, or 2 pixels. Even steps are quads with
            // the control point at y = 0 and the end at 20 twips, or 1 pixel, so a point read from
            // the wrong place shows up as a wrong y.
            commands.push_back(i % 2 ? DrawCommand::line_to(x, 40) : DrawCommand::quad_to(x, 0, x, 20));
            verbs.push_back(i % 2 ? Verb::Line : Verb::Quad);
            if (i % 2 == 0) points.push_back({static_cast<float>(i), 0});
            points.push_back({static_cast<float>(i), i % 2 ? 2.0f : 1.0f});
        }
        verbs.push_back(Verb::Close);
        auto p = raster::build_path(commands, true);
        ASSERT_TRUE(p);
        EXPECT_EQ(verbs_of(*p), verbs);
        EXPECT_EQ(points_of(*p), points);
        // The length counts verbs, Close included, and not points.
        EXPECT_EQ(p->len(), verbs.size());
        // The segments are walked on a copy, so copying must bring the verbs and points along at
        // lengths on both sides of each change of storage.
        const raster::Path copy = *p;
        std::size_t segments = 0, taken = 0;
        for (const raster::Segment s : copy.segments()) {
            EXPECT_EQ(s.verb, verbs[segments]);
            // The sum must come to the whole point list, so no segment may skip points or take
            // those of its neighbour.
            taken += s.points.size();
            ++segments;
        }
        EXPECT_EQ(segments, verbs.size());
        EXPECT_EQ(taken, points.size());
    }
}

TEST(ShapePath, CloseOnceAndReopenAtTheLastMove) {
    raster::PathBuilder b;
    b.move_to({1, 2});
    b.line_to({3, 4});
    b.close();
    b.close();  // already closed: no second close
    // Drawing on after a close first adds a Move back to where the closed contour began, (1, 2),
    // and not to its last point (3, 4). The expected lists below therefore hold a Move that nobody
    // asked for.
    b.line_to({5, 6});
    // finish() is called on an rvalue: it uses the builder up, and b isn't touched again.
    auto p = std::move(b).finish();
    ASSERT_TRUE(p);
    EXPECT_EQ(verbs_of(*p), (std::vector{Verb::Move, Verb::Line, Verb::Close, Verb::Move, Verb::Line}));
    EXPECT_EQ(points_of(*p), (std::vector<Point>{{1, 2}, {3, 4}, {1, 2}, {5, 6}}));
}

TEST(ShapePath, NonFinitePointsGiveNoPath) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        raster::PathBuilder b;
        b.move_to({0, 0});
        // One bad coordinate is enough: the finite move before it and the finite y beside it don't
        // save the path.
        b.line_to({bad, 1});
        EXPECT_FALSE(std::move(b).finish());
    }
}

TEST(Ramp, HandWorkedEntries) {
    const std::vector<GradientRecord> recs = {
        {64, Color{255, 0, 0, 255}}, {128, Color{0, 0, 255, 255}}, {192, Color{0, 255, 0, 128}}};
    const auto ramp = ramp_of(recs, false);
    ASSERT_EQ(ramp.size(), 256u);
    struct Want {
        std::size_t j;
        Color c;
    };
    // An entry's colour depends on how far j lies between the records around it. Entry 96 is (96 -
    // 64) / (128 - 64) = 0.5 of the way from red to blue, and entry 160 is half way from blue to
    // green, where alpha also falls from 255 towards 128. Fractions are cut off, not rounded.
    for (const Want& w : std::vector<Want>{
             {0, {255, 0, 0, 255}},  // before the first ratio: first colour
             {63, {255, 0, 0, 255}},
             {64, {255, 0, 0, 255}},
             {96, {127, 0, 127, 255}},  // half way: 127.5 truncated
             {112, {63, 0, 191, 255}},  // 3/4: 63.75, 191.25
             {128, {0, 0, 255, 255}},
             {160, {0, 127, 127, 191}},  // alpha 255 - 63.5
             {192, {0, 255, 0, 128}},
             {255, {0, 255, 0, 128}},  // after the last ratio: last colour
         }) {
        SCOPED_TRACE(w.j);
        EXPECT_EQ(ramp[w.j].color, w.c);
    }
    // Positions are the centres of 256 equal cells, (j + 0.5) / 256, so the ramp starts half a
    // cell after 0 and ends half a cell before 1. All these values are exact in a float.
    EXPECT_EQ(ramp[0].position, 0.001953125f);
    EXPECT_EQ(ramp[255].position, 0.998046875f);
    EXPECT_EQ(ramp[100].position, 100.5f / 256.0f);
}

TEST(Ramp, OneRecordAndEqualRatios) {
    const Color c{10, 20, 30, 40};
    const std::vector<GradientRecord> one = {{77, c}};
    // With one record there is nothing to mix: its ratio of 77 plays no part and all entries take
    // its colour, in either mode.
    for (const auto& e : ramp_of(one, false)) EXPECT_EQ(e.color, c);
    for (const auto& e : ramp_of(one, true)) EXPECT_EQ(e.color, c);

    // Two records at one ratio make a hard step there.
    const std::vector<GradientRecord> step = {{100, Color{255, 0, 0, 255}}, {100, Color{0, 0, 255, 255}}};
    // Equal ratios leave a gap of zero to mix across. The shared ratio itself still takes the
    // first record's colour, and the second one starts at entry 101.
    const auto ramp = ramp_of(step, false);
    EXPECT_EQ(ramp[99].color, (Color{255, 0, 0, 255}));
    EXPECT_EQ(ramp[100].color, (Color{255, 0, 0, 255}));
    EXPECT_EQ(ramp[101].color, (Color{0, 0, 255, 255}));
    EXPECT_EQ(ramp[255].color, (Color{0, 0, 255, 255}));
}

TEST(Ramp, LinearRgbMixesInLinearLightButAlphaPlainly) {
    const std::vector<GradientRecord> recs = {{0, Color{0, 0, 0, 0}}, {255, Color{255, 255, 255, 255}}};
    const auto lin = ramp_of(recs, true);
    // (128 / 255) of the way in linear light is sRGB 187.8; alpha 128.
    EXPECT_EQ(lin[128].color, (Color{187, 187, 187, 128}));
    // A quarter of the way in linear light comes out as sRGB 137, far above the 64 that plain
    // mixing gives. Alpha does stay at 64, as it is no light value and gets no curve.
    EXPECT_EQ(lin[64].color, (Color{137, 137, 137, 64}));
    EXPECT_EQ(lin[0].color, (Color{0, 0, 0, 0}));
    EXPECT_EQ(lin[255].color, (Color{255, 255, 255, 255}));
    const auto plain = ramp_of(recs, false);
    // The same records without the linear mode: 255 * 128 / 255 = 128 in all four channels.
    EXPECT_EQ(plain[128].color, (Color{128, 128, 128, 128}));
}

TEST(Ramp, LinearRgbKeepsRecordColoursExact) {
    // The sRGB round trip alone would give 254 for 255 and lose a step on
    // other values; at and beyond the records the colours are the records'.
    const std::vector<GradientRecord> recs = {
        {10, Color{137, 20, 255, 255}}, {100, Color{201, 3, 99, 10}}, {200, Color{255, 255, 255, 255}}};
    const auto ramp = ramp_of(recs, true);
    for (std::size_t j = 0; j <= 10; ++j) EXPECT_EQ(ramp[j].color, recs[0].color) << j;
    EXPECT_EQ(ramp[100].color, recs[1].color);
    for (std::size_t j = 200; j < 256; ++j) EXPECT_EQ(ramp[j].color, recs[2].color) << j;
    // Entry 150 lies half way between the second and third records. It must be a mix, so a ramp
    // that simply held each record's colour until the next would fail here.
    EXPECT_NE(ramp[150].color, recs[1].color);
}

// Sets just the records and the mode. Matrix and spread keep their defaults, and tests that need
// others set them afterwards.
swf::types::Gradient gradient(std::vector<GradientRecord> recs, swf::types::GradientInterpolation mode) {
    swf::types::Gradient g;
    g.records = std::move(recs);
    g.interpolation = mode;
    return g;
}

TEST(GradientData, TwoEndStopsOnlyForPlainRgb) {
    using swf::types::GradientInterpolation;
    // Ratios 0 and 255 become stop positions 0.0 and 1.0, with the colours unchanged. In linear
    // RGB the same records need the 256-entry ramp, because a mix in linear light isn't a straight
    // line between two sRGB colours.
    const std::vector<GradientRecord> ends = {{0, Color{1, 2, 3, 4}}, {255, Color{5, 6, 7, 8}}};
    auto rgb = gradient_data(gradient(ends, GradientInterpolation::Rgb), std::nullopt, true);
    EXPECT_EQ(rgb.stops, (std::vector<GradientStop>{{0.0f, Color{1, 2, 3, 4}}, {1.0f, Color{5, 6, 7, 8}}}));
    auto lin = gradient_data(gradient(ends, GradientInterpolation::LinearRgb), std::nullopt, true);
    EXPECT_EQ(lin.stops.size(), 256u);
    // Not at both ends: a ramp.
    const std::vector<GradientRecord> inner = {{0, Color{1, 2, 3, 4}}, {254, Color{5, 6, 7, 8}}};
    // The last ratio is 254, one short of the end, and that alone switches from two stops to the
    // full ramp. With no records at all, as on the next line, there are no stops either.
    EXPECT_EQ(gradient_data(gradient(inner, GradientInterpolation::Rgb), 0.0f, false).stops.size(), 256u);
    EXPECT_TRUE(gradient_data(gradient({}, GradientInterpolation::Rgb), 0.0f, false).stops.empty());
}

TEST(GradientData, TransformSpreadAndOwnRamps) {
    swf::types::Gradient g = gradient({{0, Color{0, 0, 0, 255}}}, swf::types::GradientInterpolation::Rgb);
    g.matrix.a = swf::Fixed16{32768};   // 0.5
    g.matrix.b = swf::Fixed16{65536};   // 1
    g.matrix.c = swf::Fixed16{-65536};  // -1
    g.matrix.d = swf::Fixed16{16384};   // 0.25
    g.matrix.tx = swf::Twips{100};
    g.matrix.ty = swf::Twips{-50};
    g.spread = swf::types::GradientSpread::Reflect;
    auto a = gradient_data(g, std::nullopt, true);
    // Fixed16 raw values are 65536ths, and 0.05 turns twips into pixels: a = 32768 gives 0.5 *
    // 0.05. The translation of 100 and -50 twips becomes 5 and -2.5 pixels. The second number
    // comes from c and the third from b, so swapping them would change the signs.
    EXPECT_EQ(a.transform, (raster::Affine{0.5f * 0.05f, -0.05f, 0.05f, 0.25f * 0.05f, 5.0f, -2.5f}));
    EXPECT_EQ(a.spread, raster::Spread::Reflect);
    // The same gradient again: each result must get ramps of its own, empty at first, and not
    // share them through the source gradient.
    auto b = gradient_data(g, std::nullopt, true);
    ASSERT_NE(a.ramps, nullptr);
    ASSERT_NE(b.ramps, nullptr);
    EXPECT_NE(a.ramps, b.ramps);
    EXPECT_EQ(a.ramps->len(), 0u);

    // A singular matrix: the all-zero placement, whatever the translation.
    g.matrix.a = swf::Fixed16{65536};
    g.matrix.b = swf::Fixed16{65536};
    g.matrix.c = swf::Fixed16{65536};
    g.matrix.d = swf::Fixed16{65536};
    // The determinant is 1 * 1 - 1 * 1 = 0. The translation set above is still 100 and -50 twips,
    // so the zero test also shows that it is dropped.
    EXPECT_TRUE(gradient_data(g, std::nullopt, true).transform.is_zero());
    // No size test for gradients: a tiny scale is kept.
    g.matrix = swf::types::Matrix{};
    // A scale of 1/65536 is tiny but not singular, so the placement survives. A bitmap fill with
    // the same raw scale is zeroed, as the bitmap placement test shows.
    g.matrix.a = swf::Fixed16{1};
    g.matrix.d = swf::Fixed16{1};
    EXPECT_FALSE(gradient_data(g, std::nullopt, true).transform.is_zero());
}

TEST(PaintSource, EveryFillKind) {
    using namespace swf::types;
    pennon_render::NullRenderer backend({1, 1, 1.0});
    Bitmaps bitmaps({9});
    const Gradient g =
        gradient({{0, Color{0, 0, 0, 255}}, {255, Color{255, 255, 255, 255}}}, GradientInterpolation::Rgb);

    auto solid = paint_source(FillStyle(Color{1, 2, 3, 4}), bitmaps, backend);
    ASSERT_TRUE(solid);
    EXPECT_EQ(*solid->color(), (Color{1, 2, 3, 4}));

    auto lin = paint_source(FillStyle(LinearGradient{g}), bitmaps, backend);
    ASSERT_TRUE(lin && lin->gradient());
    EXPECT_TRUE(lin->gradient()->linear);
    // A linear gradient has no focal value at all, while a radial one has a focal value of 0.
    // Absent and zero must not be confused.
    EXPECT_FALSE(lin->gradient()->focal);

    auto rad = paint_source(FillStyle(RadialGradient{g}), bitmaps, backend);
    ASSERT_TRUE(rad && rad->gradient());
    EXPECT_FALSE(rad->gradient()->linear);
    EXPECT_EQ(rad->gradient()->focal, 0.0f);

    struct FocalCase {
        std::int16_t raw;
        float want;
    };
    // Fixed8 raw values are 256ths, and the result is held within -0.98 to 0.98. So 128 gives 0.5
    // untouched, 256 is 1.0 and becomes 0.98, and -32768 is -128 and becomes -0.98.
    for (const FocalCase& f : std::vector<FocalCase>{{256, 0.98f}, {-256, -0.98f}, {128, 0.5f}, {-32768, -0.98f}}) {
        auto s = paint_source(FillStyle(FocalGradient{g, Fixed8{f.raw}}), bitmaps, backend);
        ASSERT_TRUE(s && s->gradient());
        EXPECT_EQ(s->gradient()->focal, f.want) << f.raw;
    }
}

TEST(PaintSource, BitmapPlacementAndTheTooSmallRule) {
    using namespace swf::types;
    pennon_render::NullRenderer backend({1, 1, 1.0});
    Bitmaps bitmaps({9});
    // Scales both axes alike but moves them by tx and -tx, so mixed-up axes would show. Smoothing
    // is on and repeating off, so swapped flags would show as well.
    auto bitmap_fill = [](std::int32_t scale_raw, std::int32_t tx) {
        BitmapFill f;
        f.id = 9;
        f.matrix.a = Fixed16{scale_raw};
        f.matrix.d = Fixed16{scale_raw};
        f.matrix.tx = Twips{tx};
        f.matrix.ty = Twips{-tx};
        f.is_smoothed = true;
        f.is_repeating = false;
        return FillStyle(f);
    };
    // 20 twips a bitmap pixel: one shape pixel each.
    auto normal = paint_source(bitmap_fill(20 * 65536, 40), bitmaps, backend);
    ASSERT_TRUE(normal && normal->bitmap());
    // 20 twips times 0.05 is a scale of 1, and 40 twips of translation are 2 pixels.
    EXPECT_EQ(normal->bitmap()->transform, (raster::Affine{1, 0, 0, 1, 2, -2}));
    EXPECT_EQ(normal->bitmap()->handle, bitmaps.handle(0));
    EXPECT_TRUE(normal->bitmap()->smooth);
    EXPECT_FALSE(normal->bitmap()->repeat);

    // 1/23 twip a bitmap pixel or less: all zeros; a hair more is kept.
    struct Case {
        std::int32_t raw;
        bool zero;
    };
    // 65536 / 23 is about 2849.4, so raw 2849 falls under the limit and 2850 over it. A fill that
    // is too small still gives a bitmap paint, and just its transform is zeroed.
    for (const Case& c : std::vector<Case>{{2849, true}, {2850, false}, {1, true}, {0, true}, {65536, false}}) {
        auto s = paint_source(bitmap_fill(c.raw, 40), bitmaps, backend);
        ASSERT_TRUE(s && s->bitmap());
        EXPECT_EQ(s->bitmap()->transform.is_zero(), c.zero) << c.raw;
    }
}

TEST(PaintSource, UnknownBitmapWarnsAndGivesNothing) {
    // The capture has to be in place before paint_source runs, since the warning is counted from
    // it at the end.
    pennon::testing::ScopedCapture cap;
    pennon_render::NullRenderer backend({1, 1, 1.0});
    Bitmaps bitmaps({9});
    swf::types::BitmapFill f;
    f.id = 12;
    EXPECT_FALSE(paint_source(swf::types::FillStyle(f), bitmaps, backend));
    EXPECT_EQ(cap->count_containing("Couldn't fill shape with unknown bitmap 12"), 1u);
}

}  // namespace
}  // namespace pennon_render_software::shape_path_test
