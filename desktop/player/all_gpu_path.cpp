#include "desktop/player/all_gpu_path.hpp"

#include "base/log.hpp"
#include "desktop/player/gpu_path_lines.hpp"
#include "desktop/player/renderer_rules.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/memory.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/services/gpu_shader_services.hpp"
#include "render/shape_keep.hpp"
#include "render/software/backend/scratch.hpp"

namespace pennon_player {

namespace {

using ViewBackend = pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::ViewTarget>;
constexpr std::string_view kAllGpuTarget = "pennon_desktop::player";

}  // namespace

void tell_gpu_renderer_memory(pennon_render::RenderBackend& backend, std::optional<std::uint64_t> system) {
    if (!system) return;
    const auto capped = capped_ram(system, pennon_memory::memory_ceiling::device_ram::test_override());
    pennon_render_software::scratch::set_system_memory(*capped);
    pennon_render::shape_cache::set_system_memory(*system);
    if (auto* gpu = dynamic_cast<ViewBackend*>(&backend)) gpu->set_system_memory(*system);
}

std::expected<MadeRenderer, pennon::Error> make_all_gpu_renderer(const RendererSetup& setup,
                                                                 std::shared_ptr<pennon_render_gpu::Descriptors> device,
                                                                 pennon_render_gpu::ViewTarget target,
                                                                 const pennon_render_gpu::EnvLookup& env) {
    if (auto refused = size_refusal(device->limits.max_texture_dimension_2d, target.width(), target.height()))
        return std::unexpected(pennon::Error(std::move(*refused)));
    const auto unverified = device->unverified();
    auto made = ViewBackend::create(device, std::move(target), env);
    if (!made) return std::unexpected(pennon::Error(made.error().display()));
    ViewBackend& gpu = **made;
    for (const auto& line : device_decision_lines(decisions_of(*device))) PENNON_INFO(kAllGpuTarget, "{}", line);
    pennon_render_gpu_services::install_shader_services(gpu);
    // As on the hybrid's side: a software driver compiles on the cores that
    // draw, and lavapipe's compiler crashed when pipelines were made on
    // several threads at once, so nothing is made ahead there.
    if (device->device.adapter_info().device_type != pennon_webgpu::DeviceType::Cpu) gpu.start_warm_up();
    gpu.set_viewport_dimensions({std::max(setup.width, 1u), std::max(setup.height, 1u), 1.0});
    gpu.set_partial_redraw(setup.partial_redraw && !unverified.partial_redraws);
    pennon_render_software::scratch::apply();
    tell_gpu_renderer_memory(gpu, pennon_platform::physical_memory());
    MadeRenderer out;
    out.debug_info = gpu.debug_info();
    out.backend = std::move(*made);
    return out;
}

}  // namespace pennon_player
