// The CPU backend end to end: frames of registered DefineShape shapes, bitmaps
// and a cache, submitted over a sequence with partial redraws, on the raster
// thread and inline, compared with a fresh whole drawing of each frame; panics
// in a band and in a job leave the next frame whole and right.
#include <gtest/gtest.h>

#include "env_var.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "memory/alloc_admission.hpp"
#include "memory/refusal_window.hpp"
#include "render/shape_distill.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "swf/read.hpp"
#include "swf/types/shape.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_render_software::software_backend_test {
namespace {

namespace pr = pennon_render;
using swfbuild::Fill;
using swfbuild::Line;
using swfbuild::ShapeBuilder;

constexpr std::uint32_t W = 320, H = 240;
constexpr std::uint32_t CACHE = 100;  // 10,000 pixels: damaged parts are allowed

// DefineShape records read back, distilled and registered; the distilled paths
// borrow the read shapes' styles, so those are kept.
class Movie {
public:
    explicit Movie(pr::RenderBackend& backend) {
        {
            ShapeBuilder b(4, 1);
            const auto red = b.fill(Fill::solid({220, 30, 40, 255}));
            rect(b, red, 0, 0, 1200, 1200);
            square = add(backend, b);
        }
        {
            ShapeBuilder b(4, 2);
            const auto grad = b.fill(Fill::linear({{0, {255, 200, 0, 255}}, {255, {0, 80, 255, 200}}},
                                                  swfbuild::Matrix{3000, 0, 0, 3000, 800, 600}));
            const auto line = b.line(Line{60, {10, 10, 10, 255}, 0, 0, std::nullopt});
            b.move_to(0, 600).fill0(0).fill1(grad).line_style(line);
            b.curve_to(0, -600, 800, 0).curve_to(800, 0, 0, 600).curve_to(0, 600, -800, 0).curve_to(-800, 0, 0, -600);
            blob = add(backend, b);
        }
        {
            ShapeBuilder b(4, 3);
            const auto rad = b.fill(Fill::radial({{0, {255, 255, 255, 255}}, {255, {40, 160, 60, 255}}},
                                                 swfbuild::Matrix{2000, 0, 0, 2000, 600, 600}));
            b.move_to(600, 0).fill0(0).fill1(rad).line_to(600, 1100).line_to(-1200, 0).line_to(600, -1100);
            triangle = add(backend, b);
        }
        std::vector<std::uint8_t> px;
        for (std::uint32_t y = 0; y < 24; ++y)
            for (std::uint32_t x = 0; x < 32; ++x) {
                const bool on = ((x / 4) ^ (y / 4)) & 1;
                px.insert(px.end(), {static_cast<std::uint8_t>(on ? 240 : 8 * x), static_cast<std::uint8_t>(10 * y),
                                     static_cast<std::uint8_t>(on ? 30 : 200), 255});
            }
        photo = *backend.register_bitmap(pr::Bitmap::make(32, 24, pr::BitmapFormat::Rgba, std::move(px)));
    }

    pr::ShapeHandle square, blob, triangle;
    pr::BitmapHandle photo;

    // What cache and frame draw at frame i.
    pr::CommandList cache_commands(int i) const {
        pr::CommandList list;
        list.render_shape(blob, at(i < 3 ? 5 : i < 8 ? 12 : 30, 10));
        list.render_shape(square, at(60, 60, 0.5f));
        return list;
    }
    pr::CommandList frame_commands(int i, const pr::BitmapHandle& cache) const {
        pr::CommandList list;
        // A still, turned and translucent bitmap under the moving square: the
        // square's damage cuts through its slanted edges and texels.
        pr::Transform turned = at(70, 10);
        turned.matrix.a = 2.3f;
        turned.matrix.b = 0.9f;
        turned.matrix.c = -0.8f;
        turned.matrix.d = 2.1f;
        turned.color_transform.a_multiply = swf::Fixed8::from_bits(static_cast<std::int16_t>(190));
        list.render_bitmap(photo, turned, true, pr::PixelSnapping::Never, pr::PixelRegion::for_whole_size(32, 24));
        list.render_shape(square, at(20 + 6 * i, 30));
        list.render_shape(blob, at(150, 100));
        pr::Transform fade = at(240, 20);
        if (i >= 4 && i <= 6) fade.color_transform.a_multiply = swf::Fixed8::from_bits(static_cast<std::int16_t>(128));
        list.render_shape(triangle, fade);
        list.render_bitmap(photo, at(i < 7 ? 200 : 180, 170, 2.0f), true, pr::PixelSnapping::Auto,
                           pr::PixelRegion::for_whole_size(32, 24));
        list.render_bitmap(cache, at(30, 120), false, pr::PixelSnapping::Auto,
                           pr::PixelRegion::for_whole_size(CACHE, CACHE));
        const std::uint8_t shade = static_cast<std::uint8_t>(40 + 60 * (i / 3));
        pr::Matrix m;
        m.a = 50;
        m.d = 20;
        m.tx = swf::Twips{20 * 250};
        m.ty = swf::Twips{20 * 120};
        list.draw_rect(swf::Color{shade, 90, 200, 255}, m);
        return list;
    }

private:
    static pr::Transform at(double x, double y, float scale = 1.0f) {
        pr::Transform t;
        t.matrix.a = t.matrix.d = scale;
        t.matrix.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
        t.matrix.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
        return t;
    }
    static void rect(ShapeBuilder& b, std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h) {
        b.move_to(x, y).fill0(0).fill1(style).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    }
    pr::ShapeHandle add(pr::RenderBackend& backend, const ShapeBuilder& b) {
        const swfbuild::Bytes body = b.body();
        swf::read::Reader r(body, 10);
        auto shape = r.read_define_shape(b.version());
        EXPECT_TRUE(shape);
        read_.push_back(std::make_unique<swf::types::Shape>(std::move(*shape)));
        const pr::DistilledShape distilled = pr::DistilledShape::from(*read_.back());
        pr::NullBitmapSource none;
        return backend.register_shape(distilled, none);
    }
    std::vector<std::unique_ptr<swf::types::Shape>> read_;
};

const swf::Color kBackground{40, 40, 60, 255};

std::uint32_t packed(swf::Color c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

// Frame `list` with the cache of frame `cache` drawn whole on a fresh state of
// one thread, the cache first.
std::vector<std::uint32_t> fresh_drawing(const Movie& movie, int list, int cache, swf::Color background) {
    auto frame = std::make_shared<engine::Framebuffer>();
    engine::RasterSetup setup;
    setup.frame = frame;
    auto raster = engine::make_engine_raster(setup);
    const auto bitmap = *create_empty_texture(CACHE, CACHE);
    engine::Job job;
    job.entries.push_back(engine::PlannedEntry{engine::EntryPlan{engine::EntryPlan::Whole{}},
                                               pr::BitmapCacheEntry{bitmap, movie.cache_commands(cache), {}, {}}, 0});
    job.plan = engine::Plan{engine::Plan::Whole{movie.frame_commands(list, bitmap)}};
    job.width = W;
    job.height = H;
    job.background = packed(background);
    const engine::Done done = raster->execute(std::move(job), {});
    EXPECT_FALSE(done.refused);
    return frame->pixels;
}

// Frame i drawn whole on a fresh state of one thread, its cache first.
std::vector<std::uint32_t> fresh_whole(const Movie& movie, int i) { return fresh_drawing(movie, i, i, kBackground); }

std::vector<std::uint32_t> shown(SoftwareRenderBackend& backend) {
    std::lock_guard guard(backend.framebuffer()->lock);
    return backend.framebuffer()->pixels;
}

// The largest difference of one channel.
int max_diff(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int s = 0; s < 32; s += 8)
            most =
                std::max(most, std::abs(static_cast<int>((a[i] >> s) & 0xff) - static_cast<int>((b[i] >> s) & 0xff)));
    return most;
}

using pennon_render_software::testing::EnvVar;

class SoftwareBackend : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        engine::testing::FAIL_BAND_DRAWS.store(0);
        engine::testing::FAIL_JOBS.store(0);
        pennon_memory::alloc_admission::testing::reset();
        pennon_memory::refusal::testing::reset();
    }
};

// A sequence of frames, partly redrawn, on the raster thread and inline, with a
// panic in a job and in a band on the way.
TEST_P(SoftwareBackend, FramesMatchFreshWholeDrawingsOnThreadAndInline) {
    const std::string threads = std::to_string(GetParam());
    const EnvVar count("PENNON_RASTER_THREADS", threads.c_str());
    for (bool inline_drawing : {false, true}) {
        SCOPED_TRACE(inline_drawing ? "inline" : "on the raster thread");
        const EnvVar where("PENNON_RASTER_THREAD", inline_drawing ? "0" : "1");
        auto backend = SoftwareRenderBackend::with_thread(W, H);
        if (backend->inspect().threads != static_cast<std::size_t>(GetParam()))
            GTEST_SKIP() << "the raster thread count is settled once per process";
        ASSERT_EQ(backend->inspect().inline_drawing, inline_drawing);
        Movie movie(*backend);
        const auto cache = *backend->create_empty_texture(CACHE, CACHE);

        bool band_armed = false, band_fired = false;
        for (int i = 0; i < 14; ++i) {
            SCOPED_TRACE(i);
            std::vector<pr::BitmapCacheEntry> caches;
            caches.push_back(pr::BitmapCacheEntry{cache, movie.cache_commands(i), {}, {}});
            if (i == 8) engine::testing::FAIL_JOBS.store(1);  // the cache changes too
            if (i == 10) {
                // Fires in the first frame drawn in parts from here on.
                engine::testing::FAIL_BAND_DRAWS.store(1);
                band_armed = true;
            }
            backend->submit_frame(kBackground, movie.frame_commands(i, cache), std::move(caches));
            backend->wait();
            const bool band_now = band_armed && engine::testing::FAIL_BAND_DRAWS.load() == 0;
            if (i == 8 || band_now) {
                EXPECT_TRUE(backend->take_panicked());
                EXPECT_EQ(engine::testing::FAIL_JOBS.load(), 0);
                EXPECT_TRUE(backend->inspect().next_whole);
                if (band_now) band_armed = false, band_fired = true;
                continue;  // not shown
            }
            EXPECT_FALSE(backend->take_panicked());
            EXPECT_EQ(max_diff(shown(*backend), fresh_whole(movie, i)), 0);
        }
        EXPECT_TRUE(band_fired);
        EXPECT_EQ(backend->inspect().panics, 2u);
        const pr::RedrawStats stats = backend->take_redraw_stats();
        EXPECT_GT(stats.partly_frames, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(RasterThreads, SoftwareBackend, ::testing::Values(1, 2, 7));

// Raster threads, and whether every other frame is submitted while the one
// before is still drawn (its record then worked out early, unless the last
// one serves).
class SoftwareBackendRecords : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// A list drawn again on a new background takes over the last frame's record;
// the frames after it, on the same background and on the next, changed or
// not, in the list or only in the cache's pixels, still match fresh drawings.
TEST_P(SoftwareBackendRecords, ListsDrawnAgainOnNewBackgroundsMatchFreshDrawings) {
    const auto [thread_count, overlapped] = GetParam();
    const std::string threads = std::to_string(thread_count);
    const EnvVar count("PENNON_RASTER_THREADS", threads.c_str());
    auto backend = SoftwareRenderBackend::with_thread(W, H);
    if (backend->inspect().threads != static_cast<std::size_t>(thread_count))
        GTEST_SKIP() << "the raster thread count is settled once per process";
    Movie movie(*backend);
    const auto cache = *backend->create_empty_texture(CACHE, CACHE);
    const swf::Color other{250, 240, 200, 255};
    struct Step {
        int list;   // frame_commands(list)
        int cache;  // cache_commands(cache)
        bool other_background;
    };
    const Step steps[] = {
        {0, 0, false},  {0, 0, true},   // the same list on a new background
        {0, 0, true},                   // unchanged
        {0, 5, false},                  // the cache's pixels change with the background
        {0, 5, false},                  // unchanged after that
        {0, 9, false},                  // only the cache's pixels change
        {2, 9, true},   {2, 9, false},  // back and forth with the same list
        {2, 9, false},  {4, 9, false},  // then the list changes
        {4, 9, true},   {6, 12, true},  // a changed list and cache on the same new background
        {6, 12, false}, {2, 12, true},  // another list on a new background: a record of its own
        {6, 12, true},                  // the one before again, compared with that record
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(k);
        const Step& s = steps[k];
        const swf::Color background = s.other_background ? other : kBackground;
        std::vector<pr::BitmapCacheEntry> caches;
        caches.push_back(pr::BitmapCacheEntry{cache, movie.cache_commands(s.cache), {}, {}});
        backend->submit_frame(background, movie.frame_commands(s.list, cache), std::move(caches));
        if (overlapped && k % 2 == 0 && k + 1 < std::size(steps)) continue;  // the next comes while this draws
        backend->wait();
        ASSERT_FALSE(backend->take_panicked());
        const auto expected = fresh_drawing(movie, s.list, s.cache, background);
        EXPECT_EQ(max_diff(shown(*backend), expected), 0);
    }
}

// A bitmap changed between two frames of one list on new backgrounds: the
// record taken over reads its version anew, so the next frame on the same
// background redraws only what it drew, and nothing when nothing changed.
TEST(SoftwareBackendVersions, RecordTakenOverReadsChangedBitmapsAgain) {
    auto backend = SoftwareRenderBackend::with_thread(W, H);
    Movie movie(*backend);
    const auto cache = *backend->create_empty_texture(CACHE, CACHE);
    const swf::Color other{250, 240, 200, 255};
    auto frame = [&](swf::Color background) {
        std::vector<pr::BitmapCacheEntry> caches;
        caches.push_back(pr::BitmapCacheEntry{cache, movie.cache_commands(0), {}, {}});
        backend->submit_frame(background, movie.frame_commands(0, cache), std::move(caches));
        backend->wait();
        std::uint64_t drawn = 0;
        for (const auto& r : backend->take_drawn_regions()) drawn += std::uint64_t{r.width} * r.height;
        return drawn;
    };
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "bitmap changed" : "nothing changed");
        (void)frame(kBackground);
        if (change) {
            std::vector<std::uint8_t> px(32 * 24 * 4, 255);
            ASSERT_TRUE(backend->update_texture(movie.photo,
                                                pr::Bitmap::make(32, 24, pr::BitmapFormat::Rgba, std::move(px)),
                                                pr::PixelRegion::for_whole_size(32, 24)));
        }
        EXPECT_EQ(frame(other), std::uint64_t{W} * H);  // a new background: whole
        EXPECT_EQ(frame(other), 0u);                    // the same again: nothing
        EXPECT_EQ(max_diff(shown(*backend), fresh_drawing(movie, 0, 0, other)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(RasterThreads, SoftwareBackendRecords,
                         ::testing::Combine(::testing::Values(1, 2, 4, 7), ::testing::Bool()));

}  // namespace
}  // namespace pennon_render_software::software_backend_test
