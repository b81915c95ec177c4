// Filtered sprites through the bitmap cache: 300 sprites on an 800 x 600
// stage, each glowing and blurred, every one moved by its timeline each frame
// without changing. Per frame, building the stage's commands plus the CPU
// renderer drawing them on one raster thread, with caches on and with caches
// off, in the same run. Prints the median frame time of each and their ratio
// (goal: caches on at most 0.5x caches off: a kept cache saves its filter's
// work).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/render_display/bench_stage.hpp"

namespace {

using bench_stage::Clock;
using bench_stage::median;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kSprites = 300, kKinds = 6, kFrames = 120;

// Where sprite i sits at frame f, twips: whole pixels, drifting right and down.
std::pair<std::int32_t, std::int32_t> sprite_at(int i, int f) {
    return {((i % 20) * 40 + (f * (1 + i % 3)) % 60) * 20, ((i / 20) * 40 + (f / 2) % 20) * 20};
}

swfbuild::MovieBuilder stage_movie() {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kWidth, kHeight);
    mb.background({20, 20, 40, 255});
    for (int k = 0; k < kKinds; ++k) {
        // A disc and a bar across it, in one of six colours.
        swfbuild::ShapeBuilder s(3, static_cast<std::uint16_t>(1 + k));
        const std::int32_t r = 200 + k * 20;
        s.bounds({-r, r, -r, r});
        const auto disc = s.fill(swfbuild::Fill::solid(
            {static_cast<std::uint8_t>(80 + k * 30), 140, static_cast<std::uint8_t>(230 - k * 30), 255}));
        const auto bar = s.fill(swfbuild::Fill::solid({250, 250, 250, 255}));
        s.move_to(r, 0)
            .fill1(disc)
            .curve_to(0, r, -r, 0)
            .curve_to(-r, 0, 0, -r)
            .curve_to(0, -r, r, 0)
            .curve_to(r, 0, 0, r);
        s.move_to(-r, -40).fill1(bar).line_to(2 * r, 0).line_to(0, 80).line_to(-2 * r, 0).line_to(0, -80);
        mb.define_shape(s);
        swfbuild::TagStream tl;
        swfbuild::Place p;
        p.depth = 1;
        p.id = static_cast<std::uint16_t>(1 + k);
        tl.place(p).show_frame().end();
        mb.define_sprite(static_cast<std::uint16_t>(101 + k), tl);
    }
    bench_stage::move_sprites(mb, kSprites, kFrames, sprite_at, [](swfbuild::Place& p, int i) {
        p.id = static_cast<std::uint16_t>(101 + i % kKinds);
        p.filters.push_back(swfbuild::glow_filter({255, 200, 60, 255}, 8, 8, 1.5, 0x20 | 2));
        p.filters.push_back(swfbuild::blur_filter(4, 4, 2));
    });
    return mb;
}

struct Run {
    double median_ms = 0, total_ms = 0;
    double cache_drawings = 0;  // a frame, after the first two
};

// The player's timeline and the display rendering, drawn by the CPU renderer.
Run run_player(bool caches) {
    bench_stage::CachedStage stage(kWidth, kHeight, stage_movie());
    auto& renderer = *stage.renderer;
    pennon_core::Player& player = stage.player();
    std::vector<double> ms;
    Run out;
    std::size_t entries_after = 0;
    for (int f = 0; f < kFrames; ++f) {
        player.run_frame();
        const auto t0 = Clock::now();
        const auto drawn = bench_stage::submit_cached_frame(player, renderer, caches, stage.frame, {20, 20, 40, 255});
        if (f >= 2) entries_after += drawn.cache_drawings;
        renderer.wait();
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        out.total_ms += t;
        if (f >= 2) ms.push_back(t);
    }
    out.median_ms = median(ms);
    out.cache_drawings = double(entries_after) / (kFrames - 2);
    return out;
}

}  // namespace

// With the argument "cached" or "direct", only that run (for profiling).
int main(int argc, char** argv) {
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    if (argc > 1 && (std::string_view(argv[1]) == "cached" || std::string_view(argv[1]) == "direct")) {
        const Run r = run_player(std::string_view(argv[1]) == "cached");
        std::printf("%s: %.3f ms median, %.0f ms in all\n", argv[1], r.median_ms, r.total_ms);
        return 0;
    }
    const Run direct = run_player(false);
    const Run cached = run_player(true);
    std::printf("%dx%d, %d sprites glowing and blurred, all moving every frame, %d frames, one raster thread\n", kWidth,
                kHeight, kSprites, kFrames);
    std::printf("caches off (build + draw): %.3f ms median, %.0f ms in all\n", direct.median_ms, direct.total_ms);
    std::printf(
        "caches on  (build + draw): %.3f ms median, %.0f ms in all, %.2f cache drawings a frame: %.3fx caches "
        "off (goal at most 0.5)\n",
        cached.median_ms, cached.total_ms, cached.cache_drawings, cached.median_ms / direct.median_ms);
    return 0;
}
