// The hybrid renderer's cost of a frame of the Flash-like 1080p scene with 5%
// of its fills moved each frame, beside each side's renderer alone, in one
// run. CPU: submit_frame and the wait for the raster thread, with the picture
// taken (not shown). GPU: submit_frame on the main thread (for the hybrid its
// translation to twins, the draw, the presenter's copy and the completion
// callback), the GPU's work waited for outside the timed part. Goals: at most
// 1.05x the CPU renderer and 1.10x the GPU renderer.
#include "../common/scene_swf.hpp"
#include "render/gpu/device/described_as.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

namespace pr = pennon_render;
namespace gpu = pennon_render_gpu;
namespace hy = pennon_render_software::hybrid;
namespace scene = bench_scene::swf_shapes;
using Backend = gpu::GpuRenderBackend<gpu::PictureTarget>;

constexpr std::uint32_t W = 1920, H = 1080;

std::shared_ptr<gpu::Descriptors> integrated_device() {
    static std::shared_ptr<gpu::Descriptors> d = [] {
        pennon_testlib::use_software_driver();
        pennon_webgpu::InstanceDescriptor desc;
        desc.backends = pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan);
        auto instance = pennon_webgpu::Instance::create(desc);
        auto made = gpu::request_adapter_and_device_on(desc.backends, instance, nullptr,
                                                       pennon_webgpu::PowerPreference::None, false);
        if (!made) std::abort();
        gpu::Descriptors::Options options;
        options.described_as = gpu::as_integrated(made->device.adapter_info());
        auto out = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, options);
        out->wait_limit = std::chrono::seconds(120);
        return out;
    }();
    return d;
}

struct Scene {
    std::unique_ptr<scene::Scene> made = scene::make_scene();
    std::vector<pr::ShapeHandle> shapes;
    void register_on(pr::RenderBackend& backend) {
        auto bitmap = backend.register_bitmap(scene::texture());
        shapes = scene::register_all(*made, backend, *bitmap);
    }
    // Frame `n`: every twentieth fill, starting at n % 20, moved by (n % 7) px.
    pr::CommandList frame(std::uint64_t n) const {
        return scene::commands_with_blends(*made, shapes, W, H, [&](std::size_t fill) {
            pr::Transform t;
            if (fill % 20 == n % 20) {
                t.matrix.tx = swf::Twips{static_cast<std::int32_t>(20 * (n % 7))};
                t.matrix.ty = swf::Twips{static_cast<std::int32_t>(20 * (n % 5))};
            }
            return t;
        });
    }
};

std::unique_ptr<hy::HybridRenderBackend> make_hybrid(hy::Side side) {
    auto h = hy::HybridRenderBackend::with_raster_thread_bench(W, H, std::nullopt);
    h->set_leave_window(true);
    h->set_quality(pr::StageQuality::High);
    if (side == hy::Side::Gpu) h->attach_device(integrated_device());
    h->set_side_for_test(side);
    return h;
}

void BM_CpuRendererAlone(benchmark::State& state) {
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    cpu->set_quality(pr::StageQuality::High);
    Scene s;
    s.register_on(*cpu);
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        cpu->submit_frame({255, 255, 255, 255}, std::move(commands), {});
        cpu->wait();
        cpu->take_drawn_regions();
    }
}
BENCHMARK(BM_CpuRendererAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_HybridOnTheCpu(benchmark::State& state) {
    auto h = make_hybrid(hy::Side::Cpu);
    Scene s;
    s.register_on(*h);
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        h->submit_frame({255, 255, 255, 255}, std::move(commands), {});
        h->finish_frame_in_flight();
        h->show_drawn();
    }
}
BENCHMARK(BM_HybridOnTheCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_GpuRendererAlone(benchmark::State& state) {
    auto d = integrated_device();
    auto made = Backend::create(d, gpu::PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm));
    if (!made) std::abort();
    auto& backend = **made;
    backend.set_quality(pr::StageQuality::High);
    Scene s;
    s.register_on(backend);
    std::uint64_t n = 0;
    backend.submit_frame({255, 255, 255, 255}, s.frame(n++), {});  // first frame: shapes uploaded
    gpu::waits::wait_on_gpu(*d, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        backend.submit_frame({255, 255, 255, 255}, std::move(commands), {});
        state.PauseTiming();
        gpu::waits::wait_on_gpu(*d, std::nullopt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GpuRendererAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

void BM_HybridOnTheGpu(benchmark::State& state) {
    auto d = integrated_device();
    auto h = make_hybrid(hy::Side::Gpu);
    Scene s;
    s.register_on(*h);
    std::uint64_t n = 0;
    h->submit_frame({255, 255, 255, 255}, s.frame(n++), {});  // first frame: the side and its twins made
    if (!h->inspect().drew_on_gpu) std::abort();
    gpu::waits::wait_on_gpu(*d, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        h->submit_frame({255, 255, 255, 255}, std::move(commands), {});
        state.PauseTiming();
        gpu::waits::wait_on_gpu(*d, std::nullopt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HybridOnTheGpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

// As information: the part of the hybrid's GPU frame that puts the frame in
// the GPU side's form (every shape and bitmap looked up in its twin).
void BM_HybridFrameToTwins(benchmark::State& state) {
    auto d = integrated_device();
    auto h = make_hybrid(hy::Side::Gpu);
    Scene s;
    s.register_on(*h);
    std::uint64_t n = 0;
    h->submit_frame({255, 255, 255, 255}, s.frame(n++), {});
    gpu::waits::wait_on_gpu(*d, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(hy::to_gpu(*h->gpu_side(), commands));
    }
}
BENCHMARK(BM_HybridFrameToTwins)->Unit(benchmark::kMillisecond)->Iterations(60);

// As information: the CPU renderer's estimate of the frame's work, which a GPU
// frame of the hybrid takes for the router when the route isn't pinned.
void BM_FrameEstimate(benchmark::State& state) {
    auto h = make_hybrid(hy::Side::Cpu);
    Scene s;
    s.register_on(*h);
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(h->cpu().estimate({255, 255, 255, 255}, commands, {}));
    }
}
BENCHMARK(BM_FrameEstimate)->Unit(benchmark::kMillisecond)->Iterations(60);

// As information: a deep copy of the frame's command list, the allocation part
// of the translation.
void BM_FrameCopied(benchmark::State& state) {
    auto h = make_hybrid(hy::Side::Cpu);
    Scene s;
    s.register_on(*h);
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = s.frame(n++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pr::CommandList(commands));
    }
}
BENCHMARK(BM_FrameCopied)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
