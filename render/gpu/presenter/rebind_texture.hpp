#pragma once
// The one-texel texture some drivers need bound anew before each upload, and
// the job that writes it.
#include "render/webgpu/webgpu.hpp"

#include <functional>

namespace pennon_render_gpu::presenter {

// 1 x 1 Rgba8Unorm, copy destination only.
pennon_webgpu::Texture rebind_texture(const pennon_webgpu::Device& device);

// Writes four zero bytes into the texture's one texel; the job holds its own
// references, so it may run on the submit thread.
std::function<void()> rebind_job(pennon_webgpu::Queue queue, pennon_webgpu::Texture texture);

}  // namespace pennon_render_gpu::presenter
