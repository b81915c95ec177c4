#include "render/gpu/device/described_as.hpp"

namespace pennon_render_gpu {

pennon_webgpu::AdapterInfo as_integrated(const pennon_webgpu::AdapterInfo& real) {
    pennon_webgpu::AdapterInfo info = real;
    info.name = "Integrated test GPU";
    info.device_type = pennon_webgpu::DeviceType::IntegratedGpu;
    return info;
}

}  // namespace pennon_render_gpu
