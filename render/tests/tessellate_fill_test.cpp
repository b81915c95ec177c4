#include "render/tessellate_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "render/hit_test.hpp"

namespace pennon_render::tessellate::tessellate_fill_test {
namespace {

using C = DrawCommand;
using P = swf::Point<std::int32_t>;

// How many triangles of the mesh hold the point (pixels); samples never sit on
// a triangle edge in these tests (see below).
int coverage(const FillMesh& m, double x, double y) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const FillVertex& a = m.vertices[m.indices[i]];
        const FillVertex& b = m.vertices[m.indices[i + 1]];
        const FillVertex& c = m.vertices[m.indices[i + 2]];
        auto side = [&](const FillVertex& p, const FillVertex& q) {
            return (double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x);
        };
        double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) ++n;
    }
    return n;
}

// Rasterises the triangles on a grid and checks every sample against the exact
// hit test: covered once inside, never outside. Samples within `margin` twips of
// the outline (where flattening or a shared edge decides) are skipped.
void expect_exact_cover(const std::vector<C>& path, FillRule rule, int x0, int y0, int x1, int y1, int step,
                        double margin, float tol = 0.1f) {
    FillTessellator t;
    FillMesh m;
    t.fill(path, rule, tol, m);
    int checked = 0;
    for (int y = y0 + 7; y < y1; y += step) {
        for (int x = x0 + 3; x < x1; x += step) {
            P p{x, y};
            if (draw_command_stroke_hit_test(path, static_cast<std::int32_t>(margin * 2), p,
                                             Matrix{0, 0, 0, 0, {}, {}}))
                continue;
            bool inside = draw_command_fill_hit_test(path, p, rule);
            int n = coverage(m, x / 20.0, y / 20.0);
            ASSERT_EQ(n, inside ? 1 : 0) << "at " << x << "," << y << " rule " << fill_rule_name(rule);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

std::vector<C> rect(int x0, int y0, int x1, int y1, bool cw) {
    if (cw) return {C::move_to(x0, y0), C::line_to(x1, y0), C::line_to(x1, y1), C::line_to(x0, y1), C::line_to(x0, y0)};
    return {C::move_to(x0, y0), C::line_to(x0, y1), C::line_to(x1, y1), C::line_to(x1, y0), C::line_to(x0, y0)};
}

TEST(FillTessellation, HolesUnderBothRules) {
    for (bool inner_cw : {false, true}) {
        auto path = rect(0, 0, 2000, 2000, true);
        auto inner = rect(500, 500, 1500, 1500, inner_cw);
        path.insert(path.end(), inner.begin(), inner.end());
        for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
            expect_exact_cover(path, rule, -100, -100, 2100, 2100, 41, 2);
    }
}

TEST(FillTessellation, SelfIntersectingStarAndBowTie) {
    std::vector<C> star;
    for (int i = 0; i <= 5; ++i) {
        int k = (i * 2) % 5;
        int x = int(std::lround(2000 * std::sin(2 * M_PI * k / 5)));
        int y = int(std::lround(-2000 * std::cos(2 * M_PI * k / 5)));
        star.push_back(i == 0 ? C::move_to(x, y) : C::line_to(x, y));
    }
    for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
        expect_exact_cover(star, rule, -2100, -2100, 2100, 2100, 37, 2);
    std::vector<C> bow = {C::move_to(0, 0), C::line_to(2000, 2000), C::line_to(2000, 0), C::line_to(0, 2000)};
    for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
        expect_exact_cover(bow, rule, -100, -100, 2100, 2100, 29, 2);
}

TEST(FillTessellation, CurvesWithinTolerance) {
    // A circle of quadratic arcs with a curved hole; samples more than the
    // flattening tolerance (0.1 px = 2 twips) from the outline must agree.
    std::vector<C> path = {C::move_to(0, -2000),
                           C::quad_to(2000, -2000, 2000, 0),
                           C::quad_to(2000, 2000, 0, 2000),
                           C::quad_to(-2000, 2000, -2000, 0),
                           C::quad_to(-2000, -2000, 0, -2000),
                           C::move_to(0, -800),
                           C::quad_to(-800, -800, -800, 0),
                           C::quad_to(-800, 800, 0, 800),
                           C::quad_to(800, 800, 800, 0),
                           C::quad_to(800, -800, 0, -800)};
    for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
        expect_exact_cover(path, rule, -2100, -2100, 2100, 2100, 31, 3);
    std::vector<C> cubic = {C::move_to(0, 0), C::cubic_to(0, 3000, 3000, -1000, 3000, 2000), C::line_to(0, 0)};
    expect_exact_cover(cubic, FillRule::NonZero, -100, -1100, 3100, 2100, 33, 4);
}

TEST(FillTessellation, RandomPolygons) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> c(0, 3000);
    for (int round = 0; round < 20; ++round) {
        std::vector<C> path;
        int n = 3 + int(rng() % 12);
        for (int i = 0; i < n; ++i) path.push_back(i == 0 ? C::move_to(c(rng), c(rng)) : C::line_to(c(rng), c(rng)));
        for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
            expect_exact_cover(path, rule, 0, 0, 3000, 3000, 53, 2);
    }
    // Several crossing subpaths of many corners, some curved: regions start,
    // merge and end all over.
    for (int round = 0; round < 6; ++round) {
        std::vector<C> path;
        for (int sub = 0; sub < 3; ++sub) {
            int n = 10 + int(rng() % 30);
            int x0 = c(rng), y0 = c(rng);
            path.push_back(C::move_to(x0, y0));
            for (int i = 1; i < n; ++i) {
                if (rng() % 3 == 0) path.push_back(C::quad_to(c(rng), c(rng), c(rng), c(rng)));
                else path.push_back(C::line_to(c(rng), c(rng)));
            }
            path.push_back(C::line_to(x0, y0));  // the hit test closes only what is closed
        }
        for (auto rule : {FillRule::EvenOdd, FillRule::NonZero})
            expect_exact_cover(path, rule, 0, 0, 3000, 3000, 47, 3);
    }
}

TEST(FillTessellation, MonotoneRegionsNeedFewTriangles) {
    // A convex polygon of n corners is one region: n - 2 triangles, however many
    // bands its corners cut.
    for (int n : {3, 4, 7, 16, 64}) {
        std::vector<C> path;
        for (int i = 0; i <= n; ++i) {
            double a = 2 * M_PI * (i % n) / n + 0.1;
            int x = int(std::lround(3000 * std::cos(a))), y = int(std::lround(3000 * std::sin(a)));
            path.push_back(i == 0 ? C::move_to(x, y) : C::line_to(x, y));
        }
        FillTessellator t;
        FillMesh m;
        t.fill(path, FillRule::NonZero, 0.1f, m);
        EXPECT_EQ(m.indices.size(), 3u * (n - 2)) << n;
        EXPECT_EQ(m.vertices.size(), std::size_t(n)) << n;
    }
    // A square with a square hole: eight corners, eight triangles, and one more
    // where each of the hole's corners meets the side of the region across its
    // top or bottom: no corner of a triangle sits inside another's side.
    auto path = rect(0, 0, 2000, 2000, true);
    auto inner = rect(500, 500, 1500, 1500, false);
    path.insert(path.end(), inner.begin(), inner.end());
    FillTessellator t;
    FillMesh m;
    t.fill(path, FillRule::EvenOdd, 0.1f, m);
    EXPECT_EQ(m.indices.size(), 3u * 12);
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (std::size_t e = 0; e < 3; ++e) {
            const FillVertex a = m.vertices[m.indices[i + e]], b = m.vertices[m.indices[i + (e + 1) % 3]];
            for (const FillVertex& v : m.vertices) {
                const bool on_line = (v.x - a.x) * (b.y - a.y) == (v.y - a.y) * (b.x - a.x);
                const bool between = std::min(a.x, b.x) <= v.x && v.x <= std::max(a.x, b.x) &&
                                     std::min(a.y, b.y) <= v.y && v.y <= std::max(a.y, b.y);
                const bool corner = (v.x == a.x && v.y == a.y) || (v.x == b.x && v.y == b.y);
                EXPECT_FALSE(on_line && between && !corner) << "a corner at " << v.x << "," << v.y;
            }
        }
}

TEST(FillTessellation, TooComplexPathIsRefusedWhole) {
    // A star of 151 long crossing edges: some 11000 crossings, over this tessellator's budget.
    std::vector<C> star;
    const int n = 151;
    for (int i = 0; i <= n; ++i) {
        int k = (i * 75) % n;
        double a = 2 * M_PI * k / n;
        star.push_back(i == 0 ? C::move_to(int(std::lround(2000 * std::cos(a))), int(std::lround(2000 * std::sin(a))))
                              : C::line_to(int(std::lround(2000 * std::cos(a))), int(std::lround(2000 * std::sin(a)))));
    }
    FillTessellator t(50000);
    FillMesh m;
    auto square = rect(0, 0, 200, 200, true);
    ASSERT_TRUE(t.fill(pennon_path_to_tess_path(square, true), FillRule::NonZero, 0.1f, m).has_value());
    const FillMesh before = m;
    auto r = t.fill(pennon_path_to_tess_path(star, true), FillRule::NonZero, 0.1f, m);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, TessError::Kind::TooComplex);
    EXPECT_EQ(r.error().text, "fill of 151 edges too complex");
    EXPECT_EQ(m.vertices.size(), before.vertices.size());
    EXPECT_EQ(m.indices, before.indices);
    // The same tessellator goes on with the next path, and the default budget takes the star.
    ASSERT_TRUE(t.fill(pennon_path_to_tess_path(square, true), FillRule::NonZero, 0.1f, m).has_value());
    EXPECT_EQ(m.indices.size(), 2 * before.indices.size());
    FillMesh whole;
    EXPECT_TRUE(
        FillTessellator().fill(pennon_path_to_tess_path(star, true), FillRule::NonZero, 0.1f, whole).has_value());
    EXPECT_FALSE(whole.indices.empty());
}

TEST(FillTessellation, DegenerateGivesNothing) {
    FillTessellator t;
    FillMesh m;
    t.fill(std::vector<C>{C::move_to(0, 0), C::line_to(100, 0), C::line_to(200, 0)}, FillRule::NonZero, 0.1f, m);
    t.fill(std::vector<C>{C::move_to(0, 0)}, FillRule::NonZero, 0.1f, m);
    t.fill(std::span<const C>{}, FillRule::EvenOdd, 0.1f, m);
    EXPECT_TRUE(m.indices.empty());
}

}  // namespace
}  // namespace pennon_render::tessellate::tessellate_fill_test
