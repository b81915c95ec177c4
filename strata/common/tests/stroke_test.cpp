// The stroker: outlines filled with the non-zero rule, checked against the
// geometry of the stroke (distance to the centre line, caps, joins, dashes).
#include <gtest/gtest.h>

#include <cmath>

#include "raster_util.hpp"
#include "strata/common/stroke.hpp"

namespace strata_common::stroke_test {
namespace {

using curve::Cap;
using curve::Join;
using curve::PathEl;
using curve::Point;
using curve::Stroke;

constexpr int W = 48;

test::Image stroke_image(const std::vector<PathEl>& path, const Stroke& style) {
    curve::StrokeCtx ctx;
    curve::stroke_with(path, style, 0.1, ctx);
    return test::fill_path(simd::detect(), ctx.output.elements(), W, W, FillRule::NonZero).image;
}

double dist_to_segment(Point p, Point a, Point b) {
    const Point d = b - a;
    double t = curve::dot(p - a, d) / curve::dot(d, d);
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    const Point q = a + d * t - p;
    return std::hypot(q.x, q.y);
}

// Pixels whose centre lies more than 0.75 px inside the region are full, more
// than 0.75 px outside empty.
template <class Dist>
void expect_region(const test::Image& img, Dist signed_dist, const char* what, bool some_inside = true) {
    int inside = 0;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) {
            const double d = signed_dist(Point{x + 0.5, y + 0.5});
            if (d < -0.75) {
                EXPECT_GE(img.at(x, y), 250) << what << " at " << x << "," << y;
                ++inside;
            } else if (d > 0.75) {
                EXPECT_EQ(img.at(x, y), 0) << what << " at " << x << "," << y;
            }
        }
    if (some_inside) {
        EXPECT_GT(inside, 0) << what;
    }
}

TEST(Stroke, RoundJoinsAndCapsFollowTheDistanceToThePolyline) {
    const std::vector<Point> pts = {{6, 8}, {40, 12}, {14, 30}, {42, 42}, {30, 20}};
    std::vector<PathEl> path = {PathEl::move_to(pts[0])};
    for (std::size_t i = 1; i < pts.size(); ++i) path.push_back(PathEl::line_to(pts[i]));
    for (double width : {1.0, 3.0, 7.0}) {
        Stroke s;
        s.width = width;
        s.join = Join::Round;
        s.start_cap = s.end_cap = Cap::Round;
        const auto img = stroke_image(path, s);
        expect_region(
            img,
            [&](Point p) {
                double d = 1e9;
                for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                    d = std::min(d, dist_to_segment(p, pts[i], pts[i + 1]));
                return d - width / 2;
            },
            "round", width > 2);
    }
}

TEST(Stroke, ButtAndSquareCapsOfASegment) {
    const std::vector<PathEl> path = {PathEl::move_to({10, 24}), PathEl::line_to({38, 24})};
    for (Cap cap : {Cap::Butt, Cap::Square}) {
        Stroke s;
        s.width = 6;
        s.start_cap = s.end_cap = cap;
        const double ext = cap == Cap::Square ? 3 : 0;
        const auto img = stroke_image(path, s);
        expect_region(
            img,
            [&](Point p) {
                const double dx = std::max(10 - ext - p.x, p.x - (38 + ext));
                const double dy = std::abs(p.y - 24) - 3;
                return std::max(dx, dy);
            },
            cap == Cap::Butt ? "butt" : "square");
    }
}

TEST(Stroke, MiterJoinsAndTheirLimit) {
    // A right angle: the miter fills the outer corner square, a bevel cuts it.
    const std::vector<PathEl> corner = {PathEl::move_to({8, 10}), PathEl::line_to({30, 10}), PathEl::line_to({30, 40})};
    Stroke s;
    s.width = 8;
    s.start_cap = s.end_cap = Cap::Butt;
    s.join = Join::Miter;
    EXPECT_EQ(stroke_image(corner, s).at(33, 6), 255);
    s.join = Join::Bevel;
    EXPECT_EQ(stroke_image(corner, s).at(33, 6), 0);
    s.join = Join::Round;
    EXPECT_EQ(stroke_image(corner, s).at(33, 6), 0);
    EXPECT_EQ(stroke_image(corner, s).at(32, 8), 255);
    // A sharp turn (about 17 degrees): miter ratio 6.7 is past a limit of 4
    // (a bevel), within a limit of 10 (the tip reaches far out).
    const std::vector<PathEl> sharp = {PathEl::move_to({4, 20}), PathEl::line_to({40, 24}), PathEl::line_to({4, 30})};
    s.join = Join::Miter;
    s.width = 2;
    s.miter_limit = 4;
    EXPECT_EQ(stroke_image(sharp, s).at(44, 24), 0);
    s.miter_limit = 10;
    EXPECT_GT(stroke_image(sharp, s).at(44, 24), 0);
}

TEST(Stroke, ClippedMitersEndSquarelyAtTheLimit) {
    // The sharp turn above: with a limit of 4 the miter is cut off 4 half widths
    // out from the corner instead of giving way to a bevel.
    const std::vector<PathEl> sharp = {PathEl::move_to({4, 20}), PathEl::line_to({40, 24}), PathEl::line_to({4, 30})};
    Stroke s;
    s.width = 2;
    s.join = Join::Miter;
    s.miter_limit = 4;
    s.start_cap = s.end_cap = Cap::Butt;
    EXPECT_EQ(stroke_image(sharp, s).at(42, 24), 0);
    s.clip_miters = true;
    const auto clipped = stroke_image(sharp, s);
    EXPECT_GT(clipped.at(42, 24), 0);
    EXPECT_EQ(clipped.at(45, 24), 0);
    // Within the limit the miter is whole.
    s.miter_limit = 10;
    EXPECT_GT(stroke_image(sharp, s).at(44, 24), 0);
}

TEST(Stroke, ClosedPathIsARing) {
    const std::vector<PathEl> sq = {PathEl::move_to({10, 10}), PathEl::line_to({38, 10}), PathEl::line_to({38, 38}),
                                    PathEl::line_to({10, 38}), PathEl::close_path()};
    Stroke s;
    s.width = 4;
    s.join = Join::Miter;
    const auto img = stroke_image(sq, s);
    expect_region(
        img,
        [&](Point p) {
            const double outer = std::max(std::abs(p.x - 24), std::abs(p.y - 24)) - 16;
            const double inner = 12 - std::max(std::abs(p.x - 24), std::abs(p.y - 24));
            return std::max(outer, inner);
        },
        "ring");
}

TEST(Stroke, CurvesAreOffsetWithinTolerance) {
    // A circle of radius 15 from four cubics.
    const double k = 0.5522847498 * 15, cx = 24, cy = 24, r = 15;
    const std::vector<PathEl> circle = {PathEl::move_to({cx + r, cy}),
                                        PathEl::curve_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}),
                                        PathEl::curve_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}),
                                        PathEl::curve_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}),
                                        PathEl::curve_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}),
                                        PathEl::close_path()};
    Stroke s;
    s.width = 5;
    const auto img = stroke_image(circle, s);
    expect_region(
        img, [&](Point p) { return std::abs(std::hypot(p.x - cx, p.y - cy) - r) - 2.5; }, "circle");
}

TEST(Stroke, DashesLeaveGaps) {
    const std::vector<PathEl> line = {PathEl::move_to({4, 24}), PathEl::line_to({44, 24})};
    Stroke s;
    s.width = 4;
    s.start_cap = s.end_cap = Cap::Butt;
    s.dash_pattern = {6, 4};
    s.dash_offset = 2;  // first dash 4 long: 4..8, then 12..18, 22..28, ...
    const auto img = stroke_image(line, s);
    expect_region(
        img,
        [&](Point p) {
            const double dy = std::abs(p.y - 24) - 2;
            const double t = p.x - 4 + 2;  // position in the pattern
            if (p.x < 4 || p.x > 44) return std::max(dy, std::max(4 - p.x, p.x - 44));
            const double ph = std::fmod(t, 10);
            const double dx = ph < 6 ? -std::min(ph, 6 - ph) : std::min(ph - 6, 10 - ph);
            return std::max(dy, dx);
        },
        "dashes");
    // An invalid pattern (negative entry) strokes solid.
    s.dash_pattern = {4, -1};
    EXPECT_EQ(stroke_image(line, s).at(10, 24), 255);
}

TEST(Stroke, DegenerateInputs) {
    Stroke s;
    s.width = 6;
    // A zero-length subpath with round caps is a dot; with butt caps nothing.
    const std::vector<PathEl> dot = {PathEl::move_to({20, 20}), PathEl::line_to({20, 20})};
    EXPECT_EQ(stroke_image(dot, s).at(20, 20), 255);
    s.start_cap = s.end_cap = Cap::Butt;
    EXPECT_EQ(stroke_image(dot, s).at(20, 20), 0);
    // A lone move-to, zero or NaN width: no outline.
    curve::StrokeCtx ctx;
    curve::stroke_with(std::vector<PathEl>{PathEl::move_to({3, 3})}, s, 0.25, ctx);
    EXPECT_TRUE(ctx.output.empty());
    s.width = 0;
    curve::stroke_with(dot, s, 0.25, ctx);
    EXPECT_TRUE(ctx.output.empty());
    s.width = std::nan("");
    curve::stroke_with(dot, s, 0.25, ctx);
    EXPECT_TRUE(ctx.output.empty());
}

}  // namespace
}  // namespace strata_common::stroke_test
