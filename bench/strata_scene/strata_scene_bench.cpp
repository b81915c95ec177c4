// Seeded scenes at 1920 x 1080, drawn by the strip rasterizer (recording and
// rasterising, a new render context per frame as the software renderer does)
// and by cairo into an image surface, one thread each; the strip rasterizer
// also on 2 and 4 threads through row bands.
//   B1 a Flash-like frame   B2 300 stacked opaque full-width shapes
//   B3 20,000 small shapes  B4 20 full-screen gradient layers
// "threads:0" records and buckets without rasterising (the serial part).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <variant>
#include <vector>

#include "../common/scene_cairo.hpp"
#include "strata/cpu/coarse.hpp"
#include "strata/cpu/keep.hpp"
#include "strata/cpu/render_context.hpp"

namespace {

using namespace bench_scene;  // W, H, the operations and B1

// The generator starts from a fixed seed, so each run draws the same 300 shapes. A shape is as
// wide as the frame, with curved top and bottom edges; later shapes paint over earlier ones where
// they overlap.
std::vector<Op> scene_b2() {
    Rng r(2);
    std::vector<Op> ops;
    for (int n = 0; n < 300; ++n) {
        // y0 is initialised before y1, so the two draws come in a fixed order. Swapping them would
        // change the scene and make earlier timings incomparable.
        const double y0 = r.u(-50, H - 100), y1 = y0 + r.u(100, H);
        BezPath p;
        p.move_to({0, y0});
        // The control point moves by up to 80, which bends the edge by half of that: an offset of
        // 80 puts the middle of the curve at y0 + 40, while both ends stay at y0.
        p.quad_to({W / 2.0, y0 + r.u(-80, 80)}, {W, y0});
        p.line_to({W, y1});
        p.quad_to({W / 2.0, y1 + r.u(-80, 80)}, {0, y1});
        p.close_path();
        ops.push_back(Fill{p, Solid{color(r, 1.0f)}});
    }
    return ops;
}

std::vector<Op> scene_b3() {
    Rng r(3);
    std::vector<Op> ops;
    for (int n = 0; n < 20000; ++n) {
        const double s = r.u(5, 20), cx = r.u(0, W), cy = r.u(0, H);
        // Braces evaluate left to right, so the blob takes its random numbers before the colour
        // does. About 70 % of the shapes get alpha 1, the rest 0.5 and must be blended.
        ops.push_back(Fill{blob(r, cx, cy, s), Solid{color(r, r.u(0, 1) < 0.7 ? 1.0f : 0.5f)}});
    }
    return ops;
}

std::vector<Op> scene_b4() {
    Rng r(4);
    std::vector<Op> ops;
    BezPath full;
    full.move_to({0, 0});
    full.line_to({W, 0});
    full.line_to({W, H});
    full.line_to({0, H});
    full.close_path();
    for (int n = 0; n < 20; ++n) {
        ops.push_back(PushLayer{sc::Mix::Normal});
        // Odd n gives a radial gradient and even n a linear one, ten of each. The radius is drawn
        // for both kinds, so the sequence of random numbers does not depend on the kind. Alphas of
        // 0.5 and 0.3 let the layers below show through.
        ops.push_back(Fill{full, Grad{n % 2 == 1,
                                      {r.u(0, W), r.u(0, H)},
                                      {r.u(0, W), r.u(0, H)},
                                      r.u(300, 1200),
                                      color(r, 0.5f),
                                      color(r, 0.3f)}});
        ops.push_back(PopLayer{});
    }
    return ops;
}

const std::vector<Op>& scene(int k) {
    // The first call builds the four scenes; later calls return references that stay valid until
    // the program ends. k is used as an index without a check and must be 0 to 3.
    static const std::vector<Op> s[] = {scene_b1(), scene_b2(), scene_b3(), scene_b4()};
    return s[k];
}

std::shared_ptr<sc::Pixmap> make_pixmap() {
    auto pm = std::make_shared<sc::Pixmap>();
    pm->width = pm->height = 64;
    // Rows are the outer loop, so the buffer is row by row. Red sits in the low byte, then green,
    // blue and alpha; blue switches in squares of 8 pixels. For x = 8, y = 0, red is 32 and (8 ^
    // 0) & 8 is set, giving 0xffc00020.
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            pm->buf.push_back(0xff000000u | (x * 4) | ((y * 4) << 8) | (((x ^ y) & 8) ? 0xc00000u : 0x200000u));
    pm->may_have_transparency = false;
    return pm;
}
const std::shared_ptr<sc::Pixmap>& pixmap() {
    static const auto p = make_pixmap();
    return p;
}

// ---- the strip rasterizer ----

void set_paint(strata_cpu::RenderContext& ctx, const PaintSpec& p) {
    // The context keeps its paint transform from one operation to the next. Without this reset,
    // the matrix of an image fill would also apply to the solid or gradient after it.
    ctx.paint_transform = Affine::identity();
    if (const auto* s = std::get_if<Solid>(&p)) {
        ctx.paint = s->rgba;
    } else if (const auto* g = std::get_if<Grad>(&p)) {
        sc::Gradient gr;
        gr.stops = {{0, g->c0}, {1, g->c1}};
        // The radial form grows from radius 0 to r1 around the single centre p0 and ignores p1;
        // the linear form runs from p0 to p1 and ignores r1.
        strata_cpu::GradientGeometry geo =
            g->radial ? strata_cpu::GradientGeometry{strata_cpu::RadialGeometry{g->p0, 0, g->p0, g->r1}}
                      : strata_cpu::GradientGeometry{strata_cpu::LinearGeometry{g->p0, g->p1}};
        ctx.paint = strata_cpu::GradientPaint{geo, gr};
    } else {
        strata_cpu::ImagePaint ip;
        ip.source = std::shared_ptr<const sc::Pixmap>(pixmap());
        // The picture is 64 pixels square, so it has to repeat to cover larger shapes.
        ip.x_extend = ip.y_extend = sc::Extend::Repeat;
        ctx.paint = ip;
        ctx.paint_transform = std::get<Img>(p).m;
    }
}

strata_cpu::RenderContext record(const std::vector<Op>& ops) {
    auto ctx = strata_cpu::RenderContext::new_with(W, H, 1, sc::simd::detect());
    for (const Op& op : ops) {
        if (const auto* f = std::get_if<Fill>(&op)) {
            set_paint(ctx, f->paint);
            // A positive stroke width selects stroking; otherwise the same path is filled.
            if (f->stroke_width > 0) {
                ctx.stroke.width = f->stroke_width;
                ctx.stroke_path(f->path.elements());
            } else {
                ctx.fill_path(f->path.elements());
            }
        } else if (const auto* c = std::get_if<PushClip>(&op)) {
            ctx.dispatcher->push_clip_path(c->path.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
        } else if (std::holds_alternative<PopClip>(op)) {
            ctx.dispatcher->pop_clip_path();
        } else if (const auto* l = std::get_if<PushLayer>(&op)) {
            ctx.push_layer(sc::BlendMode{l->mix, sc::Compose::SrcOver});
        } else {
            // What remains here is PopLayer. Pushes and pops are replayed as they stand, so a
            // scene has to keep them paired and properly nested.
            ctx.pop_layer();
        }
    }
    return ctx;
}

void setup_once() {
    // The static initialiser runs the lambda on the first call, before anything is recorded;
    // further benchmarks find the settings already made.
    static const bool done = [] {
        strata_cpu::coarse::depth::set_bucket_width(8);  // as the software renderer sets it
        strata_cpu::keep::pool::set_limit(32u << 20);
        return true;
    }();
    (void)done;
}

void ours(benchmark::State& state, int k) {
    setup_once();
    const auto& ops = scene(k);
    const int threads = static_cast<int>(state.range(0));
    // Widening W first makes the whole product a size_t: 1920 * 1080 * 4 = 8,294,400 bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    strata_cpu::ImageRegistry images;
    for (auto _ : state) {
        auto ctx = record(ops);
        if (threads == 0) {  // recording and bucketing only
            // into_rows takes the context by move, so ctx is not used after it.
            const strata_cpu::Rows rows = std::move(ctx).into_rows(images);
            benchmark::DoNotOptimize(rows.bucketer.get());
        } else if (threads == 1) {
            ctx.rasterize(px, images);
        } else {
            const strata_cpu::Rows rows = std::move(ctx).into_rows(images);
            // A band is 4 pixel rows, and both divisions round up. With H = 1080 and 4 threads
            // there are 270 bands, 68 per thread; the last thread gets bands 204 to 270, which is
            // 66.
            const std::size_t bands = (H + 3) / 4, per = (bands + threads - 1) / threads;
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) {
                const std::size_t b0 = std::min(bands, per * t), b1 = std::min(bands, per * (t + 1));
                // Band numbers become pixel rows, capped at H so that a last band of fewer than 4
                // rows would not reach past the buffer.
                const std::size_t r0 = std::min<std::size_t>(H, 4 * b0), r1 = std::min<std::size_t>(H, 4 * b1);
                // The slices do not overlap, so the threads write their pixels without a lock.
                auto slice = std::span<std::uint8_t>(px).subspan(r0 * W * 4, (r1 - r0) * W * 4);
                // The band numbers and the slice are captured by value because they end with this
                // loop pass; rows is shared by reference and outlives the threads.
                pool.emplace_back([&rows, b0, b1, slice] { rows.rasterize(b0, b1, slice); });
            }
            // Joining comes before rows and pool are destroyed: the threads still read rows, and
            // destroying a joinable std::thread ends the program. Starting and joining are part of
            // the measured time.
            for (auto& t : pool) t.join();
        }
        benchmark::DoNotOptimize(px.data());
    }
}

// ---- cairo ----

cairo_operator_t cairo_mix(sc::Mix m) {
    switch (m) {
        case sc::Mix::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case sc::Mix::Screen: return CAIRO_OPERATOR_SCREEN;
        case sc::Mix::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case sc::Mix::Darken: return CAIRO_OPERATOR_DARKEN;
        case sc::Mix::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case sc::Mix::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case sc::Mix::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case sc::Mix::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case sc::Mix::Color: return CAIRO_OPERATOR_HSL_COLOR;
        // Mix::Normal, which the B4 layers use, arrives here.
        default: return CAIRO_OPERATOR_OVER;
    }
}

void theirs(benchmark::State& state, int k) {
    const auto& ops = scene(k);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    {
        // An ARGB32 row of 64 pixels takes 256 bytes with no padding, so one running index serves
        // both buffers.
        auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(img));
        const auto& pm = *pixmap();
        for (std::size_t i = 0; i < pm.buf.size(); ++i) {
            const std::uint32_t v = pm.buf[i];
            // Swaps red and blue and keeps alpha and green: 0xffc00020 becomes 0xff2000c0. Cairo
            // expects premultiplied colour, which changes nothing here as alpha is 255.
            d[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        }
        // Cairo has to be told that the pixels were written behind its back.
        cairo_surface_mark_dirty(img);
    }
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surf);
        // The surface is reused between iterations, so the previous frame is wiped first; OVER
        // then has to be set again for the drawing.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // A group does not remember its blend mode, which is needed at the pop. The stack hands
        // back the innermost layer's mode first.
        std::vector<sc::Mix> mixes;
        for (const Op& op : ops) {
            if (const auto* f = std::get_if<Fill>(&op)) {
                cairo_paint_of(cr, f->paint, img);
                cairo_path_of(cr, f->path);
                if (f->stroke_width > 0) {
                    cairo_set_line_width(cr, f->stroke_width);
                    cairo_stroke(cr);
                } else {
                    cairo_fill(cr);
                }
            } else if (const auto* c = std::get_if<PushClip>(&op)) {
                // cairo_clip can only shrink the clip, so the matching PopClip gets the wider one
                // back through cairo_restore.
                cairo_save(cr);
                cairo_path_of(cr, c->path);
                cairo_clip(cr);
            } else if (std::holds_alternative<PopClip>(op)) {
                cairo_restore(cr);
            } else if (const auto* l = std::get_if<PushLayer>(&op)) {
                cairo_push_group(cr);
                mixes.push_back(l->mix);
            } else {
                cairo_pop_group_to_source(cr);
                // Set after the pop, because popping a group restores the graphics state saved at
                // the push and would discard an operator set earlier.
                cairo_set_operator(cr, cairo_mix(mixes.back()));
                mixes.pop_back();
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surf);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
    }
    cairo_surface_destroy(img);
    cairo_surface_destroy(surf);
}

// Defines and registers both sides of one scene. Real time is used because the CPU time of the
// main thread would leave out the work done in the band threads.
#define SCENE(name, k)                                       \
    void name##_ours(benchmark::State& s) { ours(s, k); }    \
    void name##_cairo(benchmark::State& s) { theirs(s, k); } \
    BENCHMARK(name##_ours)                                   \
        ->ArgName("threads")                                 \
        ->Arg(0)                                             \
        ->Arg(1)                                             \
        ->Arg(2)                                             \
        ->Arg(4)                                             \
        ->Unit(benchmark::kMillisecond)                      \
        ->UseRealTime();                                     \
    BENCHMARK(name##_cairo)->Unit(benchmark::kMillisecond)->UseRealTime();

SCENE(B1_flash_frame, 0)
SCENE(B2_stacked_opaque, 1)
SCENE(B3_small_shapes, 2)
SCENE(B4_gradient_layers, 3)

}  // namespace
