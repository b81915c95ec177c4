#pragma once
// A Pixel Bender kernel compiled for one device: its layout, modules,
// parameter buffers and pipelines by (sample count, target format). The
// parsed kernel is kept so that a lost device's shader can be made again.
#include "render/gpu/device/descriptors.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/webgpu/staging_belt.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace pennon_gpu_pixel_bender {

struct PixelBenderError {
    std::string message;
};

class PixelBenderGpuShader final : public pennon_pixel_bender::PixelBenderShaderImpl {
public:
    // Translates and compiles; a kernel the translator or the compiler refuses
    // is an error ("Failed to compile shader: ...").
    static std::expected<std::shared_ptr<PixelBenderGpuShader>, PixelBenderError> make(
        pennon_render_gpu::Descriptors& descriptors, pennon_pixel_bender::PixelBenderShader shader);

    const pennon_pixel_bender::PixelBenderShader& parsed_shader() const override { return shader; }
    bool is_lost() const { return lost && lost->load(); }
    // The pipeline for a target; made on first use and kept.
    pennon_webgpu::RenderPipeline pipeline(std::uint32_t sample_count, pennon_webgpu::TextureFormat format);
    std::size_t pipeline_count() const { return pipelines.size(); }

    pennon_webgpu::Device device;
    pennon_webgpu::BindGroupLayout bind_group_layout;
    pennon_webgpu::PipelineLayout pipeline_layout;
    std::map<std::pair<std::uint32_t, pennon_webgpu::TextureFormat>, pennon_webgpu::RenderPipeline> pipelines;
    pennon_webgpu::ShaderModule vertex_shader, fragment_shader;
    pennon_pixel_bender::PixelBenderShader shader;
    pennon_webgpu::Buffer float_parameters_buffer;
    std::uint64_t float_parameters_buffer_size = 16;
    pennon_webgpu::Buffer int_parameters_buffer;
    std::uint64_t int_parameters_buffer_size = 16;
    pennon_webgpu::Buffer zeroed_out_of_range_mode;
    std::unique_ptr<pennon_webgpu::StagingBelt> staging_belt;
    std::shared_ptr<std::atomic<bool>> lost;
    // The same kernel made again on a newer device.
    std::shared_ptr<PixelBenderGpuShader> replacement;
};

}  // namespace pennon_gpu_pixel_bender
