// Geometry half of the strip rasterizer, per SIMD level and path size.
// Items are paths: items_per_second is paths per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/flatten.hpp"
#include "strata/common/rect.hpp"
#include "strata/common/strip_generator.hpp"
#include "strata/common/strip_render.hpp"

namespace {

using namespace strata_common;
using curve::PathEl;
using curve::Point;

// Times the road from path to strips stage by stage: flattening, tile making with sorting, strip
// rendering, then the whole run with and without a clip, and a separate rectangle routine. The two
// benchmark arguments are a SIMD level and a size index, and the level is tested before a kernel
// is called with it. Input for the stage under test is prepared ahead of the timed loop, while
// output storage lives outside the loop and is reused between iterations. The target is a square
// with this side.
constexpr std::uint16_t TARGET = 1024;

// A wavy blob of `n` cubic segments with radius r around (cx, cy): curves that
// need real subdivision, like shape outlines and glyphs.
std::vector<PathEl> blob(double cx, double cy, double r, int n, std::uint32_t seed) {
    // A fixed seed makes repeated runs measure the same outline. With another standard library the
    // shapes may differ, since the distribution's algorithm is left to the implementation.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0.75, 1.25);
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        // Even angles keep the points in order around the centre; only the radius varies. For the
        // large path, r = 400 gives radii from 300 to 500, so its on-curve points stay between 12
        // and 1012 on a 1024 target.
        const double a = 2 * std::numbers::pi * i / n;
        const double rr = r * jitter(rng);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    std::vector<PathEl> p = {PathEl::move_to(pts[0])};
    for (int i = 0; i < n; ++i) {
        // The modulo brings the last segment back to pts[0], so the outline already meets its
        // start before close_path. n must be at least 1, as pts[0] is read without a check.
        const Point a = pts[i], b = pts[(i + 1) % n];
        const Point m = (a + b) * 0.5;
        // Points from the centre to the chord's middle, at 0.35 of that length: about 140 when the
        // middle is 400 away. It is added to the first control point and subtracted from the
        // second, so the segment bends to both sides of its chord.
        const Point out = Point{m.x - cx, m.y - cy} * 0.35;
        p.push_back(PathEl::curve_to(a + (m - a) * 0.5 + out, m + (b - m) * 0.5 - out, b));
    }
    p.push_back(PathEl::close_path());
    return p;
}

// Path sizes: small (glyph-sized), medium, large (most of the target).
std::vector<PathEl> path_of(int size) {
    switch (size) {
        case 0: return blob(40, 40, 8, 8, 1);
        case 1: return blob(300, 300, 60, 24, 2);
        default: return blob(512, 512, 400, 96, 3);
    }
}

// The benchmark argument is cast straight to the enum, so the numbers given in args() must be
// values of Level.
simd::Level level_of(const benchmark::State& st) { return static_cast<simd::Level>(st.range(0)); }

// SkipWithError only marks the run as failed and does not leave the benchmark, so the caller has
// to return when this gives true.
bool skip_unsupported(benchmark::State& st) {
    if (simd::supported(level_of(st))) return false;
    st.SkipWithError("level not supported on this CPU");
    return true;
}

// The size index is used unchecked, so these three names must stay in step with args() and
// path_of().
void label(benchmark::State& st) {
    static const char* sizes[] = {"small", "medium", "large"};
    st.SetLabel(std::string(simd::name(level_of(st))) + "/" + sizes[st.range(1)]);
}

void BM_Flatten(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const auto path = path_of(static_cast<int>(st.range(1)));
    std::vector<Line> lines;
    FlattenCtx ctx;
    for (auto _ : st) {
        flatten::fill(level_of(st), path, curve::Affine::identity(), lines, ctx, {0, 0, TARGET, TARGET});
        benchmark::DoNotOptimize(lines.data());
    }
    st.SetItemsProcessed(st.iterations());
    st.counters["lines"] = static_cast<double>(lines.size());
    label(st);
}

// Flattening happens once, outside the clock. Tiles are made anew in each iteration, so the sort
// gets them in the order of their making and not as its own last run left them.
void BM_TilesAndSort(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const auto path = path_of(static_cast<int>(st.range(1)));
    std::vector<Line> lines;
    FlattenCtx ctx;
    flatten::fill(level_of(st), path, curve::Affine::identity(), lines, ctx, {0, 0, TARGET, TARGET});
    Tiles tiles(level_of(st), TARGET);
    for (auto _ : st) {
        tiles.make_tiles_analytic_aa(level_of(st), lines, TARGET, TARGET);
        tiles.sort_tiles(level_of(st));
        benchmark::DoNotOptimize(tiles.tile_buf.data());
    }
    st.SetItemsProcessed(st.iterations());
    st.counters["tiles"] = static_cast<double>(tiles.tile_buf.size());
    label(st);
}

// Lines and sorted tiles are prepared once and then only read. The lines are passed along with the
// tiles, so they must be the ones the tiles were made from.
void BM_StripRender(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const auto path = path_of(static_cast<int>(st.range(1)));
    std::vector<Line> lines;
    FlattenCtx ctx;
    flatten::fill(level_of(st), path, curve::Affine::identity(), lines, ctx, {0, 0, TARGET, TARGET});
    Tiles tiles(level_of(st), TARGET);
    tiles.make_tiles_analytic_aa(level_of(st), lines, TARGET, TARGET);
    tiles.sort_tiles(level_of(st));
    StripStorage s;
    for (auto _ : st) {
        s.clear();
        strip::render(level_of(st), tiles, s.strips, s.alphas, FillRule::NonZero, std::nullopt, lines);
        benchmark::DoNotOptimize(s.alphas.data());
    }
    st.SetItemsProcessed(st.iterations());
    label(st);
}

// The whole road: flatten, tiles, sort, strips.
void BM_FillPath(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const auto path = path_of(static_cast<int>(st.range(1)));
    // The generator is built once and reused, which keeps its set-up out of the time. It also
    // carries the flattened lines from flatten() to generate_with_clip(), so the two calls must
    // stay paired in this order.
    StripGenerator gen(TARGET, TARGET, level_of(st));
    StripStorage s;
    for (auto _ : st) {
        s.clear();
        gen.flatten(path, curve::Affine::identity(), {0, 0, TARGET, TARGET});
        gen.generate_with_clip(std::nullopt, s, FillRule::NonZero, std::nullopt);
        benchmark::DoNotOptimize(s.alphas.data());
    }
    st.SetItemsProcessed(st.iterations());
    st.counters["strips"] = static_cast<double>(s.strips.size());
    label(st);
}

void BM_FillPathClipped(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const auto path = path_of(static_cast<int>(st.range(1)));
    StripGenerator gen(TARGET, TARGET, level_of(st));
    StripStorage clip;
    // The clip is drawn once before the clock runs, with the same generator. Its on-curve points
    // lie 285 to 475 from (400, 400), so the shape can reach past the left and top edges of the
    // target.
    gen.flatten(blob(400, 400, 380, 40, 9), curve::Affine::identity(), {0, 0, TARGET, TARGET});
    gen.generate_with_clip(std::nullopt, clip, FillRule::NonZero, std::nullopt);
    const ClipRef ref{{clip.strips, clip.alphas}, util::strip_bbox(clip.strips).value()};
    StripStorage s;
    for (auto _ : st) {
        s.clear();
        // Flattening is bounded by the clip's box here instead of the whole target, so this run
        // can differ from BM_FillPath in the amount of geometry as well as in the clipping.
        gen.flatten(path, curve::Affine::identity(), ref.bbox);
        gen.generate_with_clip(std::nullopt, s, FillRule::NonZero, ref);
        benchmark::DoNotOptimize(s.alphas.data());
    }
    st.SetItemsProcessed(st.iterations());
    label(st);
}

// Goes straight to strips, without lines or tiles. The fractional corners leave partly covered
// edges: the small case spans x from 3.25 to 15.55, and the large one ends at 903.35, still inside
// the target.
void BM_Rect(benchmark::State& st) {
    if (skip_unsupported(st)) return;
    const double sz[] = {12.3, 120.7, 900.1};
    const double d = sz[st.range(1)];
    StripStorage s;
    for (auto _ : st) {
        s.clear();
        rect::render(level_of(st), 3.25, 5.5, 3.25 + d, 5.5 + d, s.strips, s.alphas);
        benchmark::DoNotOptimize(s.alphas.data());
    }
    st.SetItemsProcessed(st.iterations());
    label(st);
}

// Gives nine runs per benchmark, three levels by three sizes. Levels this processor lacks are
// registered too and drop out at run time in skip_unsupported().
void args(benchmark::internal::Benchmark* b) {
    for (int level = 0; level <= 2; ++level)
        for (int size = 0; size <= 2; ++size) b->Args({level, size});
}

BENCHMARK(BM_Flatten)->Apply(args);
BENCHMARK(BM_TilesAndSort)->Apply(args);
BENCHMARK(BM_StripRender)->Apply(args);
BENCHMARK(BM_FillPath)->Apply(args);
BENCHMARK(BM_FillPathClipped)->Apply(args);
BENCHMARK(BM_Rect)->Apply(args);

}  // namespace
