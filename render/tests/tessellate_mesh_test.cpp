#include "render/tessellate_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <span>

#include "base/tests/capture.hpp"

namespace pennon_render::tessellate::tessellate_mesh_test {
namespace {

namespace sw = swf::types;
using C = DrawCommand;

// Owns the styles the distilled paths borrow.
struct Shape {
    std::deque<sw::FillStyle> fills;
    std::deque<sw::LineStyle> lines;
    std::vector<DistilledPath> paths;

    void fill(const sw::FillStyle& style, std::vector<C> commands, FillRule rule = FillRule::NonZero) {
        fills.push_back(style);
        DistilledPath p;
        p.kind = DistilledPath::Kind::Fill;
        p.fill_style = &fills.back();
        p.commands = std::move(commands);
        p.winding_rule = rule;
        paths.push_back(std::move(p));
    }
    void stroke(const sw::LineStyle& style, std::vector<C> commands, bool closed = false) {
        lines.push_back(style);
        DistilledPath p;
        p.kind = DistilledPath::Kind::Stroke;
        p.line_style = &lines.back();
        p.commands = std::move(commands);
        p.is_closed = closed;
        paths.push_back(std::move(p));
    }
    PreparedShape prepare(float scale = 1.0f, BitmapSizeLookup lookup = {}) {
        return PreparedShape::new_(paths, lookup, scale);
    }
};

std::vector<C> rect(int x, int y, int w, int h) {
    return {C::move_to(x, y), C::line_to(x + w, y), C::line_to(x + w, y + h), C::line_to(x, y + h), C::line_to(x, y)};
}
std::vector<C> line(int x0, int y0, int x1, int y1) { return {C::move_to(x0, y0), C::line_to(x1, y1)}; }

sw::FillStyle solid(std::uint8_t r) { return sw::FillStyle(sw::Color::rgb(r, 0, 0)); }
sw::FillStyle gradient(std::uint8_t first_ratio) {
    sw::LinearGradient g;
    g.gradient.matrix = sw::Matrix{swf::Fixed16::from_bits(65536), {}, {}, swf::Fixed16::from_bits(65536), {}, {}};
    g.gradient.records = {{first_ratio, sw::Color::rgb(0, 0, 0)}, {255, sw::Color::rgb(255, 255, 255)}};
    return sw::FillStyle(g);
}
sw::LineStyle line_style(int width, std::uint16_t flags = 0, sw::FillStyle fill = solid(9)) {
    sw::LineStyle l;
    l.width = swf::Twips{width};
    l.flags.bits = flags;
    l.fill_style = std::move(fill);
    return l;
}

constexpr std::uint16_t BUTT = (1 << 6) | (1 << 8);

bool is_color(const Draw& d) { return std::holds_alternative<DrawType::Color>(d.draw_type.value); }

TEST(ShapeMesh, SolidPathsShareDraws) {
    {
        // Three solid fills and two solid strokes: one draw; the mask stops before the strokes.
        Shape s;
        for (int i = 0; i < 3; ++i) s.fill(solid(10 * i), rect(i * 400, 0, 200, 200));
        s.stroke(line_style(40, BUTT), line(0, 0, 2000, 0));
        s.stroke(line_style(40, BUTT), line(0, 400, 2000, 400));
        ShapeTessellator t;
        Mesh m = t.tessellate(s.prepare());
        ASSERT_EQ(m.draws.size(), 1u);
        EXPECT_TRUE(is_color(m.draws[0]));
        EXPECT_EQ(m.draws[0].mask_index_count, 3u * 6u);  // two triangles per rectangle
        EXPECT_GT(m.draws[0].indices.size(), 18u);
        // The stroke data covers the stroke vertices, the draw's last ones.
        EXPECT_EQ(m.draws[0].stroke_data.size(), 8u);
        EXPECT_EQ(m.draws[0].vertices.size() - m.draws[0].stroke_data.size(), 12u);
        EXPECT_EQ(m.draws[0].vertices[0].color, sw::Color::rgb(0, 0, 0));
        EXPECT_EQ(m.draws[0].vertices.back().color, sw::Color::rgb(9, 0, 0));
    }
    {
        // Fill, stroke, fill: the second fill starts a draw of its own.
        Shape s;
        s.fill(solid(1), rect(0, 0, 200, 200));
        s.stroke(line_style(40), line(0, 0, 2000, 0));
        s.fill(solid(2), rect(0, 0, 200, 200));
        Mesh m = ShapeTessellator().tessellate(s.prepare());
        ASSERT_EQ(m.draws.size(), 2u);
        EXPECT_EQ(m.draws[0].mask_index_count, 6u);
        EXPECT_EQ(m.draws[1].mask_index_count, 6u);
        EXPECT_TRUE(m.draws[1].stroke_data.empty());
    }
}

// How many of the draw's triangles hold (x, y); stroke vertices pushed out by
// their half-float directions to half of `stroke_width`.
int covered(const Draw& d, float stroke_width, double x, double y) {
    const std::size_t first_stroke = d.vertices.size() - d.stroke_data.size();
    auto at = [&](std::uint32_t i) {
        const Vertex& v = d.vertices.at(i);
        if (i < first_stroke) return std::pair<double, double>{v.x, v.y};
        const StrokeData& sd = d.stroke_data[i - first_stroke];
        return std::pair<double, double>{v.x + from_half_flushed(sd.direction_x) * stroke_width / 2,
                                         v.y + from_half_flushed(sd.direction_y) * stroke_width / 2};
    };
    int n = 0;
    for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        auto [ax, ay] = at(d.indices[i]);
        auto [bx, by] = at(d.indices[i + 1]);
        auto [cx, cy] = at(d.indices[i + 2]);
        double s0 = (bx - ax) * (y - ay) - (by - ay) * (x - ax), s1 = (cx - bx) * (y - by) - (cy - by) * (x - bx),
               s2 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
        if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++n;
    }
    return n;
}

TEST(ShapeMesh, SharedDrawCoversEachPath) {
    // A 10x10 px square filled, and an L-shaped 4 px stroke beside it, mitered:
    // both in one draw, the stroke's indices offset past the fill's vertices.
    Shape s;
    s.fill(solid(1), rect(0, 0, 200, 200));
    auto l = line_style(80, sw::LineStyleFlag::MITER | BUTT);
    l.miter_limit = swf::Fixed8::from_bits(4 * 256);
    s.stroke(l, {C::move_to(400, 0), C::line_to(800, 0), C::line_to(800, 400)});
    Mesh m = ShapeTessellator().tessellate(s.prepare());
    ASSERT_EQ(m.draws.size(), 1u);
    const Draw& d = m.draws[0];
    for (std::uint32_t i : d.indices) ASSERT_LT(i, d.vertices.size());
    for (double y = -4.61; y < 24; y += 0.5) {
        for (double x = -4.73; x < 45; x += 0.5) {
            bool in_fill = x > 0 && x < 10 && y > 0 && y < 10;
            // The stroke: y in (-2, 2) for x in (20, 42), x in (38, 42) for y in (-2, 20).
            bool in_stroke = (y > -2 && y < 2 && x > 20 && x < 42) || (x > 38 && x < 42 && y > -2 && y < 20);
            EXPECT_EQ(covered(d, 4, x, y), in_fill + in_stroke) << x << "," << y;
        }
    }
}

TEST(ShapeMesh, GradientsAndBitmapsDrawAlone) {
    Shape s;
    s.fill(solid(1), rect(0, 0, 200, 200));
    s.fill(gradient(0), rect(0, 0, 200, 200));
    s.fill(solid(2), rect(0, 0, 200, 200));
    s.fill(gradient(0), rect(400, 0, 200, 200));  // the same gradient again
    s.fill(gradient(7), rect(400, 0, 200, 200));
    sw::BitmapFill known{
        5, sw::Matrix{swf::Fixed16::from_bits(20 << 16), {}, {}, swf::Fixed16::from_bits(20 << 16), {}, {}}, true,
        false};
    sw::BitmapFill unknown = known;
    unknown.id = 6;
    s.fill(sw::FillStyle(known), rect(0, 0, 200, 200));
    s.fill(sw::FillStyle(unknown), rect(0, 0, 200, 200));
    s.stroke(line_style(40, 0, sw::FillStyle(unknown)), line(0, 0, 200, 0));
    auto lookup = [](std::uint16_t id) -> std::optional<BitmapSize> {
        if (id == 5) return BitmapSize{10, 8};
        return std::nullopt;
    };
    PreparedShape p = s.prepare(1.0f, lookup);
    EXPECT_EQ(p.paths.size(), 6u);  // both paths of the unknown bitmap are dropped
    ASSERT_EQ(p.gradients.size(), 2u);
    EXPECT_EQ(p.gradients[0].records[0].ratio, 0);
    EXPECT_EQ(p.gradients[1].records[0].ratio, 7);
    Mesh m = ShapeTessellator().tessellate(p);
    ASSERT_EQ(m.draws.size(), 6u);
    EXPECT_TRUE(is_color(m.draws[0]));
    const auto* g0 = std::get_if<DrawType::Gradient>(&m.draws[1].draw_type.value);
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(g0->index, 0u);
    EXPECT_EQ(g0->matrix.k, 1.0f);
    EXPECT_TRUE(is_color(m.draws[2]));
    EXPECT_EQ(std::get<DrawType::Gradient>(m.draws[3].draw_type.value).index, 0u);
    EXPECT_EQ(std::get<DrawType::Gradient>(m.draws[4].draw_type.value).index, 1u);
    const auto& b = std::get<DrawType::Bitmap>(m.draws[5].draw_type.value);
    EXPECT_EQ(b.id, 5);
    EXPECT_TRUE(b.is_smoothed);
    EXPECT_FALSE(b.is_repeating);
    EXPECT_NEAR(b.matrix.a, 1.0f / 10, 1e-6);  // 20 px per bitmap pixel... scaled into 0..1
    for (const auto& d : m.draws)
        if (!is_color(d)) {
            EXPECT_EQ(d.vertices[0].color, (swf::Color{255, 255, 255, 255}));
        }
    EXPECT_EQ(m.gradients, p.gradients);
}

TEST(ShapeMesh, EmptyPathsAddNoDraw) {
    Shape s;
    s.fill(solid(1), {C::move_to(0, 0), C::line_to(100, 0), C::line_to(300, 0)});
    s.fill(gradient(0), {C::move_to(0, 0), C::line_to(100, 100)});
    Mesh m = ShapeTessellator().tessellate(s.prepare());
    EXPECT_TRUE(m.draws.empty());
    EXPECT_EQ(m.stroke_reach.pixels(1, 0, 0, 1), 0.0f);
}

TEST(ShapeMesh, MaskCountOfAStrokeAfterAGradientStroke) {
    // The solid stroke that follows a gradient stroke is its draw's first
    // solid-colour stroke: nothing of that draw goes into a mask. Nor does the
    // gradient stroke's own draw: strokes never add to a mask.
    Shape s;
    s.fill(solid(1), rect(0, 0, 200, 200));
    s.stroke(line_style(40, 0, gradient(0)), line(0, 0, 2000, 0));
    s.stroke(line_style(40), line(0, 400, 2000, 400));
    Mesh m = ShapeTessellator().tessellate(s.prepare());
    ASSERT_EQ(m.draws.size(), 3u);
    EXPECT_EQ(m.draws[0].mask_index_count, 6u);
    EXPECT_FALSE(m.draws[1].indices.empty());
    EXPECT_EQ(m.draws[1].mask_index_count, 0u);  // a gradient stroke
    EXPECT_EQ(m.draws[1].half_width, 1.0f);
    EXPECT_EQ(m.draws[2].mask_index_count, 0u);
}

// The area (square pixels) of the triangles `indices` names among `vertices`.
double triangles_area(const Draw& d, std::span<const std::uint32_t> indices) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex &a = d.vertices[indices[i]], &b = d.vertices[indices[i + 1]], &c = d.vertices[indices[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

TEST(ShapeMesh, AnEvenOddFillOverlappingItselfMasksItsOverlaps) {
    // 20 x 20 px with a 10 x 10 px square inside it, both drawn the same way round, then a
    // solid stroke; and the same under the non-zero rule, and an even-odd fill with no overlap.
    struct Case {
        FillRule rule;
        bool inner;
        double drawn, masked;  // areas, px²
        bool own_mask;
    };
    const Case cases[] = {{FillRule::EvenOdd, true, 300, 400, true},
                          {FillRule::NonZero, true, 400, 400, false},
                          {FillRule::EvenOdd, false, 400, 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "even-odd " << (c.rule == FillRule::EvenOdd) << ", inner " << c.inner);
        Shape s;
        std::vector<C> path = rect(0, 0, 400, 400);
        if (c.inner)
            for (const C& k : rect(100, 100, 200, 200)) path.push_back(k);
        s.fill(solid(1), path, c.rule);
        s.stroke(line_style(40), line(0, 600, 400, 600));
        Mesh m = ShapeTessellator().tessellate(s.prepare());
        ASSERT_EQ(m.draws.size(), 1u);
        const Draw& d = m.draws[0];
        const std::span<const std::uint32_t> all(d.indices);
        const std::uint32_t fill_indices = d.stroke_ranges.empty() ? d.indices.size() : d.stroke_ranges.front().first;
        EXPECT_NEAR(triangles_area(d, all.first(fill_indices)), c.drawn, 1e-3);
        EXPECT_EQ(!d.mask_indices.empty(), c.own_mask);
        const auto masked = c.own_mask ? std::span<const std::uint32_t>(d.mask_indices) : all.first(d.mask_index_count);
        EXPECT_EQ(masked.size(), d.mask_index_count);
        // The mask holds the fill's cover and none of the stroke.
        EXPECT_NEAR(triangles_area(d, masked), c.masked, 1e-3);
    }
}

TEST(ShapePreparation, StrokeWidthsAndOptions) {
    struct Case {
        int width;
        std::uint16_t flags;
        float scale;
        float line_width;
    };
    const std::uint16_t fixed = sw::LineStyleFlag::NO_H_SCALE | sw::LineStyleFlag::NO_V_SCALE;
    const Case cases[] = {
        {0, 0, 1.0f, 2.0f},                             // a hairline at s = 1: 2 pixels
        {0, 0, 4.0f, 0.5f},                             // at s = 4: half a pixel
        {100, 0, 4.0f, 5.0f},                           // wider than the minimum
        {40, fixed, 4.0f, 1.0f},                        // not scaled: max(2, 1) / (4 / 2)
        {0, fixed, 1.0f, 2.0f},  {100, 0, 0.0f, 5.0f},  // no scale: 1 in place of 1 / (s / 2)
    };
    for (const Case& c : cases) {
        Shape s;
        s.stroke(line_style(c.width, c.flags), line(0, 0, 100, 0));
        PreparedShape p = s.prepare(c.scale);
        ASSERT_EQ(p.paths.size(), 1u);
        EXPECT_FLOAT_EQ(p.paths[0].stroke_options.line_width, c.line_width) << c.width << " at " << c.scale;
        EXPECT_FLOAT_EQ(p.paths[0].stroke_options.tolerance, 0.1f / c.scale);
        EXPECT_EQ(p.paths[0].half_width, 0.0f);  // solid: widths come at draw time
    }
    // Caps and joins from the flags; a miter factor below 1 bevels.
    Shape s;
    auto miter = line_style(20, sw::LineStyleFlag::MITER | (2 << 6) | (1 << 8));
    miter.miter_limit = swf::Fixed8::from_bits(3 * 256);
    s.stroke(miter, line(0, 0, 100, 0));
    auto low = miter;
    low.miter_limit = swf::Fixed8::from_bits(128);
    s.stroke(low, line(0, 0, 100, 0));
    s.stroke(line_style(20, sw::LineStyleFlag::JOIN_STYLE | (3 << 6)), line(0, 0, 100, 0));
    PreparedShape p = s.prepare();
    const auto& o0 = p.paths[0].stroke_options;
    EXPECT_EQ(o0.line_join, LineJoin::Miter);
    EXPECT_EQ(o0.miter_limit, 3.0f);
    EXPECT_EQ(o0.start_cap, LineCap::Square);
    EXPECT_EQ(o0.end_cap, LineCap::Butt);
    EXPECT_EQ(p.paths[0].start_cap, 2);
    EXPECT_EQ(p.paths[0].end_cap, 1);
    EXPECT_EQ(p.paths[1].stroke_options.line_join, LineJoin::Bevel);
    EXPECT_EQ(p.paths[1].stroke_options.miter_limit, 4.0f);
    EXPECT_EQ(p.paths[2].stroke_options.line_join, LineJoin::Bevel);
    EXPECT_EQ(p.paths[2].stroke_options.start_cap, LineCap::Butt);
    EXPECT_EQ(p.paths[2].stroke_options.end_cap, LineCap::Round);
}

// The per-vertex flags of a stroke key.
std::uint32_t flags_of(const StrokeData& d) { return static_cast<std::uint32_t>(d.key) / 524288u; }

TEST(ShapeMesh, StrokeKeysCarryVertexFlags) {
    const std::uint16_t square = (2 << 6) | (2 << 8), none = (1 << 6) | (1 << 8);
    {
        // A horizontal line with square caps (bevel joins, so no round flag).
        Shape s;
        s.stroke(line_style(70000, sw::LineStyleFlag::BEVEL | square), line(0, 0, 2000, 0));
        Mesh m = ShapeTessellator().tessellate(s.prepare());
        ASSERT_EQ(m.draws.size(), 1u);
        const Draw& d = m.draws[0];
        ASSERT_EQ(d.stroke_data.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            auto key = static_cast<std::uint32_t>(d.stroke_data[i].key);
            EXPECT_EQ(key % 65536u, 65535u);  // the width clamps
            EXPECT_EQ((key % 524288u) / 131072u, 3u);
            bool at_end = i >= 2;
            bool side1 = from_half_flushed(d.stroke_data[i].direction_y) > 0;
            std::uint32_t want = STROKE_HORIZONTAL | STROKE_SQUARE | (side1 == at_end ? STROKE_CAP : 0);
            EXPECT_EQ(flags_of(d.stroke_data[i]), want) << i;
        }
    }
    {
        // A vertical line with round caps and joins: the two side vertices at
        // each end carry no cap flag, the arc's vertices do.
        Shape s;
        s.stroke(line_style(200), line(0, 0, 0, 2000));
        Mesh m = ShapeTessellator().tessellate(s.prepare());
        const Draw& d = m.draws.at(0);
        ASSERT_GT(d.stroke_data.size(), 6u);
        int caps = 0;
        for (std::size_t i = 0; i < d.stroke_data.size(); ++i) {
            std::uint32_t f = flags_of(d.stroke_data[i]);
            EXPECT_EQ(f & (STROKE_ROUND | STROKE_VERTICAL), STROKE_ROUND | STROKE_VERTICAL) << i;
            EXPECT_EQ(f & STROKE_HORIZONTAL, 0u);
            caps += (f & STROKE_CAP) != 0;
        }
        EXPECT_EQ(caps, static_cast<int>(d.stroke_data.size()) - 4);
        EXPECT_EQ(flags_of(d.stroke_data[0]) & STROKE_CAP, 0u);
        EXPECT_EQ(flags_of(d.stroke_data[1]) & STROKE_CAP, 0u);
        EXPECT_NE(flags_of(d.stroke_data[2]) & STROKE_CAP, 0u);
    }
    {
        // A closed square has no ends: only the direction flags, and at each of its four miters two
        // corner vertices on the long direction, marked one for each of the corner's edges.
        Shape s;
        s.stroke(line_style(40, sw::LineStyleFlag::MITER | none), rect(0, 0, 400, 400), true);
        s.lines.back().miter_limit = swf::Fixed8::from_bits(4 * 256);
        Mesh m = ShapeTessellator().tessellate(s.prepare());
        int plus = 0, minus = 0;
        for (const auto& sd : m.draws.at(0).stroke_data) {
            std::uint32_t f = flags_of(sd);
            EXPECT_EQ(f & STROKE_SQUARE, 0u);
            EXPECT_NE(f & (STROKE_HORIZONTAL | STROKE_VERTICAL), 0u);
            const double n = std::hypot(from_half_flushed(sd.direction_x), from_half_flushed(sd.direction_y));
            if (f & STROKE_CAP) {
                EXPECT_NEAR(n, std::sqrt(2.0), 1e-3);
                ((f & STROKE_ROUND) ? plus : minus) += 1;
            } else {
                EXPECT_EQ(f & STROKE_ROUND, 0u);
            }
        }
        EXPECT_EQ(plus, 4);
        EXPECT_EQ(minus, 4);
    }
}

// Strokes whose miter limits differ are drawn under their own limits: each change of limit starts a
// run and a draw, a fill or round-joined stroke goes with the run before it, and every miter of every
// run gets its two corner vertices.
TEST(ShapeMesh, EachMiterLimitIsARunOfDraws) {
    Shape s;
    const double limits[] = {1.5, 4, 4, 10, 4};
    for (int k = 0; k < 5; ++k) {
        s.stroke(line_style(40, sw::LineStyleFlag::MITER), rect(k * 500, 0, 400, 400), true);
        s.lines.back().miter_limit = swf::Fixed8::from_bits(static_cast<std::int16_t>(limits[k] * 256));
        if (k == 1) s.fill(solid(4), rect(0, 600, 400, 400));
        if (k == 3) s.stroke(line_style(40), line(0, 900, 400, 900));
    }
    PreparedShape p = s.prepare();
    EXPECT_EQ(p.miter_limits, (std::vector<float>{1.5f, 4.0f, 10.0f, 4.0f}));
    std::vector<std::uint32_t> runs;
    for (const auto& path : p.paths) runs.push_back(path.miter_run);
    EXPECT_EQ(runs, (std::vector<std::uint32_t>{0, 1, 1, 1, 2, 2, 3}));
    Mesh m = ShapeTessellator().tessellate(p);
    std::vector<std::uint32_t> draw_runs;
    int corners = 0;
    for (const Draw& d : m.draws) {
        draw_runs.push_back(d.miter_run);
        for (const auto& sd : d.stroke_data) {
            const double n = std::hypot(from_half_flushed(sd.direction_x), from_half_flushed(sd.direction_y));
            corners += (flags_of(sd) & STROKE_CAP) != 0 && n > 1.01;
        }
    }
    // Run 1 holds a stroke, then (a fill after a stroke starting a draw) the fill and the next stroke.
    EXPECT_EQ(draw_runs, (std::vector<std::uint32_t>{0, 1, 1, 2, 3}));
    EXPECT_EQ(corners, 5 * 4 * 2);
}

TEST(ShapeMesh, StrokeReachOfAStroke) {
    // One 2-pixel stroke scaled both ways, directions of length 1.
    Shape s;
    s.stroke(line_style(40, (1 << 6) | (1 << 8)), line(0, 0, 2000, 0));
    Mesh m = ShapeTessellator().tessellate(s.prepare());
    EXPECT_EQ(m.stroke_reach.modes[3][0], 2.0f);
    EXPECT_EQ(m.stroke_reach.modes[3][1], 1.0f);
    EXPECT_EQ(m.stroke_reach.modes[0][1], -1.0f);
    EXPECT_NEAR(m.stroke_reach.pixels(1, 0, 0, 1), (2 + 0.525) / 2 * 1.0009765625 + 1, 1e-5);
    EXPECT_TRUE(std::isinf(m.stroke_reach.pixels(INFINITY, 0, 0, 1)));
    // A miter tip reaches further: sqrt 2 at a right angle.
    Shape k;
    auto l = line_style(40, sw::LineStyleFlag::MITER);
    l.miter_limit = swf::Fixed8::from_bits(4 * 256);
    k.stroke(l, {C::move_to(0, 0), C::line_to(2000, 0), C::line_to(2000, 2000)});
    Mesh mk = ShapeTessellator().tessellate(k.prepare());
    EXPECT_NEAR(mk.stroke_reach.modes[3][1], std::sqrt(2.0), 1e-3);
}

TEST(ShapeMesh, FailedPathIsDroppedAlone) {
    // At a negative scale an unscaled stroke's width is negative: the stroke
    // is dropped and the fill stays.
    pennon::testing::ScopedCapture log;
    Shape s;
    s.fill(solid(1), rect(0, 0, 200, 200));
    s.stroke(line_style(40, sw::LineStyleFlag::NO_H_SCALE | sw::LineStyleFlag::NO_V_SCALE), line(0, 0, 2000, 0));
    Mesh m = ShapeTessellator().tessellate(s.prepare(-1.0f));
    auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, pennon::log::Level::Error);
    EXPECT_EQ(lines[0].target, "pennon_render::tessellator");
    EXPECT_EQ(lines[0].message, "Tessellation failure: line width -4");
    ASSERT_EQ(m.draws.size(), 1u);
    EXPECT_EQ(m.draws[0].indices.size(), 6u);
    EXPECT_TRUE(m.draws[0].stroke_data.empty());
}

TEST(ShapeMesh, TessellatorIsReusable) {
    Shape a, b;
    a.fill(gradient(0), rect(0, 0, 200, 200));
    a.stroke(line_style(40), line(0, 0, 2000, 0));
    b.fill(solid(3), rect(0, 0, 200, 200));
    ShapeTessellator t;
    Mesh first = t.tessellate(a.prepare());
    Mesh second = t.tessellate(b.prepare());
    Mesh fresh = ShapeTessellator().tessellate(b.prepare());
    ASSERT_EQ(second.draws.size(), 1u);
    EXPECT_EQ(second.draws[0].indices, fresh.draws[0].indices);
    EXPECT_EQ(second.stroke_reach.modes, fresh.stroke_reach.modes);
    EXPECT_EQ(first.draws.size(), 2u);
}

TEST(TessPathConversion, Walks) {
    using V = Verb;
    struct Case {
        std::vector<C> commands;
        bool closed;
        std::vector<Verb> verbs;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        // Without a MoveTo the subpath starts at the origin.
        {{C::line_to(20, 40)}, false, {V::Begin, V::Line, V::End}, {{0, 0}, {1, 2}}},
        {{C::move_to(20, 0), C::line_to(40, 0)},
         true,
         {V::Begin, V::Line, V::Line, V::Close},
         {{1, 0}, {2, 0}, {1, 0}}},
        // A MoveTo ends the open subpath; a last MoveTo ends the walk.
        {{C::move_to(0, 0), C::quad_to(20, 20, 40, 0), C::move_to(60, 0), C::cubic_to(1, 2, 3, 4, 5, 6),
          C::move_to(8, 8)},
         true,
         {V::Begin, V::Quadratic, V::End, V::Begin, V::Cubic, V::End},
         {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {0.05f, 0.1f}, {0.15f, 0.2f}, {0.25f, 0.3f}}},
        {{C::move_to(0, 0), C::move_to(20, 20)}, false, {}, {}},
        {{}, true, {}, {}},
    };
    for (const Case& c : cases) {
        TessPath p = pennon_path_to_tess_path(c.commands, c.closed);
        EXPECT_EQ(p.verbs, c.verbs);
        EXPECT_EQ(p.points, c.points);
    }
    // Twips to pixels in 64 bits, then to 32.
    TessPath big = pennon_path_to_tess_path(std::vector<C>{C::line_to(2147483647, -2147483647 - 1)}, false);
    EXPECT_EQ(big.points[1].x, static_cast<float>(2147483647 / 20.0));
    EXPECT_EQ(big.points[1].y, static_cast<float>(-2147483648.0 / 20.0));
}

TEST(HalfFloat, RoundsToNearestEven) {
    struct Case {
        float v;
        std::uint16_t h;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {INFINITY, 0x7C00},
        {1.0f + 1.0f / 2048, 0x3C00},  // a tie goes to the even neighbour
        {1.0f + 3.0f / 2048, 0x3C02},
        {std::ldexp(1.0f, -14), 0x0400},  // the smallest normal
        {std::ldexp(1.0f, -24), 0x0001},  // the smallest subnormal
        {std::ldexp(1.0f, -26), 0x0000},
        {std::sqrt(2.0f), 0x3DA8},
    };
    for (const Case& c : cases) EXPECT_EQ(to_half(c.v), c.h) << c.v;
    EXPECT_EQ(to_half(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(to_half(NAN) & 0x03FF, 0);
    EXPECT_EQ(from_half_flushed(0x3C00), 1.0f);
    EXPECT_EQ(from_half_flushed(0xC000), -2.0f);
    EXPECT_EQ(from_half_flushed(0x0001), 0.0f);  // subnormals read as 0
    EXPECT_EQ(from_half_flushed(0x03FF), 0.0f);
    EXPECT_EQ(from_half_flushed(0x0400), std::ldexp(1.0f, -14));
    EXPECT_TRUE(std::isinf(from_half_flushed(0x7C00)));
}

}  // namespace
}  // namespace pennon_render::tessellate::tessellate_mesh_test
