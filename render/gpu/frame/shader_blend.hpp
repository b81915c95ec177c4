#pragma once
// Blend modes given as Pixel Bender shaders: the drawing side copies what is
// under the layer and hands both pictures to whoever runs the shader on the
// GPU (the Pixel Bender runner lives with the shader code).
#include "render/command_list.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>

namespace pennon_render_gpu {

class Descriptors;

class ShaderBlendRunner {
public:
    virtual ~ShaderBlendRunner() = default;
    // Runs `shader` with the image inputs "background" (what is under the layer, the target's
    // size) and "foreground" (the layer, at `layer_origin` in the target), drawing into `target`
    // (the target's next colour attachment, of `sample_count` samples). False when it could not run.
    virtual bool run(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder,
                     const pennon_render::PixelBenderShaderHandle& shader, const pennon_webgpu::Texture& background,
                     const pennon_webgpu::Texture& foreground, std::uint32_t layer_x, std::uint32_t layer_y,
                     const pennon_webgpu::ColorAttachment& target, std::uint32_t sample_count) = 0;
};

}  // namespace pennon_render_gpu
