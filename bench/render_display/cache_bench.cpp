// Cached clips on a 1920x1080 stage: 200 sprites of 100 vector shapes each,
// cacheAsBitmap on, every sprite translated by its timeline every frame. Per
// frame, building the stage's commands plus the CPU renderer drawing them on
// one raster thread, with caches on and with caches off; beside it, cairo
// drawing the same 20,000 shapes at their places each frame, in the same run.
// Prints the median frame time of each and the ratio to cairo (goal: cached
// at most 0.1x cairo).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/render_display/bench_stage.hpp"

namespace {

using bench_stage::Clock;
using bench_stage::median;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kSprites = 200, kShapesPerSprite = 100, kSpriteKinds = 10, kShapeKinds = 10, kFrames = 60;

struct Shape {
    int kind;
    double r;  // half size, twips
    std::uint8_t red, green, blue;
};

Shape shape_of(int kind) {
    return Shape{kind, 60.0 + kind * 12, static_cast<std::uint8_t>(40 + kind * 20), 90,
                 static_cast<std::uint8_t>(200 - kind * 10)};
}

// Where child c of sprite kind s sits, twips.
std::pair<std::int32_t, std::int32_t> child_at(int s, int c) {
    return {static_cast<std::int32_t>(((c * 37 + s * 11) % 70) * 20 + 100),
            static_cast<std::int32_t>(((c * 53 + s * 7) % 80) * 20 + 100)};
}

// Where sprite i sits at frame f, twips: a pixel further right each frame.
std::pair<std::int32_t, std::int32_t> sprite_at(int i, int f) {
    return {(i % 20) * 96 * 20 + f * 20, (i / 20) * 108 * 20 + ((f / 4) % 3) * 20};
}

swfbuild::ShapeBuilder shape_builder(std::uint16_t id, const Shape& k) {
    const std::int32_t r = static_cast<std::int32_t>(k.r);
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({-r, r, -r, r});
    const auto f = s.fill(swfbuild::Fill::solid({k.red, k.green, k.blue, 255}));
    if (k.kind % 2 == 0) {
        s.move_to(-r, -r).fill1(f).line_to(2 * r, 0).line_to(0, 2 * r).line_to(-2 * r, 0).line_to(0, -2 * r);
    } else {
        s.move_to(r, 0)
            .fill1(f)
            .curve_to(0, r, -r, 0)
            .curve_to(-r, 0, 0, -r)
            .curve_to(0, -r, r, 0)
            .curve_to(r, 0, 0, r);
    }
    return s;
}

swfbuild::MovieBuilder stage_movie() {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kWidth, kHeight);
    mb.background({255, 255, 255, 255});
    for (int k = 0; k < kShapeKinds; ++k)
        mb.define_shape(shape_builder(static_cast<std::uint16_t>(1 + k), shape_of(k)));
    for (int s = 0; s < kSpriteKinds; ++s) {
        swfbuild::TagStream tl;
        for (int c = 0; c < kShapesPerSprite; ++c) {
            swfbuild::Place p;
            p.depth = static_cast<std::uint16_t>(1 + c);
            p.id = static_cast<std::uint16_t>(1 + (s + c) % kShapeKinds);
            const auto [x, y] = child_at(s, c);
            p.matrix = swfbuild::Matrix::translate(x, y);
            tl.place(p);
        }
        tl.show_frame().end();
        mb.define_sprite(static_cast<std::uint16_t>(101 + s), tl);
    }
    bench_stage::move_sprites(mb, kSprites, kFrames, sprite_at, [](swfbuild::Place& p, int i) {
        p.id = static_cast<std::uint16_t>(101 + i % kSpriteKinds);
        p.cache_as_bitmap = 1;
    });
    return mb;
}

// The player's timeline and the display rendering, drawn by the CPU renderer.
double run_player(bool caches, std::size_t& cache_entries, double& build_part) {
    bench_stage::CachedStage stage(kWidth, kHeight, stage_movie());
    auto& renderer = *stage.renderer;
    pennon_core::Player& player = stage.player();
    std::vector<double> ms, build;
    for (int f = 0; f < kFrames; ++f) {
        player.run_frame();
        const auto t0 = Clock::now();
        const auto drawn =
            bench_stage::submit_cached_frame(player, renderer, caches, stage.frame, {255, 255, 255, 255});
        if (f >= 2) cache_entries += drawn.cache_drawings;
        const Clock::time_point t1 = drawn.built;
        renderer.wait();
        if (f >= 2) {
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            build.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    build_part = median(build);
    return median(ms);
}

// cairo drawing the same shapes at their places.
double run_cairo() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    std::vector<double> ms;
    for (int f = 0; f < kFrames; ++f) {
        const auto t0 = Clock::now();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int i = 0; i < kSprites; ++i) {
            const auto [sx, sy] = sprite_at(i, f);
            const int s = i % kSpriteKinds;
            for (int c = 0; c < kShapesPerSprite; ++c) {
                const Shape k = shape_of((s + c) % kShapeKinds);
                const auto [cx, cy] = child_at(s, c);
                const double x = (sx + cx) / 20.0, y = (sy + cy) / 20.0, r = k.r / 20.0;
                cairo_set_source_rgb(cr, k.red / 255.0, k.green / 255.0, k.blue / 255.0);
                if (k.kind % 2 == 0) {
                    cairo_rectangle(cr, x - r, y - r, 2 * r, 2 * r);
                } else {
                    // The same four quadratic curves, as cubics.
                    const double q = 2.0 / 3.0;
                    cairo_move_to(cr, x + r, y);
                    cairo_curve_to(cr, x + r, y + q * r, x + q * r, y + r, x, y + r);
                    cairo_curve_to(cr, x - q * r, y + r, x - r, y + q * r, x - r, y);
                    cairo_curve_to(cr, x - r, y - q * r, x - q * r, y - r, x, y - r);
                    cairo_curve_to(cr, x + q * r, y - r, x + r, y - q * r, x + r, y);
                    cairo_close_path(cr);
                }
                cairo_fill(cr);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        if (f >= 2) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    cairo_surface_destroy(surface);
    return median(ms);
}

}  // namespace

// With the argument "cached", only the cached run (for profiling).
int main(int argc, char** argv) {
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    std::size_t cached_entries = 0, direct_entries = 0;
    double cached_build = 0, direct_build = 0;
    if (argc > 1 && std::string_view(argv[1]) == "cached") {
        for (int i = 0; i < 20; ++i) run_player(true, cached_entries, cached_build);
        return 0;
    }
    const double cairo = run_cairo();
    const double cached = run_player(true, cached_entries, cached_build);
    const double direct = run_player(false, direct_entries, direct_build);
    std::printf("1920x1080, %d cached sprites of %d shapes, all translating every frame, one raster thread\n", kSprites,
                kShapesPerSprite);
    std::printf("cairo, the same shapes each frame:  %.3f ms median\n", cairo);
    std::printf(
        "caches on  (build + draw): %.3f ms median (build %.3f), %.2f cache drawings a frame, %.3fx cairo "
        "(goal at most 0.1)\n",
        cached, cached_build, double(cached_entries) / (kFrames - 2), cached / cairo);
    std::printf("caches off (build + draw): %.3f ms median (build %.3f), %.3fx cairo\n", direct, direct_build,
                direct / cairo);
    return 0;
}
