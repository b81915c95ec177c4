#include "render/gpu/stage3d/driver_info.hpp"

#include <fmt/format.h>

#include "render/gpu/device/unverified.hpp"

namespace pennon_gpu_stage3d {

namespace {

// "Dx12" and "Gl" read as their usual names.
std::string_view api_text(pennon_webgpu::Api api) {
    switch (api) {
        case pennon_webgpu::Api::Dx12: return "DirectX12";
        case pennon_webgpu::Api::Gl: return "OpenGL";
        case pennon_webgpu::Api::BrowserWebGpu: return "WebGPU";
        default: return pennon_webgpu::api_name(api);
    }
}

}  // namespace

std::string driver_info_text(const pennon_webgpu::AdapterInfo& info) {
    std::string out;
    // Hardware drawing is unavailable: the only device draws on the CPU.
    if (pennon_render_gpu::unverified::gpu_raster_off(info) == pennon_render_gpu::unverified::kSoftwareAdapter)
        out = "Software Hw_disabled=unavailable ";
    out += api_text(info.backend);
    if (!info.driver.empty()) out += fmt::format(" Vendor={}", info.driver);
    if (!info.driver_info.empty()) out += fmt::format(" Version={}", info.driver_info);
    if (!info.name.empty()) out += fmt::format(" Renderer={}", info.name);
    return out;
}

}  // namespace pennon_gpu_stage3d
