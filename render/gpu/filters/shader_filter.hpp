#pragma once
// The Pixel Bender filter: the drawing side hands the source picture and an
// output target to whoever runs kernels on the GPU (that code lives with the
// shader translators, above this library).
#include "render/filters.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>

namespace pennon_render_gpu {

class Descriptors;

class ShaderFilterRunner {
public:
    virtual ~ShaderFilterRunner() = default;
    // Runs the filter's kernel with its arguments, the first image input being
    // `source`, into `target` (the output's colour attachment, `format`, of
    // `sample_count` samples). False when it could not run.
    virtual bool run(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder,
                     const pennon_render::ShaderFilter& filter, const pennon_webgpu::Texture& source,
                     const pennon_webgpu::Texture& target_texture, const pennon_webgpu::ColorAttachment& target,
                     pennon_webgpu::TextureFormat format, std::uint32_t sample_count) = 0;
};

}  // namespace pennon_render_gpu
