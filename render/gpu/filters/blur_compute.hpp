#pragma once
// Blur steps and atlas compositing as compute shaders: a sliding sum along
// each line, so a pixel takes a few reads whatever the blur's width, and one
// dispatch makes the steps of many regions; the compositing writes only the
// places it is given.
#include "render/gpu/filters/blur.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <variant>
#include <vector>

namespace pennon_render_gpu {

struct ComputeBlurStep {
    std::array<std::int32_t, 4> region{};  // written pixels (max exclusive)
    std::array<std::int32_t, 4> reach{};   // the written pixels the blur can reach; the rest is cleared
    std::array<std::int32_t, 4> bounds{};  // the source pixels that may be read
    std::array<std::int32_t, 2> offset{};  // where the pixel written at (0, 0) is read from
    float size = 0;
    bool horizontal = true;
};

struct ComputeBlurDispatch {
    std::vector<ComputeBlurStep> steps;
    pennon_webgpu::Texture source;
    pennon_webgpu::Texture destination;
};

// The shader's step record (96 bytes).
struct ComputeBlurRecord {
    std::int32_t region[4], bounds[4], reach[4], offset[2];
    std::uint32_t horizontal;
    std::int32_t m;
    float edge_weight, divisor;
    std::uint32_t segment, line_groups, first_workgroup, padding[3];
};
static_assert(sizeof(ComputeBlurRecord) == 96);

// The compositing shader's record (160 bytes).
struct CompositeRecord {
    std::int32_t place[4];
    std::uint32_t kind, first_workgroup, row_groups, blur_is_input;
    float color[4];
    float strength;
    std::uint32_t inner, knockout, composite_source;
    float blur_offset[2], padding[2];
    float matrix[20];
};
static_assert(sizeof(CompositeRecord) == 160);

struct DispatchUniform {
    std::uint32_t count = 0, workgroups = 0, columns = 0, zero = 0;
};

// One place of the compositing: a glow, a colour matrix or a copy of the input.
struct CompositeGlow {
    swf::Color color;
    std::uint16_t strength = 256;  // 8.8
    std::uint8_t flags = 0;        // inner bit 7, knockout bit 6, composite source bit 5
    float offset_x = 0, offset_y = 0;
    bool blur_is_input = false;
};
struct CompositeMatrix {
    float matrix[20];
};
struct CompositeCopy {};
struct CompositeEntry {
    std::array<std::int32_t, 4> place{};
    std::variant<CompositeGlow, CompositeMatrix, CompositeCopy> what;
};

// Derived numbers of one step record (a batch's running workgroups aside).
ComputeBlurRecord compute_blur_record(const ComputeBlurStep& step);
// A step's workgroups: line groups times segments along the line.
std::uint32_t compute_blur_workgroups(const ComputeBlurRecord& record);

struct ComputeBlur {
    pennon_webgpu::BindGroupLayout bind_group_layout, composite_bind_group_layout;
    pennon_webgpu::PipelineLayout pipeline_layout, composite_pipeline_layout;

    static std::unique_ptr<ComputeBlur> make(const pennon_webgpu::Device& device);
    const pennon_webgpu::ComputePipeline& pipeline(Descriptors& descriptors);
    const pennon_webgpu::ComputePipeline& composite_pipeline(Descriptors& descriptors);

    // One compute pass making every step of every dispatch, in order.
    void run(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
             const std::vector<ComputeBlurDispatch>& dispatches);
    // One compute pass writing each entry's place of `output` from `input` and `blurred`.
    void composite(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                   const pennon_webgpu::Texture& input, const pennon_webgpu::Texture& blurred,
                   const pennon_webgpu::Texture& output, const std::vector<CompositeEntry>& entries);

private:
    std::once_flag blur_once_, composite_once_;
    pennon_webgpu::ComputePipeline blur_pipeline_, composite_pipeline_;
};

namespace blur {
// The computed path of apply_full: min(steps, 2) storage textures, one compute pass.
std::unique_ptr<FilterTarget> apply_computed(ComputeBlur& compute, Descriptors& descriptors, TexturePool& pool,
                                             pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                             const FilterSource& source, const std::vector<BlurStep>& steps);
}  // namespace blur

}  // namespace pennon_render_gpu
