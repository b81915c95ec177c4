#pragma once
// One run of a compiled kernel: its values into the parameter buffers, its
// images bound, one covering triangle drawn into the caller's attachment, all
// recorded on the caller's encoder. A run that fails records nothing.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/pixel_bender/arguments.hpp"
#include "render/gpu/pixel_bender/gpu_shader.hpp"

#include <expected>
#include <span>

namespace pennon_gpu_pixel_bender {

struct RunTarget {
    pennon_webgpu::Texture texture;  // the texture the attachment draws into
    pennon_webgpu::ColorAttachment attachment;
    std::uint32_t sample_count = 1;
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
};

// `zeroed_out_of_range`: samples outside an input read zeros (filters and
// blends); shader jobs leave it to the sampler's clamping.
std::expected<void, PixelBenderError> run_pixelbender_shader_impl(
    pennon_render_gpu::Descriptors& descriptors, const pennon_pixel_bender::PixelBenderShaderHandle& handle,
    bool zeroed_out_of_range, std::span<const PixelBenderShaderArgument> args, pennon_webgpu::CommandEncoder& encoder,
    const RunTarget& target);

// The checks a run makes of its arguments before any work: inputs lost,
// foreign or malformed, indices naming nothing, values past their slots.
std::expected<void, PixelBenderError> check_run_arguments(const pennon_pixel_bender::PixelBenderShader& shader,
                                                          std::span<const PixelBenderShaderArgument> args,
                                                          std::uint32_t texture_limit);

// The texture an input names: the bitmap's or the reference's own, or a new
// float texture (r32float, rg32float, rgba32float; rgb widened with 0.0).
pennon_webgpu::Texture image_input_as_texture(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
                                              const ImageInputTexture& input);

}  // namespace pennon_gpu_pixel_bender
