// The thin stroker's outline point by point, and thin polylines filled from
// its outline against cairo's stroker.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/software/strip/thin_stroke.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/cpu/render_context.hpp"

namespace thin_stroke_test {

namespace {

using pennon_render_software::strata::ThinStroker;
using strata_common::curve::PathEl;
using strata_common::curve::PathElKind;
using Pt = ThinStroker::Pt;

void configure(ThinStroker& t, double w, bool square, bool butt) {
    t.half_width = w / 2;
    t.turn_limit = 0.5 / w;
    t.tolerance = 0.15;
    t.angle_step = std::clamp(2 * std::acos(std::max(1 - 0.15 / (w / 2), -1.0)), 0.1, std::numbers::pi / 2);
    t.square_offsets = square;
    t.butt_caps = butt;
    t.outline.clear();
    t.subpath_start = t.current = Pt{};
}

// The shape drawing's feed for straight segments.
void feed_polyline(ThinStroker& t, const std::vector<Pt>& pts) {
    t.finish();
    t.current = t.subpath_start = pts[0];
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Pt d = pts[i] - t.current;
        if (d.x == 0 && d.y == 0) continue;
        t.join(d);
        t.prev_dir = d;
        const Pt n = t.offset(d);
        t.left.push_back(pts[i] - n);
        t.right.push_back(pts[i] + n);
        t.current = pts[i];
    }
    t.finish();
}

std::vector<Pt> points_of(const std::vector<PathEl>& els) {
    std::vector<Pt> out;
    for (const PathEl& e : els)
        if (e.kind != PathElKind::ClosePath) out.push_back(e.p[0]);
    return out;
}

void expect_points(const std::vector<Pt>& got, const std::vector<Pt>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

TEST(ThinStroke, ButtLineIsOneRectangle) {
    ThinStroker t;
    configure(t, 1.0, false, true);
    feed_polyline(t, {{0, 0}, {10, 0}});
    ASSERT_EQ(t.outline.size(), 5u);
    EXPECT_EQ(t.outline.front().kind, PathElKind::MoveTo);
    EXPECT_EQ(t.outline.back().kind, PathElKind::ClosePath);
    expect_points(points_of(t.outline), {{0, -0.5}, {10, -0.5}, {10, 0.5}, {0, 0.5}});
    EXPECT_TRUE(t.left.empty());
    EXPECT_TRUE(t.right.empty());
}

TEST(ThinStroke, RoundCapPointsByWidth) {
    struct Case {
        double w;
        std::size_t end_cap, start_cap;  // points the end cap adds; the start cap adds one less
    };
    for (const Case c : {Case{1.0, 2, 1}, Case{1.5, 3, 2}}) {
        ThinStroker t;
        configure(t, c.w, false, false);
        feed_polyline(t, {{0, 0}, {10, 0}});
        // move + left end, cap, right start, start cap, close
        EXPECT_EQ(t.outline.size(), 2 + c.end_cap + 1 + c.start_cap + 1) << c.w;
        const auto pts = points_of(t.outline);
        const double h = c.w / 2;
        // The cap ends at the right side's end; the tip lies on the axis in front.
        EXPECT_NEAR(pts[1 + c.end_cap].x, 10, 1e-9);
        EXPECT_NEAR(pts[1 + c.end_cap].y, h, 1e-9);
        if (c.w == 1.0) {
            EXPECT_NEAR(pts[2].x, 10.5, 1e-9);
            EXPECT_NEAR(pts[2].y, 0, 1e-9);
            EXPECT_NEAR(pts[5].x, -0.5, 1e-9);  // start cap tip behind the line
        }
        for (const Pt& p : pts) EXPECT_NEAR(std::hypot(std::max(std::fabs(p.x - 5) - 5, 0.0), p.y), h, 1e-9);
    }
}

TEST(ThinStroke, JoinPointsOnlyWhereTheLineTurns) {
    ThinStroker t;
    configure(t, 1.0, false, true);
    feed_polyline(t, {{0, 0}, {5, 0}, {10, 0}});  // straight on: nothing at the joint
    expect_points(points_of(t.outline), {{0, -0.5}, {5, -0.5}, {10, -0.5}, {10, 0.5}, {5, 0.5}, {0, 0.5}});

    // A 90° turn: one arc point, the outer corner P - n; the inner side gets P + n.
    t.outline.clear();
    feed_polyline(t, {{0, 0}, {10, 0}, {10, 10}});
    expect_points(points_of(t.outline),
                  {{0, -0.5}, {10, -0.5}, {10.5, 0}, {10.5, 10}, {9.5, 10}, {9.5, 0}, {10, 0.5}, {0, 0.5}});

    // A 20° turn at w = 1 stays below the turn limit (30°): no join points.
    t.outline.clear();
    const double a = 20 * std::numbers::pi / 180;
    feed_polyline(t, {{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}});
    EXPECT_EQ(points_of(t.outline).size(), 6u);
}

TEST(ThinStroke, FinishWithoutSubpathAddsNothing) {
    ThinStroker t;
    configure(t, 1.0, false, false);
    t.finish();
    EXPECT_TRUE(t.outline.empty());
}

TEST(ThinStroke, SquareOffsetsCoverTheWidthOnBothAxes) {
    ThinStroker t;
    configure(t, 1.0, true, true);
    feed_polyline(t, {{0, 0}, {10, 10}});
    const auto pts = points_of(t.outline);
    ASSERT_EQ(pts.size(), 4u);
    // The sides of a diagonal are the lines x - y = ±0.5: one pixel across
    // horizontally and vertically (perpendicularly only 0.71).
    EXPECT_NEAR(pts[0].x - pts[0].y, 0.5, 1e-9);
    EXPECT_NEAR(pts[3].x - pts[3].y, -0.5, 1e-9);
}

// Thin polylines filled from the stroker's outline against cairo's round
// stroke of the same width: the pictures differ only where the stroker leaves
// out joins for small turns and at arc facets.
TEST(ThinStroke, MatchesCairoStrokes) {
    constexpr int W = 96, H = 96;
    struct Case {
        double w;
        std::vector<Pt> pts;
    };
    std::vector<Pt> spiral;
    for (int i = 0; i <= 60; ++i) {
        const double a = i * 0.25;
        spiral.push_back({48 + (4 + i * 0.6) * std::cos(a), 48 + (4 + i * 0.6) * std::sin(a)});
    }
    const std::vector<Case> cases = {
        {1.0, {{8.3, 10.2}, {80.7, 14.1}, {20.4, 70.6}, {88.2, 86.9}}},
        {1.5, {{5.5, 50.5}, {30.25, 8.75}, {55.1, 88.3}, {90.6, 40.2}}},
        {1.0, spiral},
        {1.5, spiral},
    };
    for (const Case& c : cases) {
        ThinStroker t;
        configure(t, c.w, false, false);
        feed_polyline(t, c.pts);

        auto ctx = strata_cpu::RenderContext::new_with(W, H, 0, strata_common::simd::detect());
        ctx.paint = std::array<float, 4>{0, 0, 0, 1};
        ctx.fill_path(t.outline);
        std::vector<std::uint8_t> ours(W * H * 4, 0);
        ctx.rasterize(ours, strata_cpu::ImageRegistry{});

        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_set_line_width(cr, c.w);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, c.pts[0].x, c.pts[0].y);
        for (std::size_t i = 1; i < c.pts.size(); ++i) cairo_line_to(cr, c.pts[i].x, c.pts[i].y);
        cairo_stroke(cr);
        cairo_surface_flush(surf);
        const unsigned char* data = cairo_image_surface_get_data(surf);
        const int stride = cairo_image_surface_get_stride(surf);

        double ink_ours = 0, ink_cairo = 0, diff = 0;
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int a = ours[(y * W + x) * 4 + 3];
                const int b = data[y * stride + x * 4 + 3];
                ink_ours += a;
                ink_cairo += b;
                diff += std::abs(a - b);
                worst = std::max(worst, std::abs(a - b));
            }
        cairo_destroy(cr);
        cairo_surface_destroy(surf);
        // Same amount of ink within 2.5%, pixel differences small on the whole.
        EXPECT_NEAR(ink_ours / ink_cairo, 1.0, 0.025) << "w " << c.w;
        EXPECT_LT(diff / ink_cairo, 0.06) << "w " << c.w;
        EXPECT_LE(worst, 48) << "w " << c.w;
    }
}

}  // namespace

}  // namespace thin_stroke_test
