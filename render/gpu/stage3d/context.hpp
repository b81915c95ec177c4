#pragma once
// The Stage3D context on the GPU: back and front buffers, the current target,
// clears kept for the next draw's pass, presents, resources and draws.
#include "render/backend.hpp"
#include "render/context3d.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/stage3d/resources.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>

namespace pennon_gpu_stage3d {

// Refusals of commands and draws, each logged once per kind.
enum class Refusal : std::uint8_t {
    BackBufferSize,
    UploadPastEnd,
    ShortTextureSource,
    ConstantsPastRegisters,
    SlotNumber,
    IndexRange,
    ForeignHandle,
    NoProgram,
    MissingAttribute,
    UnsupportedState,
    ProgramCompile,
    Count_,
};

struct PendingClear {
    double red = 0, green = 0, blue = 0, alpha = 0;
    float depth = 1;
    std::uint32_t stencil = 0, mask = 0;
};

// The layer's blend state for a pair of Context3D factors, both added.
pennon_webgpu::BlendFactors blend_factors(pennon_render::Context3DBlendFactor source,
                                          pennon_render::Context3DBlendFactor destination);

// The sample count a back buffer gets for a requested anti-alias value, from
// the counts the adapter offers for colour and depth-stencil attachments.
std::uint32_t fit_sample_count(std::uint32_t anti_alias, std::uint32_t supported_colour, std::uint32_t supported_depth);

class GpuContext3D final : public pennon_render::Context3D {
public:
    GpuContext3D(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, pennon_render::Stage3DProfile profile);

    pennon_render::Stage3DProfile profile() const override { return profile_; }
    std::string driver_info() const override;
    bool is_lost() const override { return descriptors_->lost->load(); }
    // The picture completed before the last present.
    pennon_render::BitmapHandle bitmap_handle() const override { return front_bitmap_; }
    std::optional<pennon_render::BitmapHandle> back_buffer_handle() override;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> back_buffer_size() const override { return back_size_; }
    bool buffers_cleared() const override { return buffers_cleared_; }
    bool should_render() const override { return current_.colour != nullptr; }
    std::uint32_t back_buffer_sample_count() const { return back_samples_; }

    std::shared_ptr<IndexBufferWrapper> create_index_buffer(std::uint32_t num_indices);
    std::shared_ptr<VertexBufferWrapper> create_vertex_buffer(std::uint32_t num_vertices,
                                                              std::uint8_t data_32_per_vertex);
    std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> create_texture(
        std::uint32_t width, std::uint32_t height, pennon_render::Context3DTextureFormat format,
        std::uint32_t streaming_levels);
    std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> create_cube_texture(
        std::uint32_t size, pennon_render::Context3DTextureFormat format, std::uint32_t streaming_levels);
    std::expected<std::shared_ptr<ShaderPairAgal>, agal_ir::AgalError> upload_shaders(
        std::span<const std::uint8_t> vertex, std::span<const std::uint8_t> fragment);

    // The player's entries: usage codes and the render-target hint are not read.
    pennon_render::IndexBuffer3D create_index_buffer(std::uint32_t, std::uint32_t num_indices) override {
        return create_index_buffer(num_indices);
    }
    pennon_render::VertexBuffer3D create_vertex_buffer(std::uint32_t, std::uint32_t num_vertices,
                                                       std::uint8_t data_32_per_vertex) override {
        return create_vertex_buffer(num_vertices, data_32_per_vertex);
    }
    std::expected<pennon_render::Texture3D, pennon_render::Error> create_texture(
        std::uint32_t width, std::uint32_t height, pennon_render::Context3DTextureFormat format, bool,
        std::uint32_t streaming_levels) override;
    std::expected<pennon_render::Texture3D, pennon_render::Error> create_cube_texture(
        std::uint32_t size, pennon_render::Context3DTextureFormat format, bool,
        std::uint32_t streaming_levels) override;
    std::expected<void, agal_ir::AgalError> upload_shaders(pennon_render::Program3D& module,
                                                           std::span<const std::uint8_t> vertex,
                                                           std::span<const std::uint8_t> fragment) override;

    void process_command(const pennon_render::Context3DCommand& command) override;
    void present() override;

    // How often each refusal happened (tests and reports).
    std::uint32_t refusals(Refusal kind) const { return refusal_counts_[std::size_t(kind)]; }
    std::size_t pipeline_count() const { return pipelines_.size(); }

private:
    struct Views {
        pennon_webgpu::Texture colour, depth_stencil, resolve;
    };
    struct Attribute {
        std::shared_ptr<VertexBufferWrapper> buffer;
        std::uint32_t offset = 0;  // words
        pennon_render::Context3DVertexBufferFormat format = pennon_render::Context3DVertexBufferFormat::Float4;
    };
    struct PipelineKey {
        std::uint64_t program;  // ShaderPairAgal::id
        std::array<std::uint8_t, 8> formats;
        // Each slot's vertex buffer (by order of first use), offset and stride in words.
        std::array<std::uint8_t, 8> buffer_of, offsets, strides;
        std::uint8_t blend, write_mask, cull;  // blend: source factor << 4, destination factor
        std::uint8_t depth;                    // 0: no depth buffer, else 1 + compare, + 16 when written
        std::array<std::uint8_t, 8> stencil;   // front then back (compare, fail, depth fail, pass)
        std::uint32_t stencil_read, stencil_write;
        std::uint32_t samples;
        pennon_webgpu::TextureFormat format;
        auto operator<=>(const PipelineKey&) const = default;
    };

    void refuse(Refusal kind, const std::string& what);
    std::expected<std::shared_ptr<TextureWrapper>, pennon_render::Error> admitted_texture(
        std::uint32_t width, std::uint32_t height, std::uint32_t layers, pennon_render::Context3DTextureFormat format);
    void configure_back_buffer(const pennon_render::c3d::ConfigureBackBuffer& c);
    Views make_buffer(std::uint32_t width, std::uint32_t height, std::uint32_t samples, bool depth);
    void set_render_to_back_buffer();
    void set_render_to_texture(const pennon_render::c3d::SetRenderToTexture& c);
    void upload_index(const pennon_render::c3d::UploadToIndexBuffer& c);
    void upload_vertex(const pennon_render::c3d::UploadToVertexBuffer& c);
    void copy_bitmap(const pennon_render::c3d::CopyBitmapToTexture& c);
    void set_constants(const pennon_render::c3d::SetProgramConstantsFromVector& c);
    void draw(const pennon_render::c3d::DrawTriangles& c);
    // The current target's attachments in pass_, loading what they hold or
    // clearing as the pending clear asks (which is then used up).
    void prepare_attachments();
    // A pending clear carried out alone, where something reads or leaves the
    // target before a draw would have carried it out.
    void flush_clear();
    // The draw's pass with the kept pipeline and bind group, and the constants changed before it.
    void submit_draw(const pennon_webgpu::Buffer& index, const std::array<const VertexBufferWrapper*, 8>& buffers,
                     std::size_t buffer_count, std::uint32_t count, std::uint32_t first_index);
    struct Pipeline {
        pennon_webgpu::RenderPipeline pipeline;
        pennon_webgpu::BindGroupLayout layout;
    };
    // The pipeline of this key, made on first need; none when the program does not translate.
    const Pipeline* pipeline_for(const PipelineKey& key, const ShaderPairAgal& program);
    // The pipeline of the current state with these attributes (by slot).
    const Pipeline* made_pipeline(const std::array<std::uint8_t, 8>& formats,
                                  const std::array<std::uint8_t, 8>& buffer_of,
                                  const std::array<std::uint8_t, 8>& offsets,
                                  const std::array<std::uint8_t, 8>& strides);
    pennon_render_gpu::Texture* bitmap_texture(const pennon_render::BitmapHandle& b) const;
    pennon_render::BitmapHandle wrap_bitmap(pennon_webgpu::Texture texture);

    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors_;
    pennon_render::Stage3DProfile profile_;
    std::optional<PendingClear> pending_clear_;
    bool buffers_cleared_ = false;
    Views back_, front_;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> back_size_;
    std::uint32_t back_samples_ = 1;
    pennon_render::BitmapHandle back_bitmap_, front_bitmap_;
    Views current_;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> current_size_;
    std::uint32_t current_samples_ = 1;
    pennon_webgpu::TextureFormat current_format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::shared_ptr<TextureWrapper> current_texture_;
    std::uint32_t current_layer_ = 0;  // the face of a cube target

    pennon_webgpu::Buffer vertex_uniforms_, fragment_uniforms_;
    std::array<float, 128 * 4> vertex_constants_{};
    std::array<float, 28 * 4> fragment_constants_{};
    // Registers changed since the last draw wrote them: [first, end) of each file.
    std::pair<std::size_t, std::size_t> vertex_dirty_{0, 128}, fragment_dirty_{0, 28};
    pennon_webgpu::RenderPassDescriptor pass_{"Context3D draw", {}};  // reused by every draw
    // The last draw's pipeline and bind group; `dirty_` until both are made
    // again after a command that changes what they are made of,
    // `group_dirty_` when only the bind group is (textures, sampler states).
    bool dirty_ = true, group_dirty_ = true;
    const Pipeline* kept_made_ = nullptr;  // the kept pipeline's entry in pipelines_
    pennon_webgpu::RenderPipeline kept_pipeline_;
    pennon_webgpu::BindGroup kept_group_;

    std::shared_ptr<ShaderPairAgal> program_;
    std::array<Attribute, 8> attributes_;
    std::array<std::shared_ptr<TextureWrapper>, 8> textures_;
    std::array<bool, 8> cube_{};  // each texture slot's: its texture is sampled as a cube
    // Each slot's settings: the program's on SetShaders, SetSamplerStateAt's after.
    std::array<SamplerSetting, 8> samplers_{};
    pennon_render::Context3DBlendFactor blend_source_ = pennon_render::Context3DBlendFactor::One;
    pennon_render::Context3DBlendFactor blend_destination_ = pennon_render::Context3DBlendFactor::Zero;
    std::uint32_t write_mask_ = 0xF;
    std::optional<pennon_render::c3d::ScissorRect> scissor_;
    pennon_render::Context3DTriangleFace culling_ = pennon_render::Context3DTriangleFace::None;
    bool depth_mask_ = true;
    pennon_render::Context3DCompareMode depth_compare_ = pennon_render::Context3DCompareMode::Less;
    // Each face's (compare, fail, depth fail, pass) as Context3D codes.
    std::array<std::uint8_t, 4> stencil_front_{0, 5, 5, 5}, stencil_back_{0, 5, 5, 5};
    std::uint32_t stencil_reference_ = 0, stencil_read_mask_ = 0xFFFFFFFF, stencil_write_mask_ = 0xFFFFFFFF;

    std::map<PipelineKey, Pipeline> pipelines_;
    // Samplers by (filter, wrapping, mip filter); bind groups by layout and the textures bound.
    std::map<std::tuple<int, int, int>, pennon_webgpu::Sampler> sampler_cache_;
    struct CachedGroup {
        pennon_webgpu::BindGroup group;
        std::array<std::weak_ptr<TextureWrapper>, 8> textures;  // a texture gone makes the entry stale
    };
    std::map<std::pair<std::pair<const void*, std::array<const void*, 8>>, std::array<std::uint16_t, 8>>, CachedGroup>
        group_cache_;
    std::array<std::uint32_t, std::size_t(Refusal::Count_)> refusal_counts_{};
};

}  // namespace pennon_gpu_stage3d
