#pragma once
// The shader services of the GPU backend: Stage3D contexts, Pixel Bender
// kernels and shader blends, on the device the backend draws with.
#include "render/gpu/filters/shader_filter.hpp"
#include "render/gpu/frame/shader_blend.hpp"
#include "render/gpu/shader_services.hpp"

#include <memory>

namespace pennon_render_gpu {
template <class T>
class GpuRenderBackend;
class PictureTarget;
class ViewTarget;
}  // namespace pennon_render_gpu

namespace pennon_render_gpu_services {

std::shared_ptr<pennon_render_gpu::GpuShaderServices> make_shader_services();
std::shared_ptr<pennon_render_gpu::ShaderBlendRunner> make_shader_blend_runner();

// Hands them to a backend: its Stage3D, Pixel Bender, shader blends and shader
// filters work.
void install_shader_services(pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>& backend);
void install_shader_services(pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::ViewTarget>& backend);

}  // namespace pennon_render_gpu_services
