// The CPU render backend on the Flash-like 1080p scene, frame time as the
// player sees it (submit_frame then wait):
//   Backend_damage/5, /60  an animation moving and recolouring the fills of
//                          one region of the stage, so that about 5% (60%) of
//                          the stage is damaged from frame to frame
//   Backend_whole          the whole frame, redrawn because the background
//                          colour changes every frame (strip cache warm)
//   Backend_pipelined      the whole frame as above, each submitted without
//                          waiting for the one before (the interval between
//                          frames, copying the list included)
//   Backend_cold           the whole frame with every kept strip, fill path
//                          and gradient ramp let go of before it
//   Cairo_whole            cairo drawing the same scene, one thread
// The raster thread count is read once per process from
// PENNON_RASTER_THREADS: run_backend_bench.sh runs this once per count.
// Counters: damage = the stage fraction the frame comparison finds changed
// (union of its rectangles), drawn = the fraction the raster thread rewrote
// per frame, partly = the fraction of frames drawn partly, cpu_ms = CPU time
// of the whole process per frame (all threads; above the frame time the
// threads ran side by side, far above it they did the same work twice),
// busiest_ms = CPU time per frame of the busiest thread (10 ms ticks summed
// over all frames): a frame time well above it was spent waiting for a CPU;
// <context>/<stage>_ms = the backend's own stage timings per frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flash_scene.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/filters/stages.hpp"
#include "render/software/strip/ramps.hpp"
#include "render/software/strip/strata_front.hpp"
#include "render/software/strip/strip_cache.hpp"

namespace {

namespace pr = pennon_render;
namespace prs = pennon_render_software;
namespace dmg = pennon_render::damage;

constexpr int W = flash_scene::kWidth, H = flash_scene::kHeight;
constexpr std::size_t kPhases = 4;
constexpr swf::Color kClear{0, 0, 0, 255};

// An animation frame: the chosen fills shifted right and recoloured by phase,
// so every chosen fill changes from one phase to the next.
pr::Transform moved(std::size_t phase) {
    static constexpr std::array<std::int32_t, kPhases> dx{0, 3, 6, 3};
    pr::Transform t;
    t.matrix.tx = swf::Twips{dx[phase] * 20};
    t.color_transform.r_add = static_cast<std::int16_t>(phase * 40);
    t.color_transform.g_add = static_cast<std::int16_t>(-static_cast<int>(phase) * 20);
    return t;
}

pr::CommandList frame(const flash_scene::Shapes& shapes, const std::vector<bool>& chosen, std::size_t phase) {
    return flash_scene::commands(shapes,
                                 [&](std::size_t fill) { return chosen[fill] ? moved(phase) : pr::Transform{}; });
}

// The stage fraction covered by the changed rectangles from phase 0 to 1, as
// the backend's own frame comparison finds them (before merging).
double damage_fraction(const flash_scene::Shapes& shapes, const std::vector<bool>& chosen) {
    const auto a = frame(shapes, chosen, 0), b = frame(shapes, chosen, 1);
    const auto last = dmg::DrawnFrame::new_(a.commands(), prs::soft_bounds(), W, H, true);
    const auto next = dmg::DrawnFrame::new_(b.commands(), prs::soft_bounds(), W, H, true);
    const auto damage = dmg::DrawnFrame::damage(last, next);
    if (!damage) return 1.0;
    std::vector<std::uint8_t> mask(std::size_t{W} * H, 0);
    std::uint64_t covered = 0;
    for (const dmg::Rect& r : damage->rects) {
        for (int y = std::max(r.y_min, 0); y < std::min(r.y_max, H); ++y)
            for (int x = std::max(r.x_min, 0); x < std::min(r.x_max, W); ++x) {
                auto& m = mask[std::size_t(y) * W + std::size_t(x)];
                covered += m == 0;
                m = 1;
            }
    }
    return static_cast<double>(covered) / (double(W) * H);
}

// The fills an animation moves: the blob shapes outside blend groups (a
// changed child damages its whole group, here the stage; the thin strokes
// span the stage), nearest a point of the stage first, as many as make about
// `target` of the stage damaged.
std::vector<bool> choose(const flash_scene::Shapes& shapes, double target, double& got) {
    const auto& fills = shapes.fills;
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < fills.size(); ++i)  // not the background
        if (!fills[i].in_group && !fills[i].stroke) order.push_back(i);
    const double px = 0.35 * W, py = 0.5 * H;
    auto dist = [&](std::size_t i) {
        const auto& f = fills[i];
        return std::hypot((f.left + f.right) / 2 - px, (f.top + f.bottom) / 2 - py);
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return dist(a) < dist(b); });
    auto prefix = [&](std::size_t k) {
        std::vector<bool> chosen(fills.size(), false);
        for (std::size_t i = 0; i < k; ++i) chosen[order[i]] = true;
        return chosen;
    };
    std::size_t lo = 1, hi = order.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (damage_fraction(shapes, prefix(mid)) < target) lo = mid + 1;
        else hi = mid;
    }
    auto chosen = prefix(lo);
    got = damage_fraction(shapes, chosen);
    return chosen;
}

struct Scene {
    std::unique_ptr<prs::SoftwareRenderBackend> backend = prs::SoftwareRenderBackend::with_thread(W, H);
    flash_scene::Shapes shapes = flash_scene::make_shapes(*backend->register_bitmap(flash_scene::texture()));
};

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// CPU time of each thread of the process so far, in ms.
std::map<int, double> thread_cpu_ms() {
    std::map<int, double> out;
    const double tick = 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return out;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(f, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int k = 3; k <= 15 && rest >> field; ++k) {  // field 3 is the state
            if (k == 14) utime = std::stod(field);
            if (k == 15) stime = std::stod(field);
        }
        out[std::atoi(e->d_name)] = (utime + stime) * tick;
    }
    closedir(dir);
    return out;
}

// Lets go of everything kept across frames for the scene's shapes.
void let_go(const flash_scene::Shapes& shapes) {
    prs::strip_cache::testing::reset(prs::strip_cache::stats().shards, std::uint64_t{16} << 30);
    prs::strata::release_all_kept_paths();
    for (const auto& s : shapes.all)
        for (const auto& item : s->items)
            if (const auto* g = item.source().gradient()) g->ramps->release();
}

// Times frames of `lists` in turn, each on its background; `cold` lets go of
// what frames keep before each.
// `pipelined` submits each frame without waiting for the one before, as a
// player that makes its next frame while the last is drawn: the time is from
// copying a frame's list to its submit returning, so the interval between
// frames.
void run_frames(benchmark::State& state, prs::SoftwareRenderBackend& backend, const std::vector<pr::CommandList>& lists,
                const std::vector<swf::Color>& clears, const flash_scene::Shapes* cold = nullptr,
                bool pipelined = false) {
    for (int k = 0; k < 12; ++k) {  // warm the strip cache and the redraw choice
        backend.submit_frame(clears[k % clears.size()], lists[k % lists.size()], {});
        backend.wait();
    }
    (void)backend.take_redraw_stats();
    (void)backend.take_drawn_regions();
    // Timed frames run as a player runs them, without stage timing (which
    // reads the clock around every shape); a few more frames after them are
    // timed by stage.
    prs::stages::ON.store(false);
    std::size_t n = 0;
    std::uint64_t drawn = 0;
    double cpu = 0;
    const auto threads_before = thread_cpu_ms();
    for (auto _ : state) {
        const auto copied = std::chrono::steady_clock::now();
        pr::CommandList list = lists[n % lists.size()];
        const swf::Color clear = clears[n % clears.size()];
        ++n;
        if (cold) let_go(*cold);
        const double c0 = process_cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        backend.submit_frame(clear, std::move(list), {});
        if (!pipelined) backend.wait();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - (pipelined ? copied : t0)).count());
        cpu += process_cpu_ms() - c0;
        for (const auto& r : backend.take_drawn_regions()) drawn += std::uint64_t{r.width} * r.height;
    }
    backend.wait();
    const auto stats = backend.take_redraw_stats();
    const double frames = static_cast<double>(std::max<std::size_t>(n, 1));
    state.counters["drawn"] = static_cast<double>(drawn) / (double(W) * H) / frames;
    state.counters["cpu_ms"] = cpu / frames;
    double busiest = 0;
    for (const auto& [tid, ms] : thread_cpu_ms()) {
        const auto before = threads_before.find(tid);
        busiest = std::max(busiest, ms - (before == threads_before.end() ? 0.0 : before->second));
    }
    state.counters["busiest_ms"] = busiest / frames;
    state.counters["partly"] = static_cast<double>(stats.partly_frames) / frames;
    // The backend's own stage timings, ms per frame.
    (void)backend.take_perf_report();  // turns stage timing on
    constexpr std::size_t kStaged = 16;
    for (std::size_t k = 0; k < kStaged; ++k, ++n) {
        if (cold) let_go(*cold);
        backend.submit_frame(clears[n % clears.size()], lists[n % lists.size()], {});
        backend.wait();
    }
    if (const auto report = backend.take_perf_report())
        for (const auto& stage : report->stages)
            if (stage.count > 0)
                state.counters[stage.name + "_ms"] =
                    std::chrono::duration<double, std::milli>(stage.total).count() / double(kStaged);
    prs::stages::ON.store(false);
    state.counters["threads"] = static_cast<double>(backend.inspect().threads);
    {
        std::lock_guard lock(backend.framebuffer()->lock);
        benchmark::DoNotOptimize(backend.framebuffer()->pixels.data());
    }
}

void Backend_damage(benchmark::State& state) {
    Scene s;
    double got = 0;
    const auto chosen = choose(s.shapes, static_cast<double>(state.range(0)) / 100.0, got);
    std::vector<pr::CommandList> lists;
    for (std::size_t p = 0; p < kPhases; ++p) lists.push_back(frame(s.shapes, chosen, p));
    run_frames(state, *s.backend, lists, {kClear});
    state.counters["damage"] = got;
    state.counters["moved"] = static_cast<double>(std::count(chosen.begin(), chosen.end(), true));
}

void Backend_whole(benchmark::State& state) {
    Scene s;
    run_frames(state, *s.backend, {flash_scene::commands(s.shapes)}, {kClear, swf::Color{255, 255, 255, 255}});
    state.counters["damage"] = 1.0;
}

void Backend_pipelined(benchmark::State& state) {
    Scene s;
    run_frames(state, *s.backend, {flash_scene::commands(s.shapes)}, {kClear, swf::Color{255, 255, 255, 255}}, nullptr,
               true);
    state.counters["damage"] = 1.0;
}

void Backend_cold(benchmark::State& state) {
    Scene s;
    run_frames(state, *s.backend, {flash_scene::commands(s.shapes)}, {kClear, swf::Color{255, 255, 255, 255}},
               &s.shapes);
    state.counters["damage"] = 1.0;
}

void Cairo_whole(benchmark::State& state) { flash_scene::cairo_frames(state); }

BENCHMARK(Backend_damage)->Arg(5)->Arg(60)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.5);
BENCHMARK(Backend_whole)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.5);
BENCHMARK(Backend_pipelined)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.5);
BENCHMARK(Backend_cold)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.5);
BENCHMARK(Cairo_whole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5);

}  // namespace
