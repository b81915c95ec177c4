// The router fed by the hybrid's own frames on lavapipe (described as an
// integrated GPU) on a manual clock: CPU frames that take too long send frames
// to the GPU, GPU frames whose work the CPU would fit bring them back, and each
// move reaches the change board.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"

namespace router_fed_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using std::chrono::milliseconds;

struct Fed {
    pennon_platform::ManualClock clock;
    std::unique_ptr<hy::HybridRenderBackend> backend;
    pennon_render::BitmapHandle bitmap;
    // How long showing a CPU picture takes, on the manual clock.
    milliseconds show{0};
    // How long a GPU frame's own work takes on the main thread, on the manual clock.
    milliseconds gpu_work{0};
    std::uint32_t cpu_shown = 0;
    int step = 0;

    explicit Fed(std::shared_ptr<gpu::Descriptors> d) {
        backend = hy::HybridRenderBackend::with_raster_thread_bench(64, 64, std::nullopt);
        backend->attach_device(std::move(d));
        backend->set_picture_hook([this](std::span<const std::uint32_t>, std::uint32_t, std::uint32_t,
                                         std::span<const pennon_render_software::engine::PixelRect>) {
            ++cpu_shown;
            clock.advance(show);
        });
        backend->set_gpu_frame_hook_for_test([this] { clock.advance(gpu_work); });
        bitmap = *backend->register_bitmap(solid(16, 16, {255, 0, 0, 255}));
    }
    // A frame whose bitmap moves, so that every frame redraws, then 16 ms.
    void frame() {
        CommandList l;
        pennon_render::Transform t;
        t.matrix.tx = pennon_render::Twips::from_pixels(static_cast<double>(step++ % 40));
        l.render_bitmap(bitmap, t, false, pennon_render::PixelSnapping::Never,
                        pennon_render::PixelRegion::for_whole_size(16, 16));
        backend->submit_frame(swf::Color{255, 255, 255, 255}, std::move(l), {});
        backend->finish_frame_in_flight();
        clock.advance(milliseconds(16));
    }
    // Frames until they are on `side`, for at most `seconds` of the clock.
    bool frames_until(hy::Side side, int seconds) {
        const auto until = clock.now() + std::chrono::seconds(seconds);
        while (clock.now() < until) {
            frame();
            if (backend->router().side() == side) return true;
        }
        return false;
    }
};

TEST(HybridRouterFed, SlowCpuFramesEscapeToTheGpu) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Fed fed(d);
    fed.show = milliseconds(90);  // over twice the 41.7 ms budget
    ASSERT_TRUE(fed.frames_until(hy::Side::Gpu, 120)) << fed.backend->route_summary();
    EXPECT_GT(fed.cpu_shown, 0u);
    ASSERT_NE(fed.backend->gpu_side(), nullptr);
    EXPECT_EQ(fed.backend->changes().last, (hy::RendererChange{hy::RendererChange::Moved{hy::Side::Gpu}}));
    // The GPU's own frames reach the router's records.
    const auto measured = fed.backend->router().gpu_frames_measured();
    for (int i = 0; i < 8 && fed.backend->router().side() == hy::Side::Gpu; ++i) fed.frame();
    EXPECT_GT(fed.backend->router().gpu_frames_measured(), measured);
    EXPECT_TRUE(fed.backend->router().gpu_figure().has_value());
}

TEST(HybridRouterFed, GpuFramesTheCpuFitsComeBack) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Fed fed(d);
    // Quick CPU frames teach the router the CPU's costs.
    for (int i = 0; i < 30; ++i) fed.frame();
    ASSERT_EQ(fed.backend->router().side(), hy::Side::Cpu);
    // GPU frames of 12 ms, far over what the CPU's frames took and within half
    // the budget. Without it their time would be the driver's race with the
    // next frame: a frame lavapipe has finished by then took no time at all.
    fed.gpu_work = milliseconds(12);
    fed.backend->set_side_for_test(hy::Side::Gpu);
    const auto board = fed.backend->changes().counter;
    ASSERT_TRUE(fed.frames_until(hy::Side::Cpu, 120)) << fed.backend->route_summary();
    EXPECT_GT(fed.backend->router().gpu_frames_measured(), 0u);
    EXPECT_EQ(fed.backend->changes().last, (hy::RendererChange{hy::RendererChange::Moved{hy::Side::Cpu}}));
    EXPECT_GT(fed.backend->changes().counter, board);
}

}  // namespace

}  // namespace router_fed_test
