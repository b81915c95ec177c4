#include "render/gpu/pixel_bender/gpu_shader.hpp"

#include "render/gpu/runtime_glsl/compile.hpp"
#include "render/pixelbender_ir/shader_builder.hpp"

namespace pennon_gpu_pixel_bender {

namespace wgpu = pennon_webgpu;

std::expected<std::shared_ptr<PixelBenderGpuShader>, PixelBenderError> PixelBenderGpuShader::make(
    pennon_render_gpu::Descriptors& descriptors, pennon_pixel_bender::PixelBenderShader parsed) {
    auto built = pennon_pixelbender_ir::ShaderBuilder::build(parsed);
    if (!built) return std::unexpected(PixelBenderError{"Failed to compile shader: " + built.error().message});
    auto vertex = pennon_runtime_glsl::compile_glsl(built->vertex_glsl, pennon_runtime_glsl::Stage::Vertex);
    if (!vertex) return std::unexpected(PixelBenderError{"Failed to compile shader: " + vertex.error().message});
    auto fragment = pennon_runtime_glsl::compile_glsl(built->fragment_glsl, pennon_runtime_glsl::Stage::Fragment);
    if (!fragment) return std::unexpected(PixelBenderError{"Failed to compile shader: " + fragment.error().message});

    const wgpu::Device& device = descriptors.device;
    std::vector<wgpu::BindGroupLayoutEntry> entries = {
        {0, wgpu::StageFragment, wgpu::BindingType::Sampler},
        {1, wgpu::StageFragment, wgpu::BindingType::Sampler},
        {2, wgpu::StageFragment, wgpu::BindingType::Sampler},
        {3, wgpu::StageFragment, wgpu::BindingType::UniformBuffer},
        {4, wgpu::StageFragment, wgpu::BindingType::UniformBuffer},
        {5, wgpu::StageFragment, wgpu::BindingType::UniformBuffer, false, 16},
    };
    for (const auto& p : parsed.params)
        if (const auto* t = std::get_if<pennon_pixel_bender::TextureParam>(&p))
            entries.push_back({6u + t->index, wgpu::StageFragment, wgpu::BindingType::SampledTexture});

    auto s = std::make_shared<PixelBenderGpuShader>();
    s->device = device;
    s->bind_group_layout = device.create_bind_group_layout(entries);
    s->pipeline_layout = device.create_pipeline_layout(std::span(&s->bind_group_layout, 1));
    s->float_parameters_buffer_size = built->float_parameters_buffer_size;
    s->int_parameters_buffer_size = built->int_parameters_buffer_size;
    const std::uint32_t usage = wgpu::BufferUniform | wgpu::BufferCopyDst;
    s->float_parameters_buffer =
        device.create_buffer({"PixelBender float parameters", s->float_parameters_buffer_size, usage, false});
    s->int_parameters_buffer =
        device.create_buffer({"PixelBender int parameters", s->int_parameters_buffer_size, usage, false});
    s->zeroed_out_of_range_mode =
        device.create_buffer({"PixelBender zeroed_out_of_range_mode", s->int_parameters_buffer_size, usage, false});
    s->vertex_shader = device.create_shader_module(*vertex);
    s->fragment_shader = device.create_shader_module(*fragment);
    s->shader = std::move(parsed);
    s->lost = descriptors.lost;
    s->staging_belt = std::make_unique<wgpu::StagingBelt>(device, 8);
    return s;
}

wgpu::RenderPipeline PixelBenderGpuShader::pipeline(std::uint32_t sample_count, wgpu::TextureFormat format) {
    auto key = std::pair{sample_count, format};
    if (auto it = pipelines.find(key); it != pipelines.end()) return it->second;
    wgpu::RenderPipelineDescriptor desc;
    desc.label = "PixelBender pipeline";
    desc.layout = pipeline_layout;
    desc.vertex = vertex_shader;
    desc.fragment = fragment_shader;
    desc.buffers = {
        wgpu::VertexBufferLayout{16, {{wgpu::VertexFormat::Float32x2, 0, 0}, {wgpu::VertexFormat::Float32x2, 8, 1}}}};
    desc.color_format = format;
    desc.blend = wgpu::BlendMode::PremultipliedAlpha;
    desc.sample_count = sample_count;
    auto made = device.create_render_pipeline(desc);
    pipelines.emplace(key, made);
    return made;
}

}  // namespace pennon_gpu_pixel_bender
