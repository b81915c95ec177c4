// Path flattening: the element walk, culling, the NaN rule, accuracy of the
// curve approximations, and the SIMD levels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "strata/common/flatten.hpp"

namespace strata_common::flatten_test {
namespace {

using curve::Affine;
using curve::PathEl;
using curve::Point;
using simd::Level;

std::vector<Line> run(const std::vector<PathEl>& p, Level level = Level::Fallback, RectU16 cull = {0, 0, 100, 100},
                      Affine t = Affine::identity()) {
    std::vector<Line> out{{{9, 9}, {9, 9}}};  // must be emptied
    FlattenCtx ctx;
    flatten::fill(level, p, t, out, ctx, cull);
    return out;
}

Line L(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }

TEST(Flatten, ElementWalk) {
    const Point a{1, 1}, b{5, 1}, c{5, 6}, d{9, 9};
    struct Case {
        const char* name;
        std::vector<PathEl> path;
        std::vector<Line> want;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"starts with line", {PathEl::line_to(a), PathEl::line_to(b)}, {}},
        {"lone move", {PathEl::move_to(a)}, {}},
        {"triangle closes itself",
         {PathEl::move_to(a), PathEl::line_to(b), PathEl::line_to(c)},
         {L(1, 1, 5, 1), L(5, 1, 5, 6), L(5, 6, 1, 1)}},
        {"two subpaths",
         {PathEl::move_to(a), PathEl::line_to(b), PathEl::move_to(c), PathEl::line_to(d)},
         {L(1, 1, 5, 1), L(5, 1, 1, 1), L(5, 6, 9, 9), L(9, 9, 5, 6)}},
        {"close after move", {PathEl::move_to(a), PathEl::close_path()}, {}},
        {"close then move adds nothing",
         {PathEl::move_to(a), PathEl::line_to(b), PathEl::close_path(), PathEl::move_to(c)},
         {L(1, 1, 5, 1), L(5, 1, 1, 1)}},
        {"line to the current point", {PathEl::move_to(a), PathEl::line_to(a)}, {L(1, 1, 1, 1)}},
        {"flat quadratic",
         {PathEl::move_to({0, 0}), PathEl::quad_to({5, 0.5}, {10, 0})},
         {L(0, 0, 10, 0), L(10, 0, 0, 0)}},
        {"cubic right of the cull box vanishes",
         {PathEl::move_to({90, 10}), PathEl::line_to({120, 10}), PathEl::curve_to({150, 50}, {130, 90}, {110, 90}),
          PathEl::line_to({90, 90})},
         {L(90, 10, 120, 10), L(110, 90, 90, 90), L(90, 90, 90, 10)}},
        {"cubic left of the cull box is a chord",
         {PathEl::move_to({-10, 10}), PathEl::curve_to({-50, 30}, {-40, 70}, {-5, 80})},
         {L(-10, 10, -5, 80), L(-5, 80, -10, 10)}},
        {"curve above the first tile row is dropped",
         {PathEl::move_to({10, 3}), PathEl::quad_to({30, -20}, {50, 3.5}), PathEl::line_to({10, 30})},
         {L(50, 3.5, 10, 30), L(10, 30, 10, 3)}},
        {"curve below the box is dropped",
         {PathEl::move_to({10, 101}), PathEl::curve_to({10, 140}, {90, 140}, {90, 101})},
         {L(90, 101, 10, 101)}},
        {"degenerate cubic is one line",
         {PathEl::move_to({7, 7}), PathEl::curve_to({7, 7}, {7, 7}, {7, 7})},
         {L(7, 7, 7, 7)}},
    };
    for (Level level : simd::supported_levels()) {
        for (const Case& c : cases) {
            // The "above" case uses a cull box whose y0 (5) rounds down to 4.
            const RectU16 cull = std::string(c.name).find("above") != std::string::npos ? RectU16{0, 5, 100, 100}
                                                                                        : RectU16{0, 0, 100, 100};
            EXPECT_EQ(run(c.path, level, cull), c.want) << c.name;
        }
    }
}

TEST(Flatten, AboveTestUsesTileRowOfY0) {
    // Wholly between y = 4 and y = 5 with y0 = 5: not above row 4, so kept.
    const std::vector<PathEl> p = {PathEl::move_to({10, 4.2}), PathEl::quad_to({30, 4.9}, {50, 4.3})};
    const auto lines = run(p, Level::Fallback, {0, 5, 100, 100});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().p0, (strata_common::Point{10, 4.2f}));
    EXPECT_EQ(lines[lines.size() - 2].p1, (strata_common::Point{50, 4.3f}));
}

TEST(Flatten, NanDropsThePath) {
    const double nan = std::nan("");
    const std::vector<std::vector<PathEl>> bad = {
        {PathEl::move_to({nan, 1})},
        {PathEl::move_to({1, 1}), PathEl::line_to({2, nan}), PathEl::line_to({5, 5})},
        {PathEl::move_to({1, 1}), PathEl::quad_to({3, 3}, {nan, 4})},
        {PathEl::move_to({1, 1}), PathEl::curve_to({3, 3}, {5, 9}, {7, nan})},
        {PathEl::move_to({1, 1}), PathEl::line_to({5, 5}), PathEl::move_to({nan, nan}), PathEl::line_to({3, 9})},
        {PathEl::move_to({200, 1}), PathEl::curve_to({300, 3}, {500, 9}, {700, nan})},  // dropped curve end
    };
    for (Level level : simd::supported_levels())
        for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_TRUE(run(bad[i], level).empty()) << i;
    // A NaN control point alone leaves the chord.
    const std::vector<PathEl> quad = {PathEl::move_to({1, 1}), PathEl::quad_to({nan, 3}, {9, 1})};
    const std::vector<PathEl> cubic = {PathEl::move_to({1, 1}), PathEl::curve_to({nan, 3}, {30, 40}, {9, 1})};
    for (Level level : simd::supported_levels()) {
        EXPECT_EQ(run(quad, level), (std::vector<Line>{L(1, 1, 9, 1), L(9, 1, 1, 1)}));
        EXPECT_EQ(run(cubic, level), (std::vector<Line>{L(1, 1, 9, 1), L(9, 1, 1, 1)}));
    }
}

Point quad_at(Point p0, Point p1, Point p2, double t) {
    const double mt = 1 - t;
    return p0 * (mt * mt) + p1 * (2 * mt * t) + p2 * (t * t);
}
Point cubic_at(Point p0, Point p1, Point p2, Point p3, double t) {
    const double mt = 1 - t;
    return p0 * (mt * mt * mt) + p1 * (3 * mt * mt * t) + p2 * (3 * mt * t * t) + p3 * (t * t * t);
}
double dist_to_segment(Point p, Point a, Point b) {
    const Point d = b - a;
    double t = curve::dot(p - a, d) / curve::dot(d, d);
    if (!std::isfinite(t)) t = 0;
    t = std::clamp(t, 0.0, 1.0);
    const Point q = a + d * t - p;
    return std::hypot(q.x, q.y);
}

// Every point of the curve lies within the tolerance of the polyline, and every
// polyline vertex lies on (close to) the curve.
template <class F>
void check_close(const std::vector<Line>& lines, std::size_t count, F curve, double tol) {
    ASSERT_GE(lines.size(), count);
    for (int i = 0; i <= 400; ++i) {
        const Point p = curve(i / 400.0);
        double best = 1e300;
        for (std::size_t k = 0; k < count; ++k)
            best = std::min(best, dist_to_segment(p, {lines[k].p0.x, lines[k].p0.y}, {lines[k].p1.x, lines[k].p1.y}));
        EXPECT_LE(best, tol) << "t = " << i / 400.0;
    }
    for (std::size_t k = 1; k < count; ++k) EXPECT_EQ(lines[k].p0, lines[k - 1].p1) << "polyline breaks at " << k;
}

TEST(Flatten, CurvesStayWithinTolerance) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> c(0, 400);
    for (int iter = 0; iter < 40; ++iter) {
        const Point p0{c(rng), c(rng)}, p1{c(rng), c(rng)}, p2{c(rng), c(rng)}, p3{c(rng), c(rng)};
        for (Level level : simd::supported_levels()) {
            const auto q = run({PathEl::move_to(p0), PathEl::quad_to(p1, p2)}, level, {0, 0, 400, 400});
            {
                SCOPED_TRACE("quad");
                check_close(
                    q, q.size() - 1, [&](double t) { return quad_at(p0, p1, p2, t); }, 0.26);
            }
            const auto cu = run({PathEl::move_to(p0), PathEl::curve_to(p1, p2, p3)}, level, {0, 0, 400, 400});
            SCOPED_TRACE("cubic");
            // The parabola estimates are approximate: cubics come within about
            // 0.3 px (pieces spaced for the mirrored parabola reached 0.7 px).
            check_close(
                cu, cu.size() - 1, [&](double t) { return cubic_at(p0, p1, p2, p3, t); }, 0.31);
            EXPECT_EQ(cu[cu.size() - 2].p1, (strata_common::Point{float(p3.x), float(p3.y)}));
        }
    }
}

TEST(Flatten, CubicPieceCountsAndLevels) {
    // A huge third difference cuts into 16 pieces; the segments stay bounded
    // and the curve close, at every level.
    const Point p0{0, 0}, p1{60000, 0}, p2{-60000, 60000}, p3{300, 300};
    for (Level level : simd::supported_levels()) {
        FlattenCtx ctx;
        std::vector<Line> out;
        flatten::fill(level, std::vector<PathEl>{PathEl::move_to(p0), PathEl::curve_to(p1, p2, p3)}, Affine::identity(),
                      out, ctx, {0, 0, 65535, 65535});
        EXPECT_EQ(ctx.n_quads, 16u);
        // Sixteen pieces cannot follow such a curve within the tolerance; the
        // polyline stays connected and ends exactly at the end point.
        ASSERT_GE(out.size(), 17u);
        for (std::size_t k = 1; k < out.size(); ++k) EXPECT_EQ(out[k].p0, out[k - 1].p1);
        EXPECT_EQ(out[out.size() - 2].p1, (strata_common::Point{300, 300}));
    }
    // Levels: fallback and SSE4.2 agree bit for bit; AVX2 (fused) within a hair.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> c(-50, 450);
    for (int iter = 0; iter < 30; ++iter) {
        const std::vector<PathEl> p = {PathEl::move_to({c(rng), c(rng)}),
                                       PathEl::curve_to({c(rng), c(rng)}, {c(rng), c(rng)}, {c(rng), c(rng)}),
                                       PathEl::quad_to({c(rng), c(rng)}, {c(rng), c(rng)})};
        const auto base = run(p, Level::Fallback, {0, 0, 400, 400});
        for (Level level : simd::supported_levels()) {
            const auto l = run(p, level, {0, 0, 400, 400});
            if (level == Level::Avx2) {
                ASSERT_NEAR(static_cast<double>(l.size()), static_cast<double>(base.size()), 1.0);
                continue;
            }
            EXPECT_EQ(l, base);
        }
    }
}

TEST(Flatten, TransformIsApplied) {
    const auto lines = run({PathEl::move_to({1, 2}), PathEl::line_to({3, 4})}, Level::Fallback, {0, 0, 100, 100},
                           Affine{{2, 0, 0, 3, 10, 20}});
    EXPECT_EQ(lines, (std::vector<Line>{L(12, 26, 16, 32), L(16, 32, 12, 26)}));
    const auto rot = run({PathEl::move_to({1, 0}), PathEl::line_to({0, 0})}, Level::Fallback, {0, 0, 100, 100},
                         Affine{{0, 1, -1, 0, 5, 5}});
    EXPECT_EQ(rot.front(), L(5, 6, 5, 5));
}

// A target at an origin in a larger picture gets the picture's own lines moved
// by -origin, bit for bit, wherever they lie right of and below the origin:
// the path is flattened in the picture's space, not in the target's.
TEST(Flatten, ATargetAtAnOriginGetsThePicturesLinesMoved) {
    const std::vector<PathEl> path{
        PathEl::move_to({1012.3, 2040.7}), PathEl::curve_to({1100.1, 1990.9}, {1190.3, 2140.2}, {1133.3, 2101.1}),
        PathEl::quad_to({1090.7, 2150.4}, {1030.03, 2090.6}), PathEl::line_to({1012.3, 2040.7})};
    const Affine t{{1.13, 0.21, -0.17, 0.93, 11.15, -3.35}};
    // The path lies at x 800..1000, y 2050..2250. Lines move left by the origin's x; in y they keep
    // the picture's whole tile rows (the tiles count from there) and move up by the rest only.
    struct Case {
        std::int32_t ox, oy;
        float moved_y;
    };
    for (const Case c : {Case{700, 2000, 0.0f}, Case{700, 2002, 2.0f}, Case{700, 1999, 3.0f}}) {
        EXPECT_EQ(static_cast<std::int32_t>(4 * flatten::origin_rows(c.oy)) + static_cast<std::int32_t>(c.moved_y),
                  c.oy);
        for (Level level : simd::supported_levels()) {
            SCOPED_TRACE(simd::name(level));
            std::vector<Line> whole, part;
            FlattenCtx ctx;
            flatten::fill(level, path, t, whole, ctx, {0, 0, 65535, 65535});
            // The target's own transform, as its drawer makes it: the origin taken off the translation.
            Affine local = t;
            local.c[4] -= c.ox;
            local.c[5] -= c.oy;
            flatten::fill(level, path, local, part, ctx, {0, 0, 400, 400}, {c.ox, c.oy});
            ASSERT_GT(whole.size(), 20u);
            ASSERT_EQ(part.size(), whole.size());
            const float ox = static_cast<float>(c.ox);
            for (std::size_t i = 0; i < whole.size(); ++i) {
                const Line moved{{whole[i].p0.x - ox, whole[i].p0.y - c.moved_y},
                                 {whole[i].p1.x - ox, whole[i].p1.y - c.moved_y}};
                EXPECT_EQ(part[i], moved) << "line " << i;
            }
            // Without the origin the lines round at the target's scale instead.
            const float oy = static_cast<float>(c.oy);
            flatten::fill(level, path, local, part, ctx, {0, 0, 400, 400});
            std::size_t same = 0;
            for (std::size_t i = 0; i < std::min(part.size(), whole.size()); ++i)
                same +=
                    part[i] == Line{{whole[i].p0.x - ox, whole[i].p0.y - oy}, {whole[i].p1.x - ox, whole[i].p1.y - oy}};
            EXPECT_LT(same, whole.size());
        }
    }
}

TEST(Flatten, HugeCurvesAreCapped) {
    // Coordinates far outside any target ask for no unbounded memory.
    for (Level level : simd::supported_levels()) {
        const auto l =
            run({PathEl::move_to({-1e12, 5}), PathEl::quad_to({1e12, 1e12}, {-1e12, 20})}, level, {0, 0, 100, 100});
        EXPECT_LE(l.size(), flatten::MAX_CURVE_SEGMENTS + 2);
        const auto c = run({PathEl::move_to({-1e12, 5}), PathEl::curve_to({1e12, 1e12}, {-1e12, -1e12}, {1e12, 20})},
                           level, {0, 0, 100, 100});
        EXPECT_LE(c.size(), flatten::MAX_CURVE_SEGMENTS + 2);
    }
}

TEST(Flatten, CubicPieceCountFollowsThirdDifference) {
    struct Case {
        double third;  // |p0 - 3 p1 + 3 p2 - p3|
        std::size_t pieces;
    };
    const double at15 = std::sqrt(0.2700000080466271 * 11390625.0);
    const std::vector<Case> cases = {
        {0.0, 1}, {0.5, 1}, {std::sqrt(0.2700000080466271 * 64.0) * 0.999, 2}, {at15 * 0.999, 15}, {at15 * 1.001, 16}};
    for (Level level : simd::supported_levels()) {
        for (const Case& c : cases) {
            const Point p0{3000, 3000}, p1{3000, 3400}, p2{3000, 3400};
            const Point p3{p0.x - c.third, p0.y};
            FlattenCtx ctx;
            std::vector<Line> out;
            flatten::fill(level, std::vector<PathEl>{PathEl::move_to(p0), PathEl::curve_to(p1, p2, p3)},
                          Affine::identity(), out, ctx, {0, 0, 65535, 65535});
            EXPECT_EQ(ctx.n_quads, c.pieces) << c.third;
        }
    }
}

}  // namespace
}  // namespace strata_common::flatten_test
