// The Flash-like frame of the strip rasterizer's scene benchmarks (B1: 1,500
// shapes of solid, gradient and bitmap paint, 40 clip masks, 10 blend groups,
// 200 glyph-sized shapes and 100 thin strokes at 1920 x 1080), built as a
// command list of registered software shapes and drawn on one thread through
// the front and the SDraw handler:
//   first   every kept strip, ramp and path let go of before the frame
//   steady  the same frame again with the strip cache warm
// and by cairo into an image surface, the same scene.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "flash_scene.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace {

namespace pr = pennon_render;
namespace prs = pennon_render_software;
constexpr int W = flash_scene::kWidth, H = flash_scene::kHeight;

void draw_frame(prs::strata::Strata& front, const pr::CommandList& list, std::vector<std::uint8_t>& px) {
    auto ctx = front.record_tracked(W, H, 0, 0, std::nullopt, std::nullopt, 2, false, pr::CommandList(list),
                                    front.warned, true);
    const strata_cpu::ImageRegistry none;
    prs::strata::Strata::rasterize_held(none, ctx, W, H, std::nullopt, px, {0, 0, W, H});
}

void let_go(const flash_scene::Shapes& shapes) {
    prs::strip_cache::testing::reset(2, std::uint64_t{16} << 30);
    prs::strata::release_all_kept_paths();
    for (const auto& s : shapes.all)
        for (const auto& item : s->items)
            if (const auto* g = item.source().gradient()) g->ramps->release();
}

void sdraw(benchmark::State& state, bool steady) {
    const auto bitmap = *prs::register_bitmap(flash_scene::texture());
    const auto shapes = flash_scene::make_shapes(bitmap);
    const pr::CommandList list = flash_scene::commands(shapes);
    auto front = prs::strata::Strata::new_();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    let_go(shapes);
    if (steady)
        for (int k = 0; k < 3; ++k) {
            draw_frame(front, list, px);
            prs::strip_cache::end_frame();
        }
    for (auto _ : state) {
        if (!steady) {
            state.PauseTiming();
            let_go(shapes);
            state.ResumeTiming();
        }
        draw_frame(front, list, px);
        prs::strip_cache::end_frame();
        benchmark::DoNotOptimize(px.data());
    }
    state.counters["kept_entries"] = static_cast<double>(prs::strip_cache::stats().kept_entries);
}

void cairo_frame(benchmark::State& state) { flash_scene::cairo_frames(state); }

void B1_sdraw_first(benchmark::State& s) { sdraw(s, false); }
void B1_sdraw_steady(benchmark::State& s) { sdraw(s, true); }
void B1_cairo(benchmark::State& s) { cairo_frame(s); }
BENCHMARK(B1_sdraw_first)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(B1_sdraw_steady)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(B1_cairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
