#pragma once
// Stage3D contexts and Pixel Bender kernels are built in the libraries above
// this one (they need the shader translators); the backend reaches them
// through this seam, handed to it by whoever makes the backend.
#include "render/backend.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/pixel_bender_args.hpp"
#include "render/webgpu/webgpu.hpp"

#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// A kernel the services couldn't compile or run: the translator's, the
// compiler's or the run's text ("Failed to compile shader: ..." and the like).
struct ShaderServiceError {
    std::string message;
};

class GpuShaderServices {
public:
    virtual ~GpuShaderServices() = default;
    virtual std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> create_context3d(
        const std::shared_ptr<Descriptors>& descriptors, pennon_render::Stage3DProfile profile) = 0;
    // A kernel translated and compiled for the device.
    virtual std::expected<pennon_pixel_bender::PixelBenderShaderHandle, ShaderServiceError> compile_pixelbender_shader(
        Descriptors& descriptors, pennon_pixel_bender::PixelBenderShader shader) = 0;
    // One shader-job run recorded on `encoder`, drawing the whole of `target`
    // (rgba8unorm); nothing is recorded when it answers an error.
    virtual std::expected<void, ShaderServiceError> run_into_texture(
        Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args, pennon_webgpu::CommandEncoder& encoder,
        const pennon_webgpu::Texture& target) = 0;
    // A job into width x height pixels, submitted and read back: the output
    // channels as floats, or zeros when memory was refused.
    virtual std::expected<std::vector<std::uint8_t>, ShaderServiceError> run_to_bytes(
        Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args, std::uint32_t width, std::uint32_t height) = 0;
};

}  // namespace pennon_render_gpu
