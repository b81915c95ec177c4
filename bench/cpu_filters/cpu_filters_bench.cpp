// Blur and glow on a 1920 x 1080 drawn bitmap, per SIMD level. Argument 0 is the
// level (0 none, 1 SSE4.2, 2 AVX2), argument 1 the filter threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "render/software/filters_blur.hpp"
#include "render/software/filters_glow.hpp"
#include "strata/common/simd/level.hpp"

namespace {

using namespace pennon_render_software::filters;

constexpr std::uint32_t W = 1920, H = 1080;

const std::vector<std::uint8_t>& picture() {
    static const std::vector<std::uint8_t> px = [] {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 4, 0);
        std::mt19937 rng(1);
        for (int k = 0; k < 40; ++k) {
            const std::uint32_t x0 = 100 + rng() % (W - 400), y0 = 100 + rng() % (H - 400);
            const std::uint32_t x1 = x0 + 50 + rng() % 250, y1 = y0 + 50 + rng() % 250;
            const std::uint8_t a = static_cast<std::uint8_t>(128 + rng() % 128);
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * W + x) * 4;
                    p[0] = static_cast<std::uint8_t>(rng() % (a + 1u));
                    p[1] = a / 2;
                    p[2] = a / 3;
                    p[3] = a;
                }
            }
        }
        return out;
    }();
    return px;
}

bool setup(benchmark::State& state, Level& level) {
    level = static_cast<Level>(state.range(0));
    if (level != Level::None &&
        !strata_common::simd::supported(static_cast<strata_common::simd::Level>(state.range(0)))) {
        state.SkipWithError("level not supported here");
        return false;
    }
    setenv("PENNON_FILTER_THREADS", std::to_string(state.range(1)).c_str(), 1);
    return true;
}

template <class F>
void run(benchmark::State& state, F&& step) {
    Level level;
    if (!setup(state, level)) return;
    std::vector<std::uint8_t> px = picture();
    for (auto _ : state) {
        state.PauseTiming();
        px = picture();
        state.ResumeTiming();
        step(BitmapView{px.data(), px.size(), W, H}, level);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_BlurFullRes(benchmark::State& state) {  // 6 x 6, two passes
    run(state, [](BitmapView bm, Level l) { blur_then_at(bm, {6 << 16, 6 << 16, 2 << 3}, l, nullptr); });
}
void BM_BlurReduced(benchmark::State& state) {  // 32 x 32, two passes
    run(state, [](BitmapView bm, Level l) { blur_then_at(bm, {32 << 16, 32 << 16, 2 << 3}, l, nullptr); });
}
void BM_Glow(benchmark::State& state) {  // outer glow 8 x 8, two passes
    run(state, [](BitmapView bm, Level l) {
        glow_at(bm, {{255, 200, 0, 255}, 8 << 16, 8 << 16, 512, 0x20 | 2}, std::nullopt, 0, 0, l);
    });
}
void BM_DropShadow(benchmark::State& state) {  // 12 x 12, one pass, offset (4, 4)
    run(state, [](BitmapView bm, Level l) {
        glow_at(bm, {{0, 0, 0, 200}, 12 << 16, 12 << 16, 256, 0x20 | 1}, std::nullopt, 4, 4, l);
    });
}

void levels_and_threads(benchmark::internal::Benchmark* b) {
    for (int level : {0, 1, 2}) b->Args({level, 1});
    b->Args({2, 4});
    b->ArgNames({"level", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_BlurFullRes)->Apply(levels_and_threads);
BENCHMARK(BM_BlurReduced)->Apply(levels_and_threads);
BENCHMARK(BM_Glow)->Apply(levels_and_threads);
BENCHMARK(BM_DropShadow)->Apply(levels_and_threads);

}  // namespace
