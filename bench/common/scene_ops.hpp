/*
 * Generates a repeatable drawing workload as a flat list of fills, strokes, clips and blend
 * layers, to be carried out in list order. One seeded generator is passed by reference through the
 * shape, colour and paint helpers, so every draw depends on those before it. Adding, removing or
 * reordering a draw therefore changes the rest of the scene and makes timings incomparable with
 * earlier ones.
 */
#pragma once
// The seeded scenes the rasterizer benchmarks share: B1, a Flash-like frame at
// 1920 x 1080 (1,500 shapes of 5-150 px with quadratic edges, 60% opaque, 20%
// translucent, 15% gradients, 5% bitmap fills, 40 clips, 10 blend layers, 200
// glyph-sized shapes and 100 thin strokes), as a list of drawing operations.
#include <array>
#include <cmath>
#include <random>
#include <variant>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/paint.hpp"

namespace bench_scene {

namespace sc = strata_common;
using sc::curve::Affine;
using sc::curve::BezPath;
using sc::curve::Point;

inline constexpr int W = 1920, H = 1080;

struct Solid {
    std::array<float, 4> rgba;
};
// A linear gradient runs from p0 to p1; a radial one spreads from p0 out to r1. c0 is the colour
// at the start and c1 at the end.
struct Grad {
    bool radial;
    Point p0, p1;
    double r1;
    std::array<float, 4> c0, c1;
};
struct Img {
    Affine m;  // texel to user
};
using PaintSpec = std::variant<Solid, Grad, Img>;

struct Fill {
    BezPath path;
    PaintSpec paint;
    double stroke_width = 0;  // > 0: stroke instead of fill
};
struct PushClip {
    BezPath path;
};
struct PopClip {};
struct PushLayer {
    sc::Mix mix;
};
struct PopLayer {};
using Op = std::variant<Fill, PushClip, PopClip, PushLayer, PopLayer>;

// The engine's sequence is fixed by the C++ standard but the distributions' results are not, so
// another standard library may produce a different scene from the same seed.
struct Rng {
    std::mt19937 g;
    explicit Rng(unsigned s) : g(s) {}
    double u(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
    int i(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); }
    float f() { return static_cast<float>(u(0, 1)); }
};

// A closed shape of about size s with quadratic edges.
inline BezPath blob(Rng& r, double cx, double cy, double s) {
    BezPath p;
    const int n = r.i(3, 6);
    std::vector<Point> pts;
    for (int k = 0; k < n; ++k) {
        // Jitter is at most 0.3 of a step either way, so neighbours can't swap places. With n = 4
        // the step is 90 degrees and the jitter 27.
        const double a = 2 * M_PI * (k + r.u(-0.3, 0.3)) / n;
        // Corners lie between 0.3 s and 0.5 s from the centre: 30 to 50 for s = 100.
        const double rad = s * 0.5 * r.u(0.6, 1.0);
        pts.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
    }
    p.move_to(pts[0]);
    for (int k = 0; k < n; ++k) {
        const Point a = pts[k], b = pts[(k + 1) % n];
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // The control point may move by 0.3 s on each axis, so an edge can bulge outwards or
        // inwards.
        const Point c{mid.x + r.u(-0.3, 0.3) * s, mid.y + r.u(-0.3, 0.3) * s};
        p.quad_to(c, b);
    }
    p.close_path();
    return p;
}

// Braces evaluate left to right, which keeps the red, green and blue draws in a fixed order.
inline std::array<float, 4> color(Rng& r, float a) { return {r.f(), r.f(), r.f(), a}; }

inline PaintSpec shape_paint(Rng& r, double cx, double cy, double s) {
    // One draw picks the kind against cumulative limits, so 0.83 passes 0.60 and 0.80 and gives a
    // gradient.
    const double k = r.u(0, 1);
    if (k < 0.60) return Solid{color(r, 1.0f)};
    if (k < 0.80) return Solid{color(r, static_cast<float>(r.u(0.2, 0.8)))};
    if (k < 0.95)
        return Grad{r.u(0, 1) < 0.5, {cx - s / 2, cy - s / 2}, {cx + s / 2, cy + s / 3},
                    s / 2,           color(r, 1.0f),           color(r, r.u(0, 1) < 0.5 ? 1.0f : 0.4f)};
    // The texture's scale follows the shape's size: for s = 128 a texel is 2.6 units wide.
    return Img{Affine::translate(cx - s / 2, cy - s / 2)
                   .then_after(Affine::rotate(r.u(-0.5, 0.5)))
                   .then_after(Affine::scale(s / 64 * 1.3))};
}

inline std::vector<Op> scene_b1() {
    // The constant seed makes each call return the same list, 1,901 operations long.
    Rng r(1);
    std::vector<Op> ops;
    BezPath bg;
    bg.move_to({0, 0});
    bg.line_to({W, 0});
    bg.line_to({W, H});
    bg.line_to({0, H});
    bg.close_path();
    // An opaque backdrop covers the whole frame, so later translucent paint has something to blend
    // with.
    ops.push_back(Fill{bg, Grad{false, {0, 0}, {0, H}, 0, {0.2f, 0.4f, 0.8f, 1}, {0.9f, 0.9f, 1, 1}}});
    int clips = 0, layers = 0, open_clip = 0, open_layer = 0;
    double gx = 0, gy = 0;
    for (int n = 0; n < 1500; ++n) {
        // Clipped and blended content sits together, as in a movie clip.
        if (clips < 40 && n % 37 == 5) {
            gx = r.u(150, W - 150);
            gy = r.u(150, H - 150);
            ops.push_back(PushClip{blob(r, gx, gy, r.u(150, 400))});
            ++clips;
            // Counts the shape added in this same pass, so the clip holds six shapes.
            open_clip = 6;
        }
        if (layers < 10 && n % 150 == 75) {
            // The limit of 10 above keeps the index within these ten modes; change them together.
            // Layers open at n = 75, 225 and so on up to 1425.
            const sc::Mix mixes[] = {sc::Mix::Multiply,  sc::Mix::Screen,     sc::Mix::Overlay,   sc::Mix::Darken,
                                     sc::Mix::Lighten,   sc::Mix::Difference, sc::Mix::HardLight, sc::Mix::Normal,
                                     sc::Mix::Exclusion, sc::Mix::Color};
            gx = r.u(150, W - 150);
            gy = r.u(150, H - 150);
            ops.push_back(PushLayer{mixes[layers]});
            ++layers;
            open_layer = 10;
        }
        const bool grouped = open_clip > 0 || open_layer > 0;
        const double s = r.u(5, 150);
        // Group centres keep 150 from the frame's edges, so an offset of up to 150 still leaves a
        // shape's centre inside the frame.
        const double cx = grouped ? gx + r.u(-150, 150) : r.u(0, W), cy = grouped ? gy + r.u(-150, 150) : r.u(0, H);
        ops.push_back(Fill{blob(r, cx, cy, s), shape_paint(r, cx, cy, s)});
        if (open_clip > 0 && --open_clip == 0) ops.push_back(PopClip{});
        if (open_layer > 0 && --open_layer == 0) ops.push_back(PopLayer{});
    }
    // With the present numbers both counts are already zero here, since the last clip opens at n =
    // 1448 and ends after 1453. These lines matter if the loop's figures change.
    if (open_clip > 0) ops.push_back(PopClip{});
    if (open_layer > 0) ops.push_back(PopLayer{});
    for (int n = 0; n < 200; ++n) {  // glyph-sized shapes in lines of text
        const double cx = 100 + (n % 50) * 14, cy = 900 + (n / 50) * 22;
        ops.push_back(Fill{blob(r, cx, cy, r.u(8, 14)), Solid{{0.05f, 0.05f, 0.05f, 1}}});
    }
    for (int n = 0; n < 100; ++n) {  // thin strokes
        BezPath p;
        p.move_to({r.u(0, W), r.u(0, H)});
        p.quad_to({r.u(0, W), r.u(0, H)}, {r.u(0, W), r.u(0, H)});
        // The third value is the stroke width; being above zero, it makes this open curve a
        // stroke.
        ops.push_back(Fill{p, Solid{color(r, 1.0f)}, 1.0});
    }
    return ops;
}

}  // namespace bench_scene
