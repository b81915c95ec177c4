#include "render/tessellate_stroke.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace pennon_render::tessellate::tessellate_stroke_test {
namespace {

using C = DrawCommand;
constexpr double PI = std::numbers::pi;

struct D {
    double x, y;
};
D operator+(D a, D b) { return {a.x + b.x, a.y + b.y}; }
D operator-(D a, D b) { return {a.x - b.x, a.y - b.y}; }
D operator*(D a, double k) { return {a.x * k, a.y * k}; }
double dot(D a, D b) { return a.x * b.x + a.y * b.y; }
double cross(D a, D b) { return a.x * b.y - a.y * b.x; }
D unit(D a) { return a * (1.0 / std::sqrt(dot(a, a))); }
D left(D d) { return {d.y, -d.x}; }

// Points of a convex polygon (either winding) hold p.
bool in_convex(std::initializer_list<D> poly, D p) {
    std::vector<D> v(poly);
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        double c = cross(v[(i + 1) % v.size()] - v[i], p - v[i]);
        pos = pos || c > 1e-12;
        neg = neg || c < -1e-12;
    }
    return !(pos && neg);
}

// The tessellated stroke with every vertex pushed out to the half width.
struct Placed {
    std::vector<D> pts;
    std::vector<std::uint32_t> idx;
    int coverage(D p) const {
        int n = 0;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            D a = pts[idx[i]], b = pts[idx[i + 1]], c = pts[idx[i + 2]];
            double s0 = cross(b - a, p - a), s1 = cross(c - b, p - b), s2 = cross(a - c, p - c);
            if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++n;
        }
        return n;
    }
};

Placed place(const StrokeGeometry& g, double hw) {
    Placed p;
    for (const auto& v : g.vertices)
        p.pts.push_back({v.position.x + v.direction.x * hw, v.position.y + v.direction.y * hw});
    p.idx = g.indices;
    return p;
}

StrokeGeometry run(const std::vector<C>& path, bool closed, const StrokeOptions& o) {
    StrokeTessellator t;
    StrokeGeometry g;
    auto r = t.stroke(pennon_path_to_tess_path(path, closed), o, g);
    EXPECT_TRUE(r.has_value());
    return g;
}

// The exact stroke region of a polyline (pixels): segment bodies, joins and caps.
std::function<bool(D)> reference(std::vector<D> pts, bool closed, const StrokeOptions& o, bool curve = false) {
    double hw = o.line_width / 2.0;
    return [=](D p) {
        std::size_t n = pts.size();
        auto disk = [&](D c) { return dot(p - c, p - c) <= hw * hw; };
        if (n == 1) {
            if (o.start_cap == LineCap::Round) return disk(pts[0]);
            if (o.start_cap == LineCap::Square)
                return std::fabs(p.x - pts[0].x) <= hw && std::fabs(p.y - pts[0].y) <= hw;
            return false;
        }
        std::size_t segs = closed ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            D a = pts[i], b = pts[(i + 1) % n];
            if (p.x < std::min(a.x, b.x) - hw || p.x > std::max(a.x, b.x) + hw || p.y < std::min(a.y, b.y) - hw ||
                p.y > std::max(a.y, b.y) + hw)
                continue;
            D d = unit(b - a);
            double along = dot(p - a, d), len = std::sqrt(dot(b - a, b - a));
            if (std::fabs(cross(d, p - a)) <= hw && along >= 0 && along <= len) return true;
        }
        auto cap = [&](D at, D d, LineCap c) {  // d points away from the stroke
            if (c == LineCap::Round) return disk(at);
            if (c == LineCap::Square) {
                double along = dot(p - at, d);
                return std::fabs(cross(d, p - at)) <= hw && along >= 0 && along <= hw;
            }
            return false;
        };
        if (!closed) {
            if (cap(pts[0], unit(pts[0] - pts[1]), o.start_cap)) return true;
            if (cap(pts[n - 1], unit(pts[n - 1] - pts[n - 2]), o.end_cap)) return true;
        }
        for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
            D P = pts[i];
            if (std::fabs(p.x - P.x) > hw * (o.miter_limit + 2) || std::fabs(p.y - P.y) > hw * (o.miter_limit + 2))
                continue;
            D d0 = unit(P - pts[(i + n - 1) % n]), d1 = unit(pts[(i + 1) % n] - P);
            // A curve's corners are round; a cusp of it is the only one that shows.
            if (curve ? dot(d0, d1) < 0.9 : o.line_join == LineJoin::Round) {
                if (disk(P)) return true;
                continue;
            }
            double s = cross(d0, d1) >= 0 ? 1 : -1;
            D o0 = P + left(d0) * (s * hw), o1 = P + left(d1) * (s * hw);
            // A finely cut curve sweeps its normals: the wedges between them are
            // bevels too small to matter.
            if (curve || o.line_join == LineJoin::Bevel) {
                if (in_convex({P, o0, o1}, p)) return true;
                continue;
            }
            D sum = left(d0) + left(d1);
            double c = std::sqrt(dot(sum, sum)) / 2;
            if (c > 1e-9 && 1 / c <= o.miter_limit) {
                D tip = P + unit(sum) * (s * hw / c);
                if (in_convex({P, o0, tip, o1}, p)) return true;
            } else {
                D axis = c > 1e-9 ? unit(sum) * s : d0;
                double sinh = std::sqrt(1 - c * c);
                double u = (o.miter_limit - c) / sinh;
                D c0 = o0 + d0 * (u * hw), c1 = o1 - d1 * (u * hw);
                (void)axis;
                if (in_convex({P, o0, c0, c1, o1}, p)) return true;
            }
        }
        return false;
    };
}

// Samples a grid; where the reference is the same all around a sample (within
// `margin`), the triangles must cover it (exactly once when `no_overlap`) or not at all.
void expect_cover(const Placed& mesh, const std::function<bool(D)>& inside, double x0, double y0, double x1, double y1,
                  double step, double margin, bool no_overlap, const std::string& what) {
    int checked = 0, inside_count = 0;
    for (double y = y0 + 0.37; y < y1; y += step) {
        for (double x = x0 + 0.21; x < x1; x += step) {
            D p{x, y};
            bool in = inside(p);
            bool settled = true;
            for (int k = 0; k < 8 && settled; ++k) {
                double a = k * PI / 4;
                settled = inside({x + margin * std::cos(a), y + margin * std::sin(a)}) == in;
            }
            if (!settled) continue;
            int n = mesh.coverage(p);
            if (in) {
                ASSERT_GE(n, 1) << what << " uncovered at " << x << "," << y;
                if (no_overlap) {
                    ASSERT_EQ(n, 1) << what << " overlaps at " << x << "," << y;
                }
                ++inside_count;
            } else {
                ASSERT_EQ(n, 0) << what << " covers outside at " << x << "," << y;
            }
            ++checked;
        }
    }
    EXPECT_GT(inside_count, 50) << what;
    EXPECT_GT(checked, 200) << what;
}

const char* cap_name(LineCap c) { return c == LineCap::Butt ? "butt" : c == LineCap::Square ? "square" : "round"; }
const char* join_name(LineJoin j) { return j == LineJoin::Miter ? "miter" : j == LineJoin::Bevel ? "bevel" : "round"; }

std::vector<C> polyline(const std::vector<D>& pts) {
    std::vector<C> out;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        auto x = static_cast<std::int32_t>(std::lround(pts[i].x * 20)),
             y = static_cast<std::int32_t>(std::lround(pts[i].y * 20));
        out.push_back(i == 0 ? C::move_to(x, y) : C::line_to(x, y));
    }
    return out;
}

// ---- Hand-worked vertices -------------------------------------------------

struct Expect {
    float px, py, dx, dy;
    int side;
};

void expect_vertices(const StrokeGeometry& g, const std::vector<Expect>& want) {
    ASSERT_EQ(g.vertices.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& v = g.vertices[i];
        EXPECT_NEAR(v.position.x, want[i].px, 1e-4) << i;
        EXPECT_NEAR(v.position.y, want[i].py, 1e-4) << i;
        EXPECT_NEAR(v.direction.x, want[i].dx, 1e-3) << i;
        EXPECT_NEAR(v.direction.y, want[i].dy, 1e-3) << i;
        EXPECT_EQ(v.side, want[i].side) << i;
    }
}

TEST(StrokeTessellation, ButtAndSquareCapsOfOneLine) {
    // (0, 0) to (100, 0) px, 10 px wide: left of travel is up (y down).
    auto path = std::vector<C>{C::move_to(0, 0), C::line_to(2000, 0)};
    StrokeOptions o;
    o.line_width = 10;
    o.start_cap = o.end_cap = LineCap::Butt;
    auto g = run(path, false, o);
    expect_vertices(g, {{0, 0, 0, -1, 0}, {0, 0, 0, 1, 1}, {100, 0, 0, -1, 0}, {100, 0, 0, 1, 1}});
    EXPECT_EQ(g.indices.size(), 6u);
    EXPECT_EQ(g.vertices[0].point, 0u);
    EXPECT_TRUE(g.vertices[0].at_anchor);
    EXPECT_EQ(g.vertices[3].point, 1u);

    o.start_cap = o.end_cap = LineCap::Square;
    g = run(path, false, o);
    expect_vertices(g, {{0, 0, -1, -1, 0}, {0, 0, -1, 1, 1}, {100, 0, 1, -1, 0}, {100, 0, 1, 1, 1}});
}

TEST(StrokeTessellation, RoundCapsFollowTheTolerance) {
    // Half width 5, tolerance 0.1: pieces of 2 acos(0.98) = 0.4006 rad, so
    // eight to a half circle, seven vertices inside each cap's arc.
    auto path = std::vector<C>{C::move_to(0, 0), C::line_to(2000, 0)};
    StrokeOptions o;
    o.line_width = 10;
    auto g = run(path, false, o);
    ASSERT_EQ(g.vertices.size(), 4u + 14u);
    EXPECT_EQ(g.indices.size(), 3u * (2 + 7 + 7));
    // The side vertices come first at each end, then the arc: the start's arc
    // goes round behind the start, from the right side to the left.
    expect_vertices(StrokeGeometry{{g.vertices.begin(), g.vertices.begin() + 3}, {}},
                    {{0, 0, 0, -1, 0}, {0, 0, 0, 1, 1}, {0, 0, float(-std::sin(PI / 8)), float(std::cos(PI / 8)), 1}});
    for (const auto& v : g.vertices) EXPECT_NEAR(std::hypot(v.direction.x, v.direction.y), 1.0, 1e-6);
    // A finer tolerance cuts finer.
    o.tolerance = 0.01f;
    EXPECT_GT(run(path, false, o).vertices.size(), 4u + 2 * 20);
}

TEST(StrokeTessellation, RightAngleJoins) {
    // (0, 0) -> (100, 0) -> (100, 100) px, 10 px wide, butt caps: a right turn
    // on screen, so the outer corner is up and to the right.
    auto path = std::vector<C>{C::move_to(0, 0), C::line_to(2000, 0), C::line_to(2000, 2000)};
    StrokeOptions o;
    o.line_width = 10;
    o.start_cap = o.end_cap = LineCap::Butt;

    o.line_join = LineJoin::Miter;
    auto g = run(path, false, o);
    // One shared pair at the corner: the miter tip (105, -5) and the inner corner (95, 5).
    expect_vertices(g, {{0, 0, 0, -1, 0},
                        {0, 0, 0, 1, 1},
                        {100, 0, 1, -1, 0},
                        {100, 0, -1, 1, 1},
                        {100, 100, 1, 0, 0},
                        {100, 100, -1, 0, 1}});
    EXPECT_EQ(g.indices.size(), 12u);

    o.line_join = LineJoin::Bevel;
    g = run(path, false, o);
    expect_vertices(g, {{0, 0, 0, -1, 0},
                        {0, 0, 0, 1, 1},
                        {100, 0, 0, -1, 0},
                        {100, 0, 1, 0, 0},
                        {100, 0, -1, 1, 1},
                        {100, 100, 1, 0, 0},
                        {100, 100, -1, 0, 1}});
    EXPECT_EQ(g.indices.size(), 15u);

    // A limit below sqrt 2 clips the miter where it reaches 1.2 half widths.
    o.line_join = LineJoin::Miter;
    o.miter_limit = 1.2f;
    g = run(path, false, o);
    double u = (1.2 - std::sqrt(0.5)) / std::sqrt(0.5);
    ASSERT_EQ(g.vertices.size(), 9u);
    expect_vertices(StrokeGeometry{{g.vertices.begin() + 5, g.vertices.begin() + 7}, {}},
                    {{100, 0, float(u), -1, 0}, {100, 0, 1, float(-u), 0}});

    o.line_join = LineJoin::Round;
    g = run(path, false, o);
    // A quarter turn in pieces of 0.4006 rad: four, three vertices inside.
    ASSERT_EQ(g.vertices.size(), 7u + 3u);
    expect_vertices(StrokeGeometry{{g.vertices.begin() + 5, g.vertices.begin() + 6}, {}},
                    {{100, 0, float(std::sin(PI / 8)), float(-std::cos(PI / 8)), 0}});
}

TEST(StrokeTessellation, DotsTakeTheStartCap) {
    auto path = std::vector<C>{C::move_to(200, 200), C::line_to(200, 200)};
    StrokeOptions o;
    o.line_width = 8;
    for (LineCap cap : {LineCap::Butt, LineCap::Square, LineCap::Round}) {
        o.start_cap = cap;
        o.end_cap = LineCap::Butt;
        auto g = run(path, false, o);
        if (cap == LineCap::Butt) {
            EXPECT_TRUE(g.vertices.empty());
            continue;
        }
        expect_cover(place(g, 4), reference({{10, 10}}, false, o), 0, 0, 20, 20, 0.23, 0.12, true, cap_name(cap));
    }
    // A closed path of one point draws nothing.
    EXPECT_TRUE(run(path, true, o).vertices.empty());
}

// ---- Coverage against the exact region ------------------------------------

// Finely flattened curve for the reference.
std::vector<D> fine(D p0, D c0, D c1, D p1, bool cubic) {
    std::vector<D> out;
    const int n = 200;
    for (int i = 0; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        if (cubic) out.push_back(p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t));
        else out.push_back(p0 * (u * u) + c0 * (2 * u * t) + p1 * (t * t));
    }
    return out;
}

TEST(StrokeCoverage, EveryCapAndJoinOnPolylines) {
    // Turns of 150, 90, 30 and 5 degrees, both ways, long enough for shared corners.
    std::vector<D> zig = {{20, 60},     {120, 60}, {33.4, 110}, {133.4, 110},
                          {133.4, 200}, {40, 150}, {40, 260},   {45, 360}};
    for (LineCap cap : {LineCap::Butt, LineCap::Square, LineCap::Round}) {
        for (LineJoin join : {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round}) {
            for (float limit : {4.0f, 1.5f}) {
                if (join != LineJoin::Miter && limit != 4.0f) continue;
                StrokeOptions o;
                o.line_width = 14;
                o.start_cap = cap;
                o.end_cap = cap == LineCap::Round ? LineCap::Square : cap;
                o.line_join = join;
                o.miter_limit = limit;
                auto g = run(polyline(zig), false, o);
                std::string what = std::string(cap_name(cap)) + "/" + join_name(join) + "/" + std::to_string(limit);
                expect_cover(place(g, 7), reference(zig, false, o), -10, 10, 200, 390, 1.3, 0.12, false, what);
            }
        }
    }
}

TEST(StrokeCoverage, NoOverlapAtPlainCorners) {
    // A closed square and an open zigzag of long segments: each covered point is
    // covered once, so translucent strokes blend evenly.
    std::vector<D> square = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
    std::vector<D> zig = {{10, 10}, {110, 40}, {20, 90}, {150, 150}};
    for (LineJoin join : {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round}) {
        StrokeOptions o;
        o.line_width = 12;
        o.line_join = join;
        o.start_cap = LineCap::Butt;
        o.end_cap = LineCap::Round;
        auto closed = polyline(square);
        auto g = run(closed, true, o);
        expect_cover(place(g, 6), reference(square, true, o), 0, 0, 140, 140, 0.9, 0.12, true,
                     std::string("square ") + join_name(join));
        g = run(polyline(zig), false, o);
        expect_cover(place(g, 6), reference(zig, false, o), 0, 0, 170, 170, 0.9, 0.12, true,
                     std::string("zigzag ") + join_name(join));
        // Lines running smoothly into a curve and out of it.
        std::vector<C> smooth = {C::move_to(400, 800), C::line_to(4000, 800), C::quad_to(6000, 800, 6000, 2800),
                                 C::line_to(6000, 5000)};
        std::vector<D> pts = {{20, 40}};
        for (D p : fine({200, 40}, {300, 40}, {}, {300, 140}, false)) pts.push_back(p);
        pts.push_back({300, 250});
        g = run(smooth, false, o);
        expect_cover(place(g, 6), reference(pts, false, o, true), 0, 20, 320, 270, 2.1, 0.2, true,
                     std::string("smooth ") + join_name(join));
    }
}

TEST(StrokeCoverage, ShortSegmentsReversalsAndSelfCrossing) {
    // Segments shorter than the width, a full reversal, and a path crossing itself.
    std::vector<std::vector<D>> paths = {
        {{50, 50}, {54, 50}, {54, 53}, {58, 40}, {90, 90}},
        {{20, 50}, {100, 50}, {40, 50}},
        {{20, 20}, {100, 100}, {100, 20}, {20, 100}},
    };
    for (const auto& pts : paths) {
        for (LineJoin join : {LineJoin::Miter, LineJoin::Bevel, LineJoin::Round}) {
            for (bool closed : {false, true}) {
                StrokeOptions o;
                o.line_width = 16;
                o.line_join = join;
                o.start_cap = LineCap::Square;
                o.end_cap = LineCap::Round;
                auto g = run(polyline(pts), closed, o);
                expect_cover(place(g, 8), reference(pts, closed, o), 0, 0, 130, 130, 0.7, 0.12, false,
                             std::string(join_name(join)) + (closed ? " closed" : " open"));
            }
        }
    }
}

TEST(StrokeCoverage, CurvesWithinTolerance) {
    struct Case {
        D p0, c0, c1, p1;
        bool cubic;
        float width;
    };
    const Case cases[] = {
        {{10, 100}, {60, 0}, {}, {110, 100}, false, 10},          // a gentle arch
        {{10, 100}, {200, 60}, {}, {10, 20}, false, 24},          // a tight turn, wider than its bend
        {{10, 60}, {150, 140}, {-30, 140}, {110, 60}, true, 12},  // a loop crossing itself
        {{20, 20}, {120, 120}, {20, 120}, {120, 20}, true, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        std::vector<C> path = {C::move_to(int(k.p0.x * 20), int(k.p0.y * 20))};
        if (k.cubic)
            path.push_back(C::cubic_to(int(k.c0.x * 20), int(k.c0.y * 20), int(k.c1.x * 20), int(k.c1.y * 20),
                                       int(k.p1.x * 20), int(k.p1.y * 20)));
        else path.push_back(C::quad_to(int(k.c0.x * 20), int(k.c0.y * 20), int(k.p1.x * 20), int(k.p1.y * 20)));
        for (LineCap cap : {LineCap::Butt, LineCap::Square, LineCap::Round}) {
            StrokeOptions o;
            o.line_width = k.width;
            o.start_cap = o.end_cap = cap;
            auto g = run(path, false, o);
            // Within the tolerance (0.1 px) plus a little: the margin.
            expect_cover(place(g, k.width / 2), reference(fine(k.p0, k.c0, k.c1, k.p1, k.cubic), false, o, true), -20,
                         -20, 170, 170, 2.3, 0.2, false, std::string("curve ") + cap_name(cap));
        }
    }
}

TEST(StrokeTessellation, CurveEndsTurnByTheEndChordsOfTheirFlattening) {
    // The caps and joins at a curve's ends turn by the first and last chords of the curve cut into n
    // even steps, n = ceil(sqrt(D / (8 x end tolerance))) for the second difference D (2 |p0 - 2c + p1|
    // of a quadratic, 6 x the larger of a cubic's two), not by its tangents.
    struct Case {
        const char* what;
        std::vector<D> pts;  // p0, controls, p1 (pixels)
        float end_tolerance;
        int n;  // worked by hand
    };
    const Case cases[] = {
        {"quadratic", {{0, 0}, {10, 0}, {10, 10}}, 0.25f, 4},          // D = 28.28
        {"quadratic, finer", {{0, 0}, {10, 0}, {10, 10}}, 0.01f, 19},  // D = 28.28
        {"quadratic, coarser", {{0, 0}, {10, 0}, {10, 10}}, 4.0f, 1},  // one chord: p0 to p1
        {"cubic", {{0, 0}, {6, 0}, {10, 4}, {10, 10}}, 0.25f, 4},      // D = 26.83
    };
    auto at = [](const std::vector<D>& p, double t) {
        double u = 1 - t;
        if (p.size() == 3) return p[0] * (u * u) + p[1] * (2 * u * t) + p[2] * (t * t);
        return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
    };
    auto twips = [](D p) { return std::pair{int(std::lround(p.x * 20)), int(std::lround(p.y * 20))}; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const D first = unit(at(k.pts, 1.0 / k.n) - k.pts.front());
        const D last = unit(k.pts.back() - at(k.pts, 1.0 - 1.0 / k.n));
        auto curve = [&](std::vector<C>& path) {
            auto [c0x, c0y] = twips(k.pts[1]);
            auto [c1x, c1y] = twips(k.pts[2]);
            if (k.pts.size() == 3) return path.push_back(C::quad_to(c0x, c0y, c1x, c1y));
            auto [ex, ey] = twips(k.pts[3]);
            path.push_back(C::cubic_to(c0x, c0y, c1x, c1y, ex, ey));
        };
        StrokeOptions o;
        o.line_width = 4;
        o.end_tolerance = k.end_tolerance;
        // Square caps: the first two vertices are the start cap's, the last two the end cap's.
        o.start_cap = o.end_cap = LineCap::Square;
        std::vector<C> alone = {C::move_to(0, 0)};
        curve(alone);
        auto g = run(alone, false, o);
        ASSERT_GE(g.vertices.size(), 4u);
        const D nf = left(first), nl = left(last);
        expect_vertices(StrokeGeometry{{g.vertices.begin(), g.vertices.begin() + 2}, {}},
                        {{0, 0, float(nf.x - first.x), float(nf.y - first.y), 0},
                         {0, 0, float(-nf.x - first.x), float(-nf.y - first.y), 1}});
        const D end = k.pts.back();
        expect_vertices(StrokeGeometry{{g.vertices.end() - 2, g.vertices.end()}, {}},
                        {{float(end.x), float(end.y), float(nl.x + last.x), float(nl.y + last.y), 0},
                         {float(end.x), float(end.y), float(-nl.x + last.x), float(-nl.y + last.y), 1}});
        // Mitred between lines: the tips lie a half width off both sides, the line's and the chord's.
        o.start_cap = o.end_cap = LineCap::Butt;
        o.line_join = LineJoin::Miter;
        std::vector<C> joined = {C::move_to(-200, 0), C::line_to(0, 0)};
        curve(joined);
        auto [ex, ey] = twips(end + last * 10);
        joined.push_back(C::line_to(ex, ey));
        g = run(joined, false, o);
        int tips = 0;
        for (const auto& v : g.vertices) {
            if (!v.at_anchor || (v.point != 1 && v.point != 2)) continue;
            const D d{v.direction.x, v.direction.y};
            const D n0 = left(v.point == 1 ? D{1, 0} : last), n1 = left(v.point == 1 ? first : last);
            EXPECT_NEAR(std::fabs(dot(d, n0)), 1.0, 1e-3) << v.point;
            EXPECT_NEAR(std::fabs(dot(d, n1)), 1.0, 1e-3) << v.point;
            ++tips;
        }
        // One tip pair where the line meets the curve; the curve runs straight on into the last line.
        EXPECT_EQ(tips, 4);
    }
}

TEST(StrokeTessellation, CurvePointsReportTheirSegment) {
    // Points inside a curve report the anchor the curve ends at, with their parameter.
    std::vector<C> path = {C::move_to(0, 0), C::quad_to(1000, 2000, 2000, 0), C::line_to(3000, 0)};
    StrokeOptions o;
    o.line_width = 4;
    auto g = run(path, false, o);
    bool inside_curve = false;
    for (const auto& v : g.vertices) {
        if (v.at_anchor) {
            EXPECT_LE(v.point, 2u);
        } else {
            EXPECT_EQ(v.point, 1u);
            EXPECT_GT(v.t, 0.0f);
            EXPECT_LT(v.t, 1.0f);
            inside_curve = true;
        }
    }
    EXPECT_TRUE(inside_curve);
}

TEST(StrokeTessellation, BadOptionsLeaveTheOutputAlone) {
    StrokeTessellator t;
    StrokeGeometry g;
    auto path = pennon_path_to_tess_path(std::vector<C>{C::move_to(0, 0), C::line_to(100, 100)}, false);
    StrokeOptions o;
    ASSERT_TRUE(t.stroke(path, o, g).has_value());
    const auto before = g.vertices.size();
    for (float w : {NAN, INFINITY, -1.0f}) {
        o.line_width = w;
        auto r = t.stroke(path, o, g);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, TessError::Kind::InvalidOption);
        EXPECT_FALSE(r.error().text.empty());
    }
    o.line_width = 1;
    o.miter_limit = 0.5f;
    EXPECT_FALSE(t.stroke(path, o, g).has_value());
    EXPECT_EQ(g.vertices.size(), before);
    // A tolerance that is no number still strokes (a tenth of a pixel).
    o.miter_limit = 4;
    o.tolerance = NAN;
    EXPECT_TRUE(t.stroke(path, o, g).has_value());
}

}  // namespace
}  // namespace pennon_render::tessellate::tessellate_stroke_test
