// The GPU renderer's planning cost of one frame of the Flash-like 1080p scene
// (bench/common/scene_swf.hpp) with 5% of its fills moved each frame: the
// frame's record, its damage against the frame before, the rectangles and
// their pricing, and the culling of the command list, over the backend's own
// meshes. Beside it, in the same run: cairo drawing the whole scene on one
// thread, and the backend's own count of what it planned.
#include "../common/scene_swf.hpp"
#include "../render_software/flash_scene.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/drawables.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

namespace pr = pennon_render;
namespace gpu = pennon_render_gpu;
namespace damage = pennon_render::damage;
namespace scene = bench_scene::swf_shapes;
using Backend = gpu::GpuRenderBackend<gpu::PictureTarget>;

constexpr std::uint32_t W = 1920, H = 1080;

struct Setup {
    std::shared_ptr<gpu::Descriptors> descriptors;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<scene::Scene> made;
    std::vector<pr::ShapeHandle> shapes;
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
        // The meshes are tessellated and uploaded by the first frame.
        out.backend->submit_frame({255, 255, 255, 255}, scene::commands(*out.made, out.shapes, {}), {});
        gpu::waits::wait_on_gpu(*out.descriptors, std::nullopt);
        return out;
    }();
    return s;
}

// Frame `n`'s commands: every `step`-th fill, starting at n % step, moved by (n % 7, n % 5) px.
pr::CommandList frame_commands(const Setup& s, std::uint64_t n, std::uint64_t step) {
    return scene::commands(*s.made, s.shapes, [&](std::size_t fill) {
        pr::Transform t;
        if (fill % step == n % step) {
            t.matrix.tx = swf::Twips{static_cast<std::int32_t>(20 * (n % 7))};
            t.matrix.ty = swf::Twips{static_cast<std::int32_t>(20 * (n % 5))};
        }
        return t;
    });
}

// Argument: one fill in how many moves each frame (20: 5%, the planner then
// draws whole; 200: 0.5%, rectangles priced and commands culled).
void BM_GpuPlanFrame(benchmark::State& state) {
    Setup& s = setup();
    const auto step = static_cast<std::uint64_t>(state.range(0));
    const gpu::MeshDrawables drawables;
    const damage::DrawnBounds bounds(drawables, damage::BlendSwitches{false, false, false});
    std::uint64_t n = 0;
    auto first = frame_commands(s, n++, step);
    damage::DrawnFrame last = damage::DrawnFrame::new_(first.commands(), bounds, W, H, true);
    std::uint64_t rect_frames = 0, rects = 0, kept = 0, commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = frame_commands(s, n++, step);
        commands += list.commands().size();
        state.ResumeTiming();
        damage::DrawnFrame record = damage::DrawnFrame::new_(list.commands(), bounds, W, H, true);
        damage::Redraw plan = damage::Damage::redraw_in(damage::DrawnFrame::damage(last, record), W, H, 8);
        if (plan.kind == damage::Redraw::Kind::Rects)
            plan = record.priced(std::move(plan), W, H, damage::CostWeights{0.05, 50.0, 50.0});
        if (plan.kind == damage::Redraw::Kind::Rects) {
            auto hints = damage::cull(record, list, plan.rects);
            benchmark::DoNotOptimize(hints.data());
            ++rect_frames;
            rects += plan.rects.size();
            kept += list.commands().size();
        }
        state.PauseTiming();
        last = std::move(record);
        list = {};  // the handles go outside the timed part
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["rect_frames"] = static_cast<double>(rect_frames) / frames;
    state.counters["rects"] = rect_frames ? static_cast<double>(rects) / rect_frames : 0;
    state.counters["commands"] = static_cast<double>(commands) / frames;
    state.counters["kept_after_cull"] = rect_frames ? static_cast<double>(kept) / rect_frames : 0;
}
BENCHMARK(BM_GpuPlanFrame)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

void BM_CairoWholeFrame(benchmark::State& state) { flash_scene::cairo_frames(state); }
BENCHMARK(BM_CairoWholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
