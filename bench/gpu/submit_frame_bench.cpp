// The GPU renderer's main-thread cost of a frame of the Flash-like 1080p scene
// (bench/common/scene_swf.hpp, its 10 blend groups and 40 masks included) with 5% of its fills
// moved each frame: `submit_frame` up to the queue submission, the GPU's work
// waited for outside the timed part. Beside it, in the same run: cairo drawing
// the whole scene on one thread, and, as information, the end-to-end frame
// time on the device (Mesa's software driver where no GPU is present).
#include "../common/scene_swf.hpp"
#include "../render_software/flash_scene.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

namespace pr = pennon_render;
namespace gpu = pennon_render_gpu;
namespace scene = bench_scene::swf_shapes;
using Backend = gpu::GpuRenderBackend<gpu::PictureTarget>;

constexpr std::uint32_t W = 1920, H = 1080;

struct Setup {
    std::shared_ptr<gpu::Descriptors> descriptors;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<scene::Scene> made;
    std::vector<pr::ShapeHandle> shapes;
    std::size_t fills = 0;
};

Setup& setup() {
    static Setup s = [] {
        Setup out;
        pennon_webgpu::InstanceDescriptor desc;
        desc.backends = pennon_webgpu::api_bit(pennon_webgpu::Api::Vulkan);
        auto instance = pennon_webgpu::Instance::create(desc);
        auto made = gpu::request_adapter_and_device_on(desc.backends, instance, nullptr,
                                                       pennon_webgpu::PowerPreference::None, false);
        if (!made) std::abort();
        out.descriptors = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
        out.descriptors->wait_limit = std::chrono::seconds(120);
        auto backend =
            Backend::create(out.descriptors, gpu::PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm));
        if (!backend) std::abort();
        out.backend = std::move(*backend);
        out.backend->set_quality(pr::StageQuality::High);
        out.made = scene::make_scene();
        auto bitmap = out.backend->register_bitmap(scene::texture());
        out.shapes = scene::register_all(*out.made, *out.backend, *bitmap);
        for (const auto& item : out.made->items) out.fills += item.kind == scene::Item::Kind::Fill;
        return out;
    }();
    return s;
}

// Frame `n`'s commands: every twentieth fill, starting at n % 20, moved by (n % 7) px.
pr::CommandList frame_commands(const Setup& s, std::uint64_t n) {
    return scene::commands_with_blends(*s.made, s.shapes, W, H, [&](std::size_t fill) {
        pr::Transform t;
        if (fill % 20 == n % 20) {
            t.matrix.tx = swf::Twips{static_cast<std::int32_t>(20 * (n % 7))};
            t.matrix.ty = swf::Twips{static_cast<std::int32_t>(20 * (n % 5))};
        }
        return t;
    });
}

void BM_GpuSubmitFrame(benchmark::State& state) {
    Setup& s = setup();
    std::uint64_t n = 0;
    s.backend->submit_frame({255, 255, 255, 255}, frame_commands(s, n++), {});  // first frame: shapes uploaded
    gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = frame_commands(s, n++);
        state.ResumeTiming();
        s.backend->submit_frame({255, 255, 255, 255}, std::move(commands), {});
        state.PauseTiming();
        gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GpuSubmitFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

void BM_GpuFrameEndToEnd(benchmark::State& state) {
    Setup& s = setup();
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto commands = frame_commands(s, n++);
        state.ResumeTiming();
        s.backend->submit_frame({255, 255, 255, 255}, std::move(commands), {});
        gpu::waits::wait_on_gpu(*s.descriptors, std::nullopt);
    }
}
BENCHMARK(BM_GpuFrameEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_CairoWholeFrame(benchmark::State& state) { flash_scene::cairo_frames(state); }
BENCHMARK(BM_CairoWholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
