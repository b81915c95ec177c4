// Whole frames through the front and the strip-rasterizer handler: kept strips
// replay byte for byte what drawing afresh gives, every SIMD level draws the
// same bytes, and steady frames of an unchanged scene allocate nothing in the
// handler once warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "base/log.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "render/software/tests/sdraw_support.hpp"
#include "strata/cpu/keep.hpp"

// Counts allocations while counting is on (the global operator new of this
// program ends in malloc too). The sanitizers bring their own malloc: there
// nothing is counted and the allocation test is skipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SDRAW_COUNTS_ALLOCATIONS 0
#else
#define SDRAW_COUNTS_ALLOCATIONS 1
#endif
namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocs{0};
}  // namespace
#if SDRAW_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

namespace sdraw_test {
namespace {

constexpr int W = 200, H = 150;

// A Flash-like frame: overlapping shapes of every paint, strokes thin and
// wide, and unless `replayed_only` (shapes only, all of them replayed from kept
// strips in steady frames), bitmap fills, a bitmap, a hairline, a clip mask, a
// blend group and a run of silhouettes; all built once.
struct Scene {
    pr::CommandList list;

    explicit Scene(unsigned seed, bool replayed_only = false) {
        std::mt19937 g(seed);
        auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
        auto byte = [&] { return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(g)); };
        const auto px = checker(16, 16);
        const auto bm = bitmap(16, 16, px);
        const Affine gsq = Affine{{30.0 / 32768, 0, 0, 30.0 / 32768, 0, 0}};
        list.draw_rect({230, 235, 240, 255}, matrix(W, 0, 0, H, 0, 0));
        for (int n = 0; n < 60; ++n) {
            if (n == 20 && !replayed_only) {
                list.push_mask();
                list.render_shape(shape({{blob(0, 0, 50), color_source(0, 0, 0)}}), transform(translate(100, 75)));
                list.activate_mask();
            }
            const double r = u(4, 30);
            std::vector<FillSpec> fills;
            std::vector<StrokeSpec> strokes;
            switch (n % 5) {
                case 0: fills.push_back({blob(0, 0, r), color_source(byte(), byte(), byte())}); break;
                case 1: fills.push_back({blob(0, 0, r), color_source(byte(), byte(), byte(), 140)}); break;
                case 2:
                    fills.push_back(
                        {blob(0, 0, r), gradient_source(n % 2 ? std::optional<float>(0.3f) : std::nullopt,
                                                        {byte(), byte(), byte(), 255}, {byte(), 0, byte(), 200}, gsq)});
                    break;
                case 3:
                    if (replayed_only) {
                        fills.push_back({rect_path(-r, -r / 2, r, r / 2), color_source(byte(), 0, byte())});
                        break;
                    }
                    fills.push_back(
                        {rect_path(-r, -r / 2, r, r / 2),
                         prs::PaintSource{prs::PaintSource::Bitmap{bm, {0.7f, 0.2f, -0.2f, 0.7f, 0, 0}, true, true}}});
                    break;
                default: {
                    BezPath p;
                    p.move_to({-r, 0});
                    p.quad_to({0, -r}, {r, 0});
                    p.line_to({r, r / 2});
                    const float widths[] = {0.05f, 1.0f, 1.5f, 2.05f, 4.0f};
                    strokes.push_back({p, color_source(byte(), byte(), byte()), widths[(n / 5) % 5],
                                       prs::raster::Cap::Round, prs::raster::Join::round(), (n / 5) % 2 == 0});
                    strokes.push_back({rect_path(-r, -r, r, r), color_source(0, 0, 0), 1.0f});
                }
            }
            const pr::Matrix m =
                matrix(static_cast<float>(u(0.7, 1.3)), static_cast<float>(u(-0.3, 0.3)),
                       static_cast<float>(u(-0.3, 0.3)), static_cast<float>(u(0.7, 1.3)), u(0, W), u(0, H));
            list.render_shape(shape(std::move(fills), std::move(strokes)), transform(m));
            if (n == 40 && !replayed_only) {
                list.deactivate_mask();
                list.render_shape(shape({{blob(0, 0, 50), color_source(0, 0, 0)}}), transform(translate(100, 75)));
                list.pop_mask();
            }
        }
        if (replayed_only) return;
        list.render_bitmap(bm, transform(matrix(1.5f, 0.5f, -0.5f, 1.5f, 150, 20)), true, pr::PixelSnapping::Auto,
                           pr::PixelRegion::for_whole_size(16, 16));
        list.draw_line({0, 0, 0, 255}, matrix(80, 0, 0, 1, 20, 140));
        pr::CommandList group;
        group.render_shape(shape({{blob(0, 0, 40), color_source(250, 120, 0, 180)}}), transform(translate(60, 60)));
        list.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Multiply, nullptr},
                   {{0}, {W * 20}, {0}, {H * 20}});
        // A run of silhouettes (colour transforms that flatten to one colour).
        for (int k = 0; k < 3; ++k)
            list.render_shape(
                shape({{blob(0, 0, 12), color_source(byte(), byte(), byte())}}),
                transform(translate(30 + 20 * k, 120), color_transform({0, 0, 0, 256}, {255, 255, 255, 0})));
    }
};

// One frame through the front, as the raster thread draws a frame entry.
std::vector<std::uint8_t> frame(prs::strata::Strata& front, const pr::CommandList& list, std::uint8_t quality = 2) {
    pr::CommandList copy = list;
    auto ctx = front.record_tracked(W, H, 0, 0, std::nullopt, std::nullopt, quality, false, std::move(copy),
                                    front.warned, true);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    const strata_cpu::ImageRegistry none;
    prs::strata::Strata::rasterize_held(none, ctx, W, H, std::nullopt, px, {0, 0, W, H});
    prs::strip_cache::end_frame();
    return px;
}

class SDrawFrames : public ::testing::Test {
protected:
    void SetUp() override {
        memory_is_fine();
        prs::strip_cache::testing::reset(2, std::uint64_t{8} << 30);
    }
    void TearDown() override {
        prs::strip_cache::set_short(false);
        prs::strip_cache::testing::reset(2, std::uint64_t{8} << 30);
    }
};

TEST_F(SDrawFrames, KeptStripsReplayWhatDrawingAfreshGives) {
    const Scene scene(7);
    for (std::uint8_t quality : {0, 1, 2}) {
        auto front = prs::strata::Strata::new_();
        prs::strip_cache::set_short(true);
        const auto plain = frame(front, scene.list, quality);
        prs::strip_cache::set_short(false);
        prs::strip_cache::testing::reset(2, std::uint64_t{8} << 30);
        // Frame 1 leaves placeholders, frame 2 keeps strips, frames 3 and 4 replay them.
        for (int f = 1; f <= 4; ++f)
            EXPECT_EQ(frame(front, scene.list, quality), plain) << "frame " << f << " tier " << int{quality};
        EXPECT_GT(prs::strip_cache::stats().kept_entries, 50u) << "tier " << int{quality};
    }
}

TEST_F(SDrawFrames, EverySimdLevelDrawsTheSameBytes) {
    const Scene scene(11);
    std::vector<std::uint8_t> first;
    for (auto level : sc::simd::supported_levels()) {
        auto front = prs::strata::Strata::new_();
        front.settings.level = level;
        prs::strip_cache::testing::reset(2, std::uint64_t{8} << 30);
        const auto px = frame(front, scene.list);
        if (first.empty()) first = px;
        else EXPECT_EQ(px, first) << sc::simd::name(level);
    }
    EXPECT_GT(sc::simd::supported_levels().size(), 1u) << "only one SIMD level on this machine";
}

// A steady frame of an unchanged scene of shapes (fills of every paint but
// bitmaps, gradients, strokes of every width), recorded on a warm recording
// surface (emptied between frames, keeping its lists), allocates nothing:
// kept strips replay through the thread's scratch and gradients reuse kept
// ramps.
TEST_F(SDrawFrames, SteadyFramesAllocateNothingAfterWarmUp) {
    if (!SDRAW_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers' allocator is not counted";
    const Scene scene(3, true);
    auto front = prs::strata::Strata::new_();
    std::set<std::string> warned;
    prs::strata::HandlerSetup setup{&front, &warned, 0, 0, W, H, 2, false, 0};
    SDraw handler(strata_cpu::RenderContext::new_with(W, H, 0, front.settings.level), setup);
    std::vector<std::uint64_t> allocs;
    for (int f = 0; f < 6; ++f) {
        pr::CommandList copy = scene.list;
        handler.ctx.dispatcher->reset(W, H);
        handler.ctx.paints.clear();
        // The counter sees every thread: the log thread must not be writing
        // an earlier frame's lines while a frame is counted.
        pennon::log::flush();
        g_allocs = 0;
        g_counting = true;
        std::move(copy).execute(handler);
        handler.close_pending_layer();
        g_counting = false;
        allocs.push_back(g_allocs.load());
        prs::strip_cache::end_frame();
    }
    EXPECT_GT(prs::strip_cache::stats().kept_entries, 50u);
    EXPECT_GT(allocs[0], 0u);  // the counter counts
    EXPECT_EQ(allocs[4], 0u);
    EXPECT_EQ(allocs[5], 0u);
}

// The same through the front as the raster thread draws a frame entry: a new
// recording per frame (record_tracked, rasterize_held), of a scene with
// everything drawn afresh each frame besides kept strips: strokes inside a
// clip, nested layers with blend modes, hairlines, bitmap fills and a bitmap.
// Once warm nothing is allocated, and every frame draws the same bytes.
TEST_F(SDrawFrames, SteadyFramesThroughTheFrontAllocateNothingAfterWarmUp) {
    if (!SDRAW_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers' allocator is not counted";
    Scene scene(5);
    {
        BezPath wave;
        wave.move_to({-30, 0});
        wave.quad_to({0, -30}, {30, 0});
        wave.line_to({30, 20});
        pr::CommandList inner;
        inner.render_shape(
            shape({{blob(0, 0, 25), color_source(0, 90, 250, 200)}},
                  {{wave, color_source(200, 0, 40), 3.0f, prs::raster::Cap::Round, prs::raster::Join::round(), false}}),
            transform(translate(120, 70)));
        inner.draw_line({0, 0, 0, 255}, matrix(0, 1, -60, 0, 110, 40));
        pr::CommandList outer;
        outer.render_shape(shape({{blob(0, 0, 35), color_source(40, 200, 90, 220)}}), transform(translate(100, 80)));
        outer.blend(std::move(inner), pr::RenderBlendMode{pr::BlendMode::Screen, nullptr},
                    {{0}, {W * 20}, {0}, {H * 20}});
        scene.list.blend(std::move(outer), pr::RenderBlendMode{pr::BlendMode::Difference, nullptr},
                         {{0}, {W * 20}, {0}, {H * 20}});
    }
    // Strip buffers of dropped recordings wait in the kept-strip pool, as the
    // backend's budget allows.
    strata_cpu::keep::release();
    strata_cpu::keep::pool::set_limit(64u << 20);
    auto front = prs::strata::Strata::new_();
    const strata_cpu::ImageRegistry none;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
    std::vector<std::uint8_t> first;
    std::vector<std::uint64_t> allocs;
    for (int f = 0; f < 8; ++f) {
        pr::CommandList copy = scene.list;
        pennon::log::flush();
        g_allocs = 0;
        g_counting = true;
        {
            auto ctx = front.record_tracked(W, H, 0, 0, std::nullopt, std::nullopt, 2, false, std::move(copy),
                                            front.warned, true);
            prs::strata::Strata::rasterize_held(none, ctx, W, H, std::nullopt, px, {0, 0, W, H});
        }
        prs::strip_cache::end_frame();
        prs::strata::end_frame();
        g_counting = false;
        allocs.push_back(g_allocs.load());
        if (first.empty()) first = px;
        else EXPECT_EQ(px, first) << "frame " << f;
    }
    EXPECT_GT(prs::strip_cache::stats().kept_entries, 50u);
    EXPECT_GT(allocs[0], 0u);  // the counter counts
    for (int f = 5; f < 8; ++f) EXPECT_EQ(allocs[f], 0u) << "frame " << f;
    strata_cpu::keep::release();
    strata_cpu::keep::pool::set_limit(0);
}

}  // namespace
}  // namespace sdraw_test
