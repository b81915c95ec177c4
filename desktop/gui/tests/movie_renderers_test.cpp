// Movies drawn into a movie view on lavapipe, with no window: the demo by the
// hybrid renderer (its CPU picture shown through the view's presenter), the
// demo and a cached and a filtered clip by the all-GPU path
// ("PENNON_RENDERER=gpu", straight into the view), each read back against the
// headless harness's CPU frames. As in the harness's GPU comparison, pixels
// whose neighbours are all alike in the CPU picture agree within 2 per
// channel; anti-aliased edges may differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/movie_creation/movie_view_source.hpp"
#include "desktop/gui/tests/gpu_support.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/all_gpu_path.hpp"
#include "desktop/player/executor.hpp"
#include "desktop/player/window_hybrid.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_gui::movie_renderers_test {
namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::uint8_t>;

struct HarnessFrames {
    std::vector<Picture> frames;
    std::uint32_t width = 0, height = 0;
};

// The harness's CPU pictures of a movie's first frames, made once per movie.
const HarnessFrames& harness_frames(const std::string& movie) {
    static std::map<std::string, HarnessFrames> made;
    if (auto found = made.find(movie); found != made.end()) return found->second;
    HarnessFrames& out = made[movie];
    char tmpl[] = "/tmp/pennon-view-frames-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    const std::string cmd =
        std::string(HARNESS_EXE) + " '" + movie + "' 4 '" + dir.string() + "' --renderer cpu >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
        for (int i = 1; i <= 4; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04d.png", i);
            if (auto png = pennon_loading::testing::read_png(dir / name, out.width, out.height))
                out.frames.push_back(std::move(*png));
        }
    }
    fs::remove_all(dir);
    return out;
}

struct Compared {
    std::size_t flat_off = 0;  // flat pixels more than 2 apart
    std::size_t edges_off = 0;
};

Compared compare_with(const Picture& cpu, const Picture& drawn, std::uint32_t w, std::uint32_t h) {
    Compared out;
    auto at = [&](const Picture& p, std::uint32_t x, std::uint32_t y, int c) {
        return static_cast<int>(p[(std::size_t{y} * w + x) * 4 + c]);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy) {
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    const int nx = static_cast<int>(x) + dx, ny = static_cast<int>(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= static_cast<int>(w) || ny >= static_cast<int>(h)) continue;
                    for (int c = 0; c < 4; ++c)
                        if (std::abs(at(cpu, nx, ny, c) - at(cpu, x, y, c)) > 2) flat = false;
                }
            }
            bool off = false;
            for (int c = 0; c < 4; ++c) off |= std::abs(at(cpu, x, y, c) - at(drawn, x, y, c)) > 2;
            if (off) ++(flat ? out.flat_off : out.edges_off);
        }
    }
    return out;
}

// A movie in a view: the demo unless a test names another.
struct DemoInAView : ::testing::Test {
    std::string movie = DEMO_MOVIE;
    testing::Gpu gpu;
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors;
    std::shared_ptr<MovieViewRenderer> view_renderer;
    std::shared_ptr<pennon_desktop::EventQueue> queue = std::make_shared<pennon_desktop::EventQueue>();
    std::shared_ptr<pennon_player::TaskPool> tasks;
    std::uint32_t w = 0, h = 0;

    void SetUp() override {
        const auto& frames = harness_frames(movie);
        ASSERT_FALSE(frames.frames.empty()) << "the harness drew no frames";
        w = frames.width;
        h = frames.height;
        gpu = testing::open_gpu();
        ASSERT_TRUE(gpu.device);
        descriptors = pennon_render_gpu::Descriptors::create(gpu.instance, gpu.adapter, gpu.device, gpu.queue, {});
        ASSERT_TRUE(descriptors);
        descriptors->wait_limit = std::chrono::seconds(120);
        view_renderer = MovieViewRenderer::new_(gpu.device, pennon_webgpu::TextureFormat::Bgra8Unorm, 0, h, 1.0);
        tasks = std::make_shared<pennon_player::TaskPool>(pennon_desktop::EventLoopProxy(queue));
    }
    void TearDown() override {
        if (descriptors) descriptors->device.poll(true);
    }
    MovieView view() { return MovieView::new_(view_renderer, gpu.device, w, h); }

    // The demo played with that renderer, its first frame drawn.
    std::unique_ptr<pennon_player::ActivePlayer> play(pennon_player::RendererMaker maker) {
        pennon_player::PlayerArgs args{{},
                                       pennon_desktop::EventLoopProxy(queue),
                                       {*pennon_url::Url::parse("file://" + movie), std::nullopt},
                                       nullptr,
                                       tasks,
                                       pennon_player::Role::Main,
                                       {w, h, true, {}},
                                       std::move(maker),
                                       {}};
        auto p = pennon_player::ActivePlayer::make(std::move(args));
        while (tasks->run_scheduled([](pennon_player::PlayerId) { return true; }) > 0) {}
        EXPECT_TRUE(p->root_load().done);
        auto lock = p->lock();
        // The window's size, as the window gives it.
        p->player().set_viewport_dimensions({w, h, 1.0});
        p->player().tick(1000.0 / 24.0);
        p->player().render_at(0);
        return p;
    }
    // Played by the all-GPU renderer drawing into a view of its own, kept in source.
    std::unique_ptr<pennon_player::ActivePlayer> play_all_gpu(std::shared_ptr<MovieViewSource>& source) {
        return play([&](const pennon_player::RendererSetup& setup) {
            source = std::make_shared<MovieViewSource>(view(), [this](std::uint32_t vw, std::uint32_t vh) {
                return MovieView::new_(view_renderer, gpu.device, vw, vh);
            });
            auto made = pennon_player::make_all_gpu_renderer(setup, descriptors, pennon_render_gpu::ViewTarget(source));
            EXPECT_TRUE(made);
            return std::move(*made);
        });
    }

    // The closest of the harness's frames to the picture.
    Compared closest(const Picture& drawn) {
        Compared best{SIZE_MAX, SIZE_MAX};
        for (const auto& f : harness_frames(movie).frames) {
            const auto c = compare_with(f, drawn, w, h);
            if (c.flat_off + c.edges_off < best.flat_off + best.edges_off) best = c;
        }
        return best;
    }
};

TEST_F(DemoInAView, TheHybridShowsTheCpuFrameInTheView) {
    std::unique_ptr<MovieTarget> target;
    pennon_render_software::hybrid::HybridRenderBackend* hybrid = nullptr;
    auto p = play([&](const pennon_player::RendererSetup& setup) {
        auto make = [this](const pennon_render_gpu::Descriptors& on, std::uint32_t vw, std::uint32_t vh) {
            return MovieView::new_(view_renderer, on.device, vw, vh);
        };
        target = std::make_unique<MovieTarget>(descriptors, view(), make);
        target->presenter.set_viewport(w, h);
        auto made = pennon_player::make_window_hybrid(setup, descriptors, &target->window, w, h);
        EXPECT_TRUE(made);
        hybrid = dynamic_cast<pennon_render_software::hybrid::HybridRenderBackend*>(made->backend.get());
        return std::move(*made);
    });
    ASSERT_NE(hybrid, nullptr);
    {
        auto lock = p->lock();
        hybrid->finish_frame_in_flight();
        hybrid->show_drawn();
    }
    // A software adapter keeps frames on the CPU; the GPU only shows them.
    EXPECT_FALSE(hybrid->inspect().drew_on_gpu);
    const auto drawn = testing::read_texture(gpu, target->presenter.target().texture());
    ASSERT_EQ(drawn.size(), std::size_t{w} * h * 4);
    const auto c = closest(drawn);
    std::printf("flat off %zu, edges off %zu of %u pixels\n", c.flat_off, c.edges_off, w * h);
    EXPECT_EQ(c.flat_off, 0u);
    EXPECT_EQ(c.edges_off, 0u);
}

TEST_F(DemoInAView, TheAllGpuPathDrawsTheFrameStraightIntoTheView) {
    std::shared_ptr<MovieViewSource> source;
    auto p = play_all_gpu(source);
    ASSERT_TRUE(source);
    EXPECT_EQ(p->cpu_renderer(), nullptr);
    EXPECT_EQ(p->player().renderer().name(), "webgpu");
    descriptors->device.poll(true);
    const auto drawn = testing::read_texture(gpu, source->view().texture());
    ASSERT_EQ(drawn.size(), std::size_t{w} * h * 4);
    const auto c = closest(drawn);
    std::printf("flat off %zu, edges off %zu of %u pixels\n", c.flat_off, c.edges_off, w * h);
    EXPECT_EQ(c.flat_off, 0u);
    // Anti-aliased edges: each renderer's own, a small share of the picture.
    EXPECT_LT(c.edges_off, std::size_t{w} * h / 50);
}

// A clip cached as a bitmap and one under a glow, still.
struct CachedAndFilteredInAView : DemoInAView {
    CachedAndFilteredInAView() { movie = std::string(GUI_FIXTURES) + "/cached_filtered.swf"; }
};

TEST_F(CachedAndFilteredInAView, TheAllGpuPathDrawsThemOnceItsPipelinesAreMade) {
    // As on the desktop: draws whose pipelines are still being made wait, the first frame's cache draws among them.
    descriptors->background_pipelines = true;
    std::shared_ptr<MovieViewSource> source;
    auto p = play_all_gpu(source);
    ASSERT_TRUE(source);
    // The next frames, each once the pipelines asked for so far are made: nothing moves, so only
    // caches the renderer said it left short are drawn again.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(pennon_render_gpu::gpu_jobs::wait(std::chrono::seconds(60)).second, 0u);
        auto lock = p->lock();
        p->player().tick(1000.0 / 30.0);
        p->player().render_at(0);
    }
    descriptors->device.poll(true);
    const auto drawn = testing::read_texture(gpu, source->view().texture());
    ASSERT_EQ(drawn.size(), std::size_t{w} * h * 4);
    const auto c = closest(drawn);
    std::printf("flat off %zu, edges off %zu of %u pixels\n", c.flat_off, c.edges_off, w * h);
    EXPECT_EQ(c.flat_off, 0u);
    EXPECT_LT(c.edges_off, std::size_t{w} * h / 50);
}

}  // namespace
}  // namespace pennon_gui::movie_renderers_test
