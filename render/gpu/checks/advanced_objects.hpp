#pragma once
// The advanced-blend self-check's GPU objects, made once per device set on
// the first start, only where the device offers the advanced blend equations.
#include "render/gpu/checks/pending_readback.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <expected>
#include <memory>

namespace pennon_render_gpu::advanced_check {

struct CheckObjects {
    pennon_webgpu::Texture samples;  // "Advanced blend check (samples)": 24 x 32, 4 samples
    pennon_webgpu::Texture stencil;  // "Advanced blend check (stencil)": keeps its contents between starts
    pennon_webgpu::Texture resolve;  // "Advanced blend check"
    CheckReadback readback;          // "Advanced blend check readback": 32 rows of 256 bytes
    pennon_webgpu::Buffer vertices;  // "Advanced blend check vertices"
    pennon_webgpu::Texture source;   // "Advanced blend check source": the two sources as texels
    pennon_webgpu::BindGroup bind_group;
    pennon_webgpu::RenderPipeline plain, plain_stencil, mask;
    // Per checked mode, in kModes order.
    std::array<pennon_webgpu::RenderPipeline, 6> colour, textured, stencil_always, stencil_equal;
};

// Made under the device's error scopes; the error caught (the validation one
// first), or one saying the device has no advanced blend equations.
std::expected<std::shared_ptr<CheckObjects>, pennon_webgpu::GpuError> make_objects(const pennon_webgpu::Device& device,
                                                                                   const pennon_webgpu::Queue& queue);

}  // namespace pennon_render_gpu::advanced_check
