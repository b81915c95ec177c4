// Blur and glow on a 1920 x 1080 drawn bitmap, per SIMD level. Argument 0 is the
// level (0 none, 1 SSE4.2, 2 AVX2), argument 1 the filter threads. The anchor,
// BM_NaiveBoxBlur, is a plain running-sum box blur of the same bitmap (every
// channel, 8 x 8, one pass), written without any care for speed beyond -O3.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "render/software/backend/scratch.hpp"
#include "render/software/filters/blur.hpp"
#include "render/software/filters/glow.hpp"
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
    // As the player's set-up does: the machine's memory sizes the scratch pools.
    static const bool sized = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
        pennon_render_software::scratch::set_system_memory(pages > 0 && page > 0 ? std::uint64_t(pages) * page : 0);
        return true;
    }();
    (void)sized;
    level = static_cast<Level>(state.range(0));
    if (level != Level::None &&
        !strata_common::simd::supported(static_cast<strata_common::simd::Level>(state.range(0)))) {
        state.SkipWithError("level not supported here");
        return false;
    }
    setenv("PENNON_FILTER_THREADS", std::to_string(state.range(1)).c_str(), 1);
    return true;
}

// Nanoseconds each thread of the process has run so far (schedstat).
std::map<int, double> thread_run_ns() {
    std::map<int, double> out;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return out;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/schedstat");
        double ns = 0;
        if (f >> ns) out[std::atoi(e->d_name)] = ns;
    }
    closedir(dir);
    return out;
}

// Counters: cpu_ms = CPU time of all threads per step, busiest_ms = that of the
// thread that ran longest (a step far above it waited for a CPU).
template <class F>
void run(benchmark::State& state, F&& step) {
    Level level;
    if (!setup(state, level)) return;
    std::vector<std::uint8_t> px = picture();
    // Once before the clock runs: the first call fills the scratch pool.
    step(BitmapView{px.data(), px.size(), W, H}, level);
    std::map<int, double> ran;
    for (auto _ : state) {
        state.PauseTiming();
        px = picture();
        const auto before = thread_run_ns();
        state.ResumeTiming();
        step(BitmapView{px.data(), px.size(), W, H}, level);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (const auto& [tid, ns] : thread_run_ns()) {
            const auto b = before.find(tid);
            if (b != before.end()) ran[tid] += ns - b->second;
        }
        state.ResumeTiming();
    }
    double busiest = 0, all = 0;
    for (const auto& [tid, ns] : ran) {
        busiest = std::max(busiest, ns);
        all += ns;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["busiest_ms"] = busiest * 1e-6 / n;
    state.counters["cpu_ms"] = all * 1e-6 / n;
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

void BM_Blur8(benchmark::State& state) {  // 8 x 8, quality in argument 2
    const std::uint8_t q = static_cast<std::uint8_t>(state.range(2));
    run(state, [q](BitmapView bm, Level l) {
        blur_then_at(bm, {8 << 16, 8 << 16, static_cast<std::uint8_t>(q << 3)}, l, nullptr);
    });
}
void BM_Glow8(benchmark::State& state) {  // outer glow 8 x 8, quality in argument 2
    const std::uint8_t q = static_cast<std::uint8_t>(state.range(2));
    run(state, [q](BitmapView bm, Level l) {
        glow_at(bm, {{255, 200, 0, 255}, 8 << 16, 8 << 16, 512, static_cast<std::uint8_t>(0x20 | q)}, std::nullopt, 0,
                0, l);
    });
}

// One pass of a 9-wide running-sum box blur across and then down, on every
// channel: sums across each row into an integer plane, then sums down all
// columns at once, row after row.
void naive_box_blur(std::uint8_t* px, std::uint32_t w, std::uint32_t h) {
    constexpr int R = 4;
    const std::size_t n = static_cast<std::size_t>(w) * 4;
    // Kept between calls, so that page faults of a fresh plane are not timed.
    static std::vector<std::uint32_t> t;
    t.resize(n * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = px + y * n;
        std::uint32_t* out = t.data() + y * n;
        for (int c = 0; c < 4; ++c) {
            std::uint32_t sum = 0;
            for (int k = 0; k <= R && k < static_cast<int>(w); ++k) sum += row[4 * k + c];
            for (std::uint32_t x = 0; x < w; ++x) {
                out[4 * x + c] = sum;
                if (x + R + 1 < w) sum += row[4 * (x + R + 1) + c];
                if (x >= static_cast<std::uint32_t>(R)) sum -= row[4 * (x - R) + c];
            }
        }
    }
    constexpr std::uint32_t area = (2 * R + 1) * (2 * R + 1);
    std::vector<std::uint32_t> sums(n, 0);  // one row, cheap
    for (int k = 0; k <= R && k < static_cast<int>(h); ++k)
        for (std::size_t i = 0; i < n; ++i) sums[i] += t[k * n + i];
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* out = px + y * n;
        const std::uint32_t* add = y + R + 1 < h ? t.data() + (y + R + 1) * n : nullptr;
        const std::uint32_t* sub = y >= static_cast<std::uint32_t>(R) ? t.data() + (y - R) * n : nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = static_cast<std::uint8_t>(sums[i] / area);
            if (add) sums[i] += add[i];
            if (sub) sums[i] -= sub[i];
        }
    }
}

void BM_NaiveBoxBlur(benchmark::State& state) {
    std::vector<std::uint8_t> px = picture();
    naive_box_blur(px.data(), W, H);  // its plane made before the clock runs
    for (auto _ : state) {
        state.PauseTiming();
        px = picture();
        state.ResumeTiming();
        naive_box_blur(px.data(), W, H);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void best_level_threads(benchmark::internal::Benchmark* b) {
    for (int q : {1, 3})
        for (int threads : {1, 2, 4, 7}) b->Args({2, threads, q});
    b->ArgNames({"level", "threads", "quality"})->Unit(benchmark::kMillisecond)->UseRealTime();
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
BENCHMARK(BM_NaiveBoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur8)->Apply(best_level_threads);
BENCHMARK(BM_Glow8)->Apply(best_level_threads);

}  // namespace
