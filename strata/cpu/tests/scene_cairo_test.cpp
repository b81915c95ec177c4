// Whole scenes drawn by the strip rasterizer against the same scenes drawn by
// cairo. Tolerances per kind of pixel: pixels away from edges (3 x 3
// neighbourhood steady in both pictures) must match exactly for opaque solid
// fills and within a few levels where the two renderers round differently
// (translucent colours, gradient ramps, bilinear weights, blend formulas);
// edge pixels may differ by the two anti-aliasing methods, bounded in maximum
// and in mean.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "scene_both.hpp"
#include "strata/cpu/coarse.hpp"

namespace {

using namespace scene_test;
using sc::curve::Cap;
using sc::curve::Join;
using sc::curve::Point;

constexpr int W = 128, H = 128;

sc::simd::Level best() { return sc::simd::detect(); }

BezPath star(double cx, double cy, double r0, double r1, int n) {
    BezPath p;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = std::numbers::pi * i / n - std::numbers::pi / 2;
        const double r = i % 2 ? r0 : r1;
        const Point q{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) p.move_to(q);
        else p.line_to(q);
    }
    p.close_path();
    return p;
}

BezPath circle(double cx, double cy, double r) {
    constexpr double k = 0.5522847498307936;
    BezPath p;
    p.move_to({cx + r, cy});
    p.curve_to({cx + r, cy + k * r}, {cx + k * r, cy + r}, {cx, cy + r});
    p.curve_to({cx - k * r, cy + r}, {cx - r, cy + k * r}, {cx - r, cy});
    p.curve_to({cx - r, cy - k * r}, {cx - k * r, cy - r}, {cx, cy - r});
    p.curve_to({cx + k * r, cy - r}, {cx + r, cy - k * r}, {cx + r, cy});
    p.close_path();
    return p;
}

BezPath quad_blob(double cx, double cy, double r) {
    BezPath p;
    p.move_to({cx - r, cy});
    p.quad_to({cx - r, cy - r}, {cx, cy - r});
    p.quad_to({cx + r * 1.4, cy - r * 0.8}, {cx + r, cy});
    p.quad_to({cx + r, cy + r}, {cx, cy + r});
    p.quad_to({cx - r * 0.6, cy + r * 1.3}, {cx - r, cy});
    p.close_path();
    return p;
}

BezPath rect_path(double x0, double y0, double x1, double y1) {
    BezPath p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close_path();
    return p;
}

struct Limits {
    int interior;       // largest difference away from edges
    int edge;           // largest difference on edges
    double edge_mean;   // mean difference on edges
    int edge_step = 0;  // a 3 x 3 change above this marks an edge pixel
};

void expect_close(Both& both, Limits lim, const char* what) {
    const auto a = both.ours();
    const auto b = both.theirs();
    const DiffStats s = compare(a, b, both.w, both.h, lim.edge_step);
    if (std::getenv("SCENE_STATS"))
        std::printf("%-20s interior max %3d (%zu px)  edge max %3d mean %5.2f (%zu px)\n", what, s.max_interior,
                    s.interior_pixels, s.max_edge, s.mean_edge, s.edge_pixels);
    if (const char* dir = std::getenv("SCENE_DUMP")) {
        static int n = 0;
        const std::string base = std::string(dir) + "/" + std::to_string(n++) + "_" + what;
        dump_png(a, both.w, both.h, (base + "_ours.png").c_str());
        dump_png(b, both.w, both.h, (base + "_cairo.png").c_str());
    }
    EXPECT_LE(s.max_interior, lim.interior) << what << " worst interior pixel at " << s.worst_x << "," << s.worst_y;
    EXPECT_LE(s.max_edge, lim.edge) << what;
    EXPECT_LE(s.mean_edge, lim.edge_mean) << what;
    EXPECT_GT(s.interior_pixels, 0u) << what;
}

// Opaque solid interiors are exact; edges differ by the anti-aliasing method.
constexpr Limits kSolid{0, 48, 4.0};

TEST(SceneCairo, OpaqueAndTranslucentFills) {
    for (auto level : sc::simd::supported_levels()) {
        Both b(W, H, level);
        b.color(0.2f, 0.4f, 0.8f, 1.0f);
        b.fill_rect(0, 0, W, H);
        b.color(1.0f, 0.9f, 0.1f, 1.0f);
        b.fill(star(40, 40, 14, 34, 5), sc::FillRule::NonZero);
        b.color(0.1f, 0.7f, 0.2f, 1.0f);
        b.fill(star(90, 40, 14, 34, 5), sc::FillRule::EvenOdd);
        b.color(0.8f, 0.1f, 0.1f, 1.0f);
        b.fill(circle(40, 95, 26));
        b.fill(quad_blob(95, 95, 22));
        b.set_transform(Affine::translate(64, 64).then_after(Affine::rotate(0.4)));
        b.color(0.0f, 0.0f, 0.0f, 1.0f);
        b.fill_rect(-50, -4, 50, 4);
        b.set_transform(Affine::identity());
        b.color(1.0f, 1.0f, 1.0f, 1.0f);
        b.fill_rect(10.25, 60.5, 117.75, 66.5);  // fractional rectangle edges
        expect_close(b, kSolid, "opaque fills");
    }
    Both t(W, H, best());
    t.color(0.2f, 0.4f, 0.8f, 1.0f);
    t.fill_rect(0, 0, W, H);
    t.color(1.0f, 0.2f, 0.1f, 0.5f);
    t.fill(circle(50, 50, 40));
    t.color(0.1f, 1.0f, 0.3f, 0.35f);
    t.fill(star(80, 80, 20, 45, 7), sc::FillRule::EvenOdd);
    expect_close(t, {1, 32, 3.0}, "translucent fills");
}

TEST(SceneCairo, StrokesOfEveryJoinAndCap) {
    const Join joins[] = {Join::Miter, Join::Round, Join::Bevel};
    const Cap caps[] = {Cap::Butt, Cap::Round, Cap::Square};
    for (Join j : joins)
        for (Cap c : caps) {
            Both b(W, H, best());
            b.color(1, 1, 1, 1);
            b.fill_rect(0, 0, W, H);
            BezPath zig;
            zig.move_to({16, 100});
            zig.line_to({40, 30});
            zig.line_to({64, 100});
            zig.line_to({88, 30});
            zig.quad_to({120, 60}, {104, 110});
            sc::curve::Stroke s;
            s.width = 9;
            s.join = j;
            s.start_cap = s.end_cap = c;
            s.miter_limit = 4;
            b.color(0.1f, 0.1f, 0.5f, 1.0f);
            b.stroke(zig, s);
            sc::curve::Stroke thin = s;
            thin.width = 1.5;
            b.color(0.9f, 0.2f, 0.2f, 1.0f);
            b.stroke(circle(64, 64, 50), thin);
            // 1.5-pixel strokes: flattening within 0.25 px (cairo: 0.1 px) moves
            // their edge coverage by up to a third.
            expect_close(b, {0, 96, 6.0}, "stroke");
        }
}

std::vector<Stop> ramp3() { return {{0.0f, {1, 0, 0, 1}}, {0.5f, {1, 1, 0, 1}}, {1.0f, {0, 0.3f, 1, 1}}}; }

TEST(SceneCairo, LinearAndRadialGradientsWithEveryExtend) {
    const sc::Extend extends[] = {sc::Extend::Pad, sc::Extend::Repeat, sc::Extend::Reflect};
    for (auto e : extends) {
        for (int kind = 0; kind < 3; ++kind) {
            Both b(W, H, best());
            if (kind == 0) b.linear({40, 30}, {80, 70}, ramp3(), e);
            else if (kind == 1) b.radial({50, 60}, 0, {64, 64}, 30, ramp3(), e);  // focal inside the circle
            else b.radial({64, 64}, 10, {64, 64}, 35, ramp3(), e);                // concentric
            b.fill_rect(0, 0, W, H);
            b.fill(circle(64, 64, 30));
            // A rotated, scaled gradient under a transform.
            b.set_transform(Affine::translate(64, 64).then_after(Affine::rotate(0.7)).then_after(Affine::scale(0.5)));
            b.linear({-20, 0}, {20, 0}, {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}, e);
            b.fill(star(0, 0, 20, 60, 6));
            // A pixel centre on a repeat seam may take either end of the ramp
            // in either renderer; those pixels count as edges.
            const bool seams = e == sc::Extend::Repeat;
            expect_close(b, {1, seams ? 255 : 12, seams ? 12.0 : 1.0, 16},
                         kind == 0   ? "linear"
                         : kind == 1 ? "focal radial"
                                     : "concentric radial");
        }
    }
}

std::vector<std::array<std::uint8_t, 4>> checker(int n) {
    std::vector<std::array<std::uint8_t, 4>> px;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool on = ((x / 2) + (y / 2)) % 2 == 0;
            px.push_back(on ? std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 255 / (n - 1)), 40,
                                                          static_cast<std::uint8_t>(y * 255 / (n - 1)), 255}
                            : std::array<std::uint8_t, 4>{250, 250, 240, 255});
        }
    return px;
}

TEST(SceneCairo, ScaledAndRotatedBitmaps) {
    Bitmap bm(12, 12, checker(12));
    const sc::Extend extends[] = {sc::Extend::Pad, sc::Extend::Repeat, sc::Extend::Reflect};
    const sc::ImageQuality qualities[] = {sc::ImageQuality::Low, sc::ImageQuality::Medium};
    for (auto e : extends)
        for (auto q : qualities) {
            Both b(W, H, best());
            b.color(0, 0, 0, 1);
            b.fill_rect(0, 0, W, H);
            // Scaled by 3.3 and rotated by 0.3 radians about a point.
            const Affine m = Affine::translate(30, 20).then_after(Affine::rotate(0.3)).then_after(Affine::scale(3.3));
            b.image(bm, m, e, q);
            b.fill(circle(64, 64, 56));
            // Pixel-aligned copy at integer scale 1.
            b.image(bm, Affine::translate(4, 100), e, q);
            b.fill_rect(4, 100, 16, 112);
            // Bilinear weights differ by one or two levels; nearest sampling
            // exactly matches except where a centre lands on a texel edge.
            expect_close(b, {q == sc::ImageQuality::Low ? 0 : 2, 72, 2.5, 16}, "bitmap");
        }
}

TEST(SceneCairo, NestedClipsAndClippedLayers) {
    for (auto level : sc::simd::supported_levels()) {
        Both b(W, H, level);
        b.color(1, 1, 1, 1);
        b.fill_rect(0, 0, W, H);
        b.push_clip(circle(64, 64, 50));
        b.set_transform(Affine::translate(64, 64).then_after(Affine::rotate(0.5)));
        b.push_clip(rect_path(-60, -25, 60, 25));
        b.set_transform(Affine::identity());
        b.color(0.9f, 0.3f, 0.1f, 1.0f);
        b.fill_rect(0, 0, W, H);
        b.push_clip(star(64, 64, 15, 40, 5), sc::FillRule::EvenOdd);
        b.color(0.1f, 0.2f, 0.8f, 1.0f);
        b.fill(circle(64, 64, 45));
        b.pop_clip();
        b.pop_clip();
        b.color(0.1f, 0.6f, 0.1f, 1.0f);
        b.fill(quad_blob(30, 30, 18));  // inside the circle clip only
        b.pop_clip();
        b.color(0, 0, 0, 1);
        b.fill_rect(0, 120, W, H);  // outside every clip again
        // A layer clipped by a path, at half opacity.
        const BezPath clip = star(96, 96, 12, 30, 4);
        b.push_clip_layer(clip, 0.5f);
        b.color(0.5f, 0.0f, 0.5f, 1.0f);
        b.fill_rect(60, 60, 128, 128);
        b.pop_layer();
        expect_close(b, {1, 64, 3.0}, "clips");
    }
}

TEST(SceneCairo, LayersWithEachBlendMode) {
    struct Case {
        sc::Mix mix;
        int interior;
    };
    // Both sides compute the blend formulas from 8-bit premultiplied inputs
    // and round differently; burn and the modes with products of two
    // colours amplify a one-level difference of the translucent source.
    const Case cases[] = {
        {sc::Mix::Normal, 1},    {sc::Mix::Multiply, 2},   {sc::Mix::Screen, 1},     {sc::Mix::Overlay, 1},
        {sc::Mix::Darken, 1},    {sc::Mix::Lighten, 1},    {sc::Mix::ColorDodge, 1}, {sc::Mix::ColorBurn, 3},
        {sc::Mix::HardLight, 2}, {sc::Mix::SoftLight, 1},  {sc::Mix::Difference, 1}, {sc::Mix::Exclusion, 2},
        {sc::Mix::Hue, 1},       {sc::Mix::Saturation, 2}, {sc::Mix::Color, 1},      {sc::Mix::Luminosity, 1}};
    for (const auto& c : cases) {
        Both b(W, H, best());
        // Solid stripes as the backdrop, so that only the blend arithmetic differs.
        for (int i = 0; i < 4; ++i) {
            b.color(0.9f - 0.25f * i, 0.2f + 0.2f * i, 0.1f + 0.27f * i, 1.0f);
            b.fill_rect(32.0 * i, 0, 32.0 * (i + 1), H);
        }
        b.color(0.95f, 0.95f, 0.2f, 1.0f);
        b.fill_rect(0, 90, W, 128);
        b.push_layer(c.mix);
        b.color(0.3f, 0.8f, 0.4f, 1.0f);
        b.fill(circle(50, 60, 35));
        b.color(0.7f, 0.2f, 0.6f, 0.6f);
        b.fill(star(80, 70, 15, 40, 5));
        b.pop_layer();
        expect_close(b, {c.interior, 112, 2.5}, "blend layer");
    }
}

TEST(SceneCairo, DepthBucketsDoNotChangeThePicture) {
    // Opaque stacked fills take the depth path with narrow buckets; the
    // picture must not depend on the bucket width.
    auto draw = [](std::uint16_t bucket) {
        strata_cpu::coarse::depth::set_bucket_width(bucket);
        Both b(W, H, best());
        for (int i = 0; i < 12; ++i) {
            b.color(static_cast<float>(i) / 12, 0.5f, 1.0f - static_cast<float>(i) / 12, 1.0f);
            b.fill_rect(3.5 + i, 2.0 + 9 * i, W - i * 2.3, 40.0 + 7 * i);
            b.fill(circle(20 + 8 * i, 64, 12));
        }
        b.color(0, 0, 0, 0.5f);
        b.fill(star(64, 64, 20, 50, 9));
        auto px = b.ours();
        const auto s = compare(px, b.theirs(), W, H, 0);
        if (std::getenv("SCENE_STATS")) std::printf("depth: worst %d at %d,%d\n", s.max_interior, s.worst_x, s.worst_y);
        if (const char* dir = std::getenv("SCENE_DUMP")) {
            dump_png(px, W, H, (std::string(dir) + "/depth_ours.png").c_str());
            dump_png(b.theirs(), W, H, (std::string(dir) + "/depth_cairo.png").c_str());
        }
        EXPECT_LE(s.max_interior, 1);
        EXPECT_LE(s.mean_edge, 8.0);
        strata_cpu::coarse::depth::set_bucket_width(128);
        return px;
    };
    const auto wide = draw(128);
    EXPECT_EQ(draw(8), wide);
    EXPECT_EQ(draw(16), wide);
}

}  // namespace
