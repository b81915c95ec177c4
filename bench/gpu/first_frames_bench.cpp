// The first frames of the Flash-like 1080p scene on a fresh device with an
// empty pipeline cache and background pipelines on, until a frame draws every
// draw: the main thread's time in submit_frame (the GPU's work waited for
// outside the timed part; the shapes tessellated and uploaded before). Beside it, in the same run: the same pipeline
// variants made with bare vkCreateGraphicsPipelines on the same device, without
// a pipeline cache. Mesa's shader cache is off for both.
#include "../common/scene_swf.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

namespace pr = pennon_render;
namespace gpu = pennon_render_gpu;
namespace wgpu = pennon_webgpu;
namespace scene = bench_scene::swf_shapes;
using Backend = gpu::GpuRenderBackend<gpu::PictureTarget>;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t W = 1920, H = 1080;
constexpr int kMaxFrames = 40;

struct Fresh {
    std::shared_ptr<gpu::Descriptors> descriptors;
    std::unique_ptr<Backend> backend;
};

Fresh fresh_device() {
    Fresh out;
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    auto instance = wgpu::Instance::create(desc);
    auto made =
        gpu::request_adapter_and_device_on(desc.backends, instance, nullptr, wgpu::PowerPreference::None, false);
    if (!made) std::abort();
    out.descriptors = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, {});
    out.descriptors->wait_limit = std::chrono::seconds(300);
    out.descriptors->background_pipelines.store(true);
    auto backend = Backend::create(out.descriptors, gpu::PictureTarget(W, H, wgpu::TextureFormat::Rgba8Unorm));
    if (!backend) std::abort();
    out.backend = std::move(*backend);
    out.backend->set_quality(pr::StageQuality::High);
    return out;
}

// The variants a pipeline set has made, by what they are made from.
std::vector<wgpu::RenderPipelineDescriptor> made_variants(const gpu::Pipelines& p) {
    std::vector<const gpu::ShapePipeline*> recipes = {p.color.get(),         p.lines.get(),
                                                      p.gradient.get(),      p.gradient_stroke.get(),
                                                      p.bitmap_stroke.get(), p.alpha_mask.get()};
    for (const auto& b : p.bitmap) recipes.push_back(b.get());
    std::vector<wgpu::RenderPipelineDescriptor> out;
    for (const auto* r : recipes) {
        if (!r) continue;
        if (r->compiled(std::nullopt)) out.push_back(r->descriptor(std::nullopt));
        for (auto m : {gpu::MaskState::NoMask, gpu::MaskState::DrawMaskStencil, gpu::MaskState::DrawMaskedContent,
                       gpu::MaskState::ClearMaskStencil, gpu::MaskState::DrawStrokeOnce})
            if (r->compiled(m)) out.push_back(r->descriptor(m));
    }
    return out;
}

struct Run {
    double main_thread_s = 0;
    std::vector<double> frame_s;
    int frames = 0;
    std::vector<wgpu::RenderPipelineDescriptor> variants;
    Fresh device;
};

Run first_frames() {
    Run run;
    run.device = fresh_device();
    auto& backend = *run.device.backend;
    auto picture = scene::make_scene();
    auto bitmap = backend.register_bitmap(scene::texture());
    const auto shapes = scene::register_all(*picture, backend, *bitmap);
    auto& d = *run.device.descriptors;
    // The shapes are tessellated and uploaded ahead: the frames' time is drawing and pipelines.
    backend.tessellate_pending_shapes();
    gpu::waits::wait_on_gpu(d, std::nullopt);
    for (int n = 0; n < kMaxFrames; ++n) {
        auto commands = scene::commands(*picture, shapes, [](std::size_t) { return pr::Transform{}; });
        const auto start = Clock::now();
        backend.submit_frame({255, 255, 255, 255}, std::move(commands), {});
        run.frame_s.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        run.main_thread_s += run.frame_s.back();
        ++run.frames;
        gpu::waits::wait_on_gpu(d, std::nullopt);
        if (!backend.skipped_draws()) break;
    }
    const auto format = wgpu::TextureFormat::Rgba8Unorm;
    run.variants =
        made_variants(*gpu::pipelines_for(d, d.quality_sample_count(pr::StageQuality::High, format), format));
    return run;
}

// Seconds to make the variants with bare calls, each without a cache.
double bare_compile(const gpu::Descriptors& d, const std::vector<wgpu::RenderPipelineDescriptor>& variants) {
    const auto& device = *d.device.impl();
    double total = 0;
    for (const auto& v : variants) {
        wgpu::PipelineInfo info;
        if (wgpu::describe_pipeline(v, device.limits, info)) std::abort();
        VkPipeline pipeline = VK_NULL_HANDLE;
        const auto start = Clock::now();
        if (vkCreateGraphicsPipelines(device.device, VK_NULL_HANDLE, 1, &info.info, nullptr, &pipeline) != VK_SUCCESS)
            std::abort();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        vkDestroyPipeline(device.device, pipeline, nullptr);
    }
    return total;
}

void BM_FirstFramesMainThread(benchmark::State& state) {
    int frames = 0;
    std::size_t variants = 0;
    std::vector<double> last;
    for (auto _ : state) {
        state.PauseTiming();
        Run run = first_frames();
        state.ResumeTiming();
        state.SetIterationTime(run.main_thread_s);
        frames = run.frames;
        variants = run.variants.size();
        last = run.frame_s;
    }
    for (std::size_t i = 0; i < last.size() && i < 4; ++i)
        state.counters["frame" + std::to_string(i + 1) + "_ms"] = last[i] * 1e3;
    state.counters["frames"] = frames;
    state.counters["variants"] = static_cast<double>(variants);
}
BENCHMARK(BM_FirstFramesMainThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BareCompileOfTheSameVariants(benchmark::State& state) {
    static Run run = first_frames();
    double total = 0;
    for (auto _ : state) {
        const double s = bare_compile(*run.device.descriptors, run.variants);
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["variants"] = static_cast<double>(run.variants.size());
    // Information: the driver's time per pipeline.
    state.counters["ms_per_pipeline"] =
        total * 1e3 / static_cast<double>(state.iterations() * std::max<std::size_t>(run.variants.size(), 1));
}
BENCHMARK(BM_BareCompileOfTheSameVariants)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Both sides compile from nothing.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
