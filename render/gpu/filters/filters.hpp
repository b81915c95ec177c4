#pragma once
// The GPU renderer's display filters for one device: one member per filter
// kind with its layouts and its pipelines (made on first use, one per sample
// count), the device's decisions on how blurs are made, what a filter reads
// (`FilterSource`) and the pooled target a filter draws into.
#include "render/filters.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pennon_render_gpu {

class ShaderFilterRunner;

class Descriptors;
class TexturePool;
class UploadBuffers;

// A command target of a pooled texture, given back to the pool when dropped.
class FilterTarget {
public:
    // Cleared to transparent black by its first pass, unless `drawn` (written by
    // compute work, which no clear may erase).
    FilterTarget(Descriptors& descriptors, TexturePool& pool, std::uint32_t width, std::uint32_t height,
                 pennon_webgpu::TextureFormat format, std::uint32_t sample_count, std::uint32_t usage, bool drawn);
    // Over a single-sampled texture taken from `pool` (such as an atlas page), given back to it when dropped.
    FilterTarget(Descriptors& descriptors, TexturePool& pool, pennon_webgpu::Texture taken, bool drawn);
    ~FilterTarget();
    FilterTarget(const FilterTarget&) = delete;
    FilterTarget& operator=(const FilterTarget&) = delete;

    // The default usage: drawn into, sampled, copied both ways.
    static constexpr std::uint32_t kUsage = pennon_webgpu::TextureRenderAttachment | pennon_webgpu::TextureBinding |
                                            pennon_webgpu::TextureCopySrc | pennon_webgpu::TextureCopyDst;

    CommandTarget& target() { return *target_; }
    // The single-sampled texture holding the result.
    const pennon_webgpu::Texture& texture() const { return texture_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Records the clear when no pass drew.
    void ensure_cleared(pennon_webgpu::CommandEncoder& encoder) { target_->ensure_cleared(encoder); }

private:
    TexturePool& pool_;
    pennon_webgpu::Texture texture_;
    std::unique_ptr<CommandTarget> target_;
    std::uint32_t width_, height_;
};

// The region of a texture a filter reads; `size` is also the output's size.
struct FilterSource {
    pennon_webgpu::Texture texture;
    std::array<std::uint32_t, 2> point{};
    std::array<std::uint32_t, 2> size{};
    std::array<std::uint32_t, 2> target_size{};

    // One triangle over the target with the target's unit square on the region
    // (position, coordinates; 48 bytes).
    std::array<float, 12> vertices() const;
    // The same with blur coordinates moved by (dx, dy) pixels toward the
    // highlight and away from it toward the shadow (96 bytes).
    std::array<float, 24> vertices_with_highlight_and_shadow(float dx, float dy) const;
};

// One lazily built render pipeline per sample count 1, 2, 4, 8 and 16.
class PipelineSlots {
public:
    using Make = std::function<pennon_webgpu::RenderPipeline(std::uint32_t sample_count)>;
    const pennon_webgpu::RenderPipeline& get(std::uint32_t sample_count, const Make& make);

private:
    std::array<std::once_flag, 5> once_;
    std::array<pennon_webgpu::RenderPipeline, 5> pipelines_;
};

// The three fields every render member holds.
struct FilterMember {
    pennon_webgpu::BindGroupLayout bind_group_layout;
    pennon_webgpu::PipelineLayout pipeline_layout;
    PipelineSlots pipelines;
};

struct ColorMatrixFilter : FilterMember {
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
};
struct GlowFilter : FilterMember {
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
};
struct BevelFilter : FilterMember {
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
};
struct DisplacementMapFilter : FilterMember {
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
};

// A gradient's ramp texture (256 x 1, straight colours).
struct Ramp {
    pennon_webgpu::Texture texture;
};
struct GradientRecordsHash {
    std::size_t operator()(const std::vector<swf::types::GradientRecord>& records) const;
};
struct GradientFilter : FilterMember {
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
    static constexpr std::size_t kMaxRamps = 256;
    std::mutex ramp_lock;
    std::unordered_map<std::vector<swf::types::GradientRecord>, Ramp, GradientRecordsHash> ramps;
    // The ramp of these records, made (emptying a full cache first) when absent.
    pennon_webgpu::Texture ramp(Descriptors& descriptors, const std::vector<swf::types::GradientRecord>& records);
    std::size_t ramp_count();
};

struct ComputeBlur;
struct Resample;

struct BlurFilter : FilterMember {
    std::unique_ptr<ComputeBlur> compute;  // present when blurs are computed on this device
    std::once_flag resample_once;
    std::unique_ptr<Resample> resample;
    std::uint32_t full_size_blur_limit = 512;
    bool shrinks_big_blurs = true;
    const pennon_webgpu::RenderPipeline& pipeline(Descriptors& descriptors, std::uint32_t sample_count);
    Resample& resampler(Descriptors& descriptors);
    BlurFilter();
    ~BlurFilter();
};

// How blurs are made on a device, and the lines that say so.
struct BlurDecisions {
    bool computed = false;
    bool shrinks_big_blurs = true;
    std::uint32_t full_size_blur_limit = 512;
    std::vector<std::string> lines;
};
// What the decisions read of the device.
struct BlurDeviceFacts {
    pennon_webgpu::AdapterInfo info;
    bool compute_shaders = false;
    bool rgba8_storage = false;
    pennon_webgpu::Limits limits;
};
BlurDecisions decide_blurs(const BlurDeviceFacts& facts, std::optional<std::string> drawn_blurs_env);

class Filters {
public:
    // Makes the layouts and takes (and logs) the decisions; builds no pipeline.
    static std::unique_ptr<Filters> create(Descriptors& descriptors,
                                           std::optional<std::string> drawn_blurs_env = std::nullopt,
                                           bool read_env = true);

    GradientFilter gradient;
    ColorMatrixFilter color_matrix;
    GlowFilter glow;
    BevelFilter bevel;
    DisplacementMapFilter displacement_map;
    BlurFilter blur;
    BlurDecisions decisions;
    // Three filter vertices covering the target, positions equal to coordinates.
    pennon_webgpu::Buffer cover_triangle;

    // Applies one filter to the source's region, cut to the source texture; the
    // result's clear is recorded. None when the cut region is empty.
    // Shader filters need `shaders` (the kernels' runner); without it they
    // are copied through.
    std::unique_ptr<FilterTarget> apply(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder,
                                        TexturePool& pool, UploadBuffers& uploads, const FilterSource& source,
                                        pennon_render::Filter filter, ShaderFilterRunner* shaders = nullptr);
};

// The device's filter set, made on first use.
Filters& filters_of(Descriptors& descriptors);

namespace filters {

// Shared by the filter draws.
pennon_webgpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding, std::uint32_t visibility);
pennon_webgpu::BindGroupLayoutEntry sampler_entry(std::uint32_t binding, std::uint32_t visibility);
pennon_webgpu::BindGroupLayoutEntry uniform_entry(std::uint32_t binding, std::uint32_t visibility, std::uint64_t size);
// A filter render pipeline: one RGBA8 target, no blending, triangles.
pennon_webgpu::RenderPipeline make_filter_pipeline(Descriptors& descriptors, const std::string& label,
                                                   const pennon_webgpu::PipelineLayout& layout,
                                                   const pennon_webgpu::ShaderModule& vertex,
                                                   const pennon_webgpu::ShaderModule& fragment,
                                                   std::vector<pennon_webgpu::VertexAttribute> attributes,
                                                   std::uint32_t stride, std::uint32_t sample_count);
// The output target of a filter of the source's size, format and sample count.
std::unique_ptr<FilterTarget> output_for(Descriptors& descriptors, TexturePool& pool, const FilterSource& source);
// One pass drawing one triangle into the target.
void draw_pass(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, FilterTarget& target,
               const pennon_webgpu::RenderPipeline& pipeline, const pennon_webgpu::BindGroup& group,
               const pennon_webgpu::Buffer& vertices, const char* label);
pennon_webgpu::Buffer upload_bytes(Descriptors& descriptors, UploadBuffers& uploads, std::uint32_t usage,
                                   const void* data, std::size_t size);
template <class T>
pennon_webgpu::Buffer upload_value(Descriptors& descriptors, UploadBuffers& uploads, std::uint32_t usage,
                                   const T& value) {
    return upload_bytes(descriptors, uploads, usage, &value, sizeof(T));
}
// The colour matrix pass.
std::unique_ptr<FilterTarget> apply_color_matrix(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                                 pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                                 const float (&matrix)[20], const FilterSource& source);
// The identity matrix: a copy of the source region.
std::unique_ptr<FilterTarget> copy_through(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                           pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                           const FilterSource& source);
std::unique_ptr<FilterTarget> apply_displacement_map(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                                     pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                                     const FilterSource& source,
                                                     const pennon_render::DisplacementMapFilter& filter);
// A glow of `record` whose blur is read moved by the offset (0, 0 for a glow).
std::unique_ptr<FilterTarget> apply_glow(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                         pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads, float offset_x,
                                         float offset_y, const FilterSource& source,
                                         const swf::types::GlowFilter& record);
std::unique_ptr<FilterTarget> apply_bevel(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                          pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                          const FilterSource& source, const swf::types::BevelFilter& filter);
std::unique_ptr<FilterTarget> apply_shader(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                           pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                           const FilterSource& source, const pennon_render::ShaderFilter& filter,
                                           ShaderFilterRunner& runner);
std::unique_ptr<FilterTarget> apply_gradient(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                             pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                             const FilterSource& source, const swf::types::GradientFilter& filter,
                                             bool bevel);
// The blurred picture a glow, bevel or gradient filter reads: the blur's result
// (a texture of the region's size) or, with nothing to blur, the source itself.
struct BlurredSource {
    std::unique_ptr<FilterTarget> result;
    FilterSource view;  // where the blurred pixels of the region lie
};
BlurredSource blur_for(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                       pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads, const FilterSource& source,
                       swf::Fixed16 blur_x, swf::Fixed16 blur_y, std::uint8_t passes);
// One triangle of (position, source coordinates) and then, for each offset, the
// blurred view's coordinates moved by it in pixels.
std::vector<float> blur_vertices(const FilterSource& source, const FilterSource& blurred,
                                 std::initializer_list<std::array<float, 2>> offsets);
// The bind group most filter passes draw with: the source at binding 0, the
// clamped nearest sampler at 1, `uniform_size` bytes of the uniform at 2 and
// then each of `more` at 3, 4, ...
pennon_webgpu::BindGroup source_bind_group(Descriptors& descriptors, const pennon_webgpu::BindGroupLayout& layout,
                                           const pennon_webgpu::Texture& source, const pennon_webgpu::Buffer& uniform,
                                           std::uint64_t uniform_size,
                                           std::initializer_list<pennon_webgpu::Texture> more = {});
// The last pass of a glow, bevel or gradient filter into `out`, drawn with the
// source's bind group whose more textures are the blurred view (read at each
// offset) and `extra` (the gradient's ramp) when given.
void draw_over_blur(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                    FilterTarget& out, const pennon_webgpu::RenderPipeline& pipeline,
                    const pennon_webgpu::BindGroupLayout& layout, const FilterSource& source,
                    const FilterSource& blurred, const pennon_webgpu::Buffer& uniform, std::uint64_t uniform_size,
                    std::initializer_list<std::array<float, 2>> offsets, const pennon_webgpu::Texture* extra,
                    const char* label);
// The ramp's 256 straight colours, four bytes each.
std::array<std::uint8_t, 1024> ramp_colors(const std::vector<swf::types::GradientRecord>& records);

}  // namespace filters

}  // namespace pennon_render_gpu
