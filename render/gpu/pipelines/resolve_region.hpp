#pragma once
// Resolving one region of a multisampled texture by a shader pass: each pixel
// of a target of the region's size the average of its source pixel's samples.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace pennon_render_gpu {

class Descriptors;

// Per device set: the shader, its layouts and one pipeline per (samples, format), made on first use.
struct ResolveRegions {
    std::once_flag made;
    pennon_webgpu::ShaderModule vertex, fragment;
    pennon_webgpu::BindGroupLayout layout;  // binding 0: the multisampled source
    pennon_webgpu::PipelineLayout pipeline_layout;
    std::mutex lock;
    std::map<std::pair<std::uint32_t, pennon_webgpu::TextureFormat>, pennon_webgpu::RenderPipeline> pipelines;
};

// Records a pass resolving the `target`-sized region of `source` at (x, y) into `target`.
void resolve_region(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder,
                    const pennon_webgpu::Texture& source, std::uint32_t x, std::uint32_t y,
                    const pennon_webgpu::Texture& target);

}  // namespace pennon_render_gpu
