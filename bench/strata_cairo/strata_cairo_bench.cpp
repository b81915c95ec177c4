// Three scenes at 1280 x 720, one thread, the best SIMD level, drawn by the
// strip rasterizer (recording and rasterising a fresh context per frame) and by
// cairo into an image surface:
//   S1 300 shapes with holes, each outline made of cubic curves
//   S2 the same shapes with every curve given as 128 chords (~380,000 lines)
//   S3 a 512 x 512 bitmap turned and scaled over most of the target, bilinear
// The label of our runs is a digest of the pixels drawn, so that a
// change of speed can be checked to leave the output alone.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/keep.hpp"
#include "strata/cpu/render_context.hpp"

namespace {

namespace sc = strata_common;
using sc::curve::Affine;
using sc::curve::BezPath;
using sc::curve::Point;

// Draws the same three scenes with two rasterizers, ours() and theirs(), so that their times per
// frame can be compared. Both take their input from shared builders: scene() for the shapes, and
// turn(), picture() and picture_outline() for the bitmap. These inputs are made from fixed seeds
// and formulas and are requested before the timed loop, so only drawing is measured. The index k
// picks the scene: 0 for curves, 1 for chords, 2 for the bitmap.
constexpr int W = 1280, H = 720;

// One path holds both the outer loop and the hole, so a single fill draws the ring.
struct Shape {
    BezPath path;
    std::array<float, 4> rgba;
};

// Weights the four points by the Bernstein polynomials, which sum to 1: at t = 0.5 they are 1/8,
// 3/8, 3/8 and 1/8. At t = 1 the result is exactly d, as u is then 0.
Point cubic_at(Point a, Point b, Point c, Point d, double t) {
    const double u = 1 - t;
    const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    return {k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y};
}

// A closed loop of n cubics around (cx, cy), counter-clockwise when `reverse`;
// with `chords` > 0 each cubic becomes that many straight lines.
void loop(BezPath& p, std::mt19937& g, double cx, double cy, double r, int n, bool reverse, int chords) {
    std::uniform_real_distribution<double> j(0.8, 1.2);
    std::vector<Point> pts;
    for (int k = 0; k < n; ++k) {
        // Negating the angle reverses the loop's direction. Under the non-zero rule an inner loop
        // run the other way brings the winding to 1 - 1 = 0, which makes it a hole.
        const double a = (reverse ? -1 : 1) * 2 * M_PI * k / n;
        const double rr = r * j(g);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    p.move_to(pts[0]);
    for (int k = 0; k < n; ++k) {
        const Point a = pts[k], d = pts[(k + 1) % n];
        // Control points pushed outwards, for a bulging edge.
        const Point m{(a.x + d.x) / 2 - cx, (a.y + d.y) / 2 - cy};
        // Drawn whether or not chords are wanted, so both forms use up the same random numbers and
        // shapes(0) and shapes(128) describe the same outlines. The factor lies between 0.28 and
        // 0.42, and since both control points get the same shift, the middle of the curve moves by
        // 3/4 of it.
        const double bulge = 0.35 * j(g);
        const Point b{a.x + (d.x - a.x) / 3 + m.x * bulge, a.y + (d.y - a.y) / 3 + m.y * bulge};
        const Point c{a.x + 2 * (d.x - a.x) / 3 + m.x * bulge, a.y + 2 * (d.y - a.y) / 3 + m.y * bulge};
        if (chords == 0) {
            p.curve_to(b, c, d);
        } else {
            // Starts at 1 because the path already stands at a. The last step has t = 1 and lands
            // exactly on d, so neighbouring cubics join without a gap.
            for (int s = 1; s <= chords; ++s) p.line_to(cubic_at(a, b, c, d, static_cast<double>(s) / chords));
        }
    }
    p.close_path();
}

// With 128 chords this gives 300 shapes x 2 loops x 5 cubics x 128 = 384,000 lines.
std::vector<Shape> shapes(int chords) {
    std::mt19937 g(22);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<Shape> out;
    for (int i = 0; i < 300; ++i) {
        // The order of the random draws is part of the scene: moving, adding or removing one
        // changes the shapes after it, and with them the digest in the label.
        const double r = 20 + 100 * u(g), cx = u(g) * W, cy = u(g) * H;
        Shape s;
        loop(s.path, g, cx, cy, r, 5, false, chords);
        // The hole's on-curve points reach at most 0.54 r from the centre, while those of the
        // outer loop begin at 0.8 r.
        loop(s.path, g, cx, cy, r * 0.45, 5, true, chords);
        // About three shapes in ten are translucent, so the scene includes blending as well as
        // plain covering.
        s.rgba = {static_cast<float>(u(g)), static_cast<float>(u(g)), static_cast<float>(u(g)),
                  u(g) < 0.7 ? 1.0f : 0.6f};
        out.push_back(std::move(s));
    }
    return out;
}

// The argument is only a switch here: any non-zero value gives the 128-chord set. The first call
// builds both sets, whichever is asked for, and later calls return the stored ones.
const std::vector<Shape>& scene(int chords) {
    static const std::vector<Shape> curves = shapes(0), lines = shapes(128);
    return chords ? lines : curves;
}

// The turned bitmap: texel to target.
const Affine& turn() {
    // Read from the last step to the first: the bitmap's middle (256, 256) goes to the origin, is
    // scaled by 1.3, turned by 0.35 radians (about 20 degrees) and moved to (640, 360), the middle
    // of the target. A side becomes 665.6 pixels long.
    static const Affine a = Affine::translate(640, 360)
                                .then_after(Affine::rotate(0.35))
                                .then_after(Affine::scale(1.3))
                                .then_after(Affine::translate(-256, -256));
    return a;
}

// Built on the first call and shared afterwards, so both rasterizers sample the same texels.
std::shared_ptr<sc::Pixmap> picture() {
    static const std::shared_ptr<sc::Pixmap> pm = [] {
        auto p = std::make_shared<sc::Pixmap>();
        p->width = p->height = 512;
        // Rows are appended top to bottom, giving texel (x, y) the index y * 512 + x. Red sits in
        // the low byte and blue in the third: x = 16, y = 0 gives 0xffd00070.
        for (std::uint32_t y = 0; y < 512; ++y)
            for (std::uint32_t x = 0; x < 512; ++x)
                p->buf.push_back(0xff000000u | ((x * 7 + y) & 0xff) | (((y * 3) & 0xff) << 8) |
                                 ((((x ^ y) & 16) ? 0xd0u : 0x30u) << 16));
        // Holds because each texel above has alpha 0xff; it must change if the pattern ever gets
        // translucent texels.
        p->may_have_transparency = false;
        return p;
    }();
    return pm;
}

// The corners are already in target coordinates, so the path is filled as it is and turn() is
// applied separately to the paint alone.
BezPath picture_outline() {
    BezPath p;
    const Affine& a = turn();
    p.move_to(a.apply(Point{0, 0}));
    p.line_to(a.apply(Point{512, 0}));
    p.line_to(a.apply(Point{512, 512}));
    p.line_to(a.apply(Point{0, 512}));
    p.close_path();
    return p;
}

// The product wraps modulo 2^32 and the result depends on byte order. Different digests prove
// different pixels; equal ones make a match very likely but do not prove it.
std::uint32_t digest(const std::vector<std::uint8_t>& px) {
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : px) h = (h ^ b) * 16777619u;
    return h;
}

void ours(benchmark::State& state, int k) {
    // These two settings are made through free functions and not on a context, so they are in
    // place before the first frame builds one.
    strata_cpu::coarse::depth::set_bucket_width(8);
    strata_cpu::keep::pool::set_limit(32u << 20);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    strata_cpu::ImageRegistry images;
    const BezPath outline = picture_outline();
    (void)scene(k == 1);  // made before the clock runs
    auto frame = [&] {
        // A new context per frame puts its construction, recording and rasterising all inside the
        // time.
        auto ctx = strata_cpu::RenderContext::new_with(W, H, 1, sc::simd::detect());
        if (k == 2) {
            strata_cpu::ImagePaint ip;
            ip.source = std::shared_ptr<const sc::Pixmap>(picture());
            ip.quality = sc::ImageQuality::Medium;
            // Paint and paint transform are state of the context and must be set before the fill
            // that uses them.
            ctx.paint = ip;
            ctx.paint_transform = turn();
            ctx.fill_path(outline.elements());
        } else {
            for (const Shape& s : scene(k)) {
                ctx.paint = s.rgba;
                ctx.fill_path(s.path.elements());
            }
        }
        ctx.rasterize(px, images);
        benchmark::DoNotOptimize(px.data());
    };
    frame();  // the first frame grows the kept lists, before the clock runs
    for (auto _ : state) frame();
    char label[16];
    // The digest is taken after the loop, so hashing costs no measured time. Eight hex digits and
    // the terminator fit in the 16 bytes.
    std::snprintf(label, sizeof label, "%08x", digest(px));
    state.SetLabel(label);
}

// Starts from an empty path, so nothing left on the context is filled again.
void cairo_path(cairo_t* cr, const BezPath& path) {
    cairo_new_path(cr);
    for (const auto& el : path.elements()) {
        // The paths built here use just these four kinds; elements of another kind are passed
        // over.
        switch (el.kind) {
            case sc::curve::PathElKind::MoveTo: cairo_move_to(cr, el.p[0].x, el.p[0].y); break;
            case sc::curve::PathElKind::LineTo: cairo_line_to(cr, el.p[0].x, el.p[0].y); break;
            case sc::curve::PathElKind::CurveTo:
                cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
                break;
            case sc::curve::PathElKind::ClosePath: cairo_close_path(cr); break;
            default: break;
        }
    }
}

void theirs(benchmark::State& state, int k) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
    {
        auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(img));
        const auto& pm = *picture();
        // Copies with one running index, which relies on cairo's rows having no padding: 512
        // ARGB32 pixels make a stride of 2048 bytes.
        for (std::size_t i = 0; i < pm.buf.size(); ++i) {
            const std::uint32_t v = pm.buf[i];
            // Swaps red and blue, since ARGB32 keeps red in bits 16 to 23: 0xffd00070 becomes
            // 0xff7000d0. Alpha is full, so premultiplying would change nothing.
            d[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        }
        // Cairo must be told that the pixels were written behind its back before it uses the
        // surface as a source.
        cairo_surface_mark_dirty(img);
    }
    const BezPath outline = picture_outline();
    (void)scene(k == 1);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surf);
        // The surface is kept between frames, so the last picture is wiped first. OVER has to be
        // set again afterwards, or the fills would erase instead of draw.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (k == 2) {
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(img);
            const Affine& a = turn();
            cairo_matrix_t m;
            cairo_matrix_init(&m, a.c[0], a.c[1], a.c[2], a.c[3], a.c[4], a.c[5]);
            // A cairo pattern matrix leads from the target to the bitmap, the opposite of turn(),
            // hence the inversion.
            cairo_matrix_invert(&m);
            cairo_pattern_set_matrix(pat, &m);
            // Without padding, bilinear samples at the border would mix with the transparency
            // outside the bitmap.
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
            cairo_set_source(cr, pat);
            // The context holds its own reference to the source, so this only gives up the local
            // one.
            cairo_pattern_destroy(pat);
            cairo_path(cr, outline);
            cairo_fill(cr);
        } else {
            for (const Shape& s : scene(k)) {
                cairo_set_source_rgba(cr, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
                cairo_path(cr, s.path);
                cairo_fill(cr);
            }
        }
        cairo_destroy(cr);
        // Makes cairo finish any pending drawing, so that it counts within this frame.
        cairo_surface_flush(surf);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
    }
    cairo_surface_destroy(img);
    cairo_surface_destroy(surf);
}

// Defines and registers a pair of benchmarks per scene, ours next to cairo's, both timed by wall
// clock.
#define SCENE(name, k)                                                    \
    void name##_ours(benchmark::State& s) { ours(s, k); }                 \
    void name##_cairo(benchmark::State& s) { theirs(s, k); }              \
    BENCHMARK(name##_ours)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(name##_cairo)->Unit(benchmark::kMillisecond)->UseRealTime();

SCENE(S1_curves_with_holes, 0)
SCENE(S2_chords_with_holes, 1)
SCENE(S3_turned_bilinear_bitmap, 2)

}  // namespace
