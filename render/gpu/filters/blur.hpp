#pragma once
// Blurs on the GPU: a blur cut into box steps, the kernel of a step with its
// fractional end weights, the drawn steps (render passes between two targets),
// and big blurs made on a smaller copy and grown back.
#include "render/gpu/filters/filters.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

struct BlurStep {
    bool horizontal = true;
    float size = 0;
    bool operator==(const BlurStep&) const = default;
};

// The drawn blur's uniform (48 bytes).
struct BlurUniform {
    float dir_x = 0, dir_y = 0;
    float weights = 0, m = 0, m2 = 0, first_weight = 0, last_offset = 0, last_weight = 0;
    float bounds[4] = {0, 0, 1, 1};
};
static_assert(sizeof(BlurUniform) == 48);

// A step's kernel: m whole pixel pairs around the centre, and the end pixels' weight.
struct BlurKernel {
    std::int32_t m = 0;
    float first_weight = 0;
    float weights = 0;
};
BlurKernel blur_kernel(float size);
// The uniform of a step of this size reading a texture of this size.
BlurUniform blur_uniform(const BlurStep& step, std::uint32_t width, std::uint32_t height);

struct BlurReduction {
    std::uint32_t factor_x = 1;
    float size_x = 0;
    std::uint32_t factor_y = 1;
    float size_y = 0;
};

// Resample uniform (32 bytes).
struct ResampleUniform {
    std::int32_t offset[2] = {0, 0};
    std::int32_t size[2] = {0, 0};
    std::int32_t factor[2] = {1, 1};
    std::int32_t padding[2] = {0, 0};
};

struct Resample {
    pennon_webgpu::BindGroupLayout bind_group_layout;
    pennon_webgpu::PipelineLayout pipeline_layout;
    pennon_webgpu::RenderPipeline shrink, grow;
    static std::unique_ptr<Resample> make(Descriptors& descriptors);
    void draw(Descriptors& descriptors, pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
              const pennon_webgpu::RenderPipeline& pipeline, FilterTarget& target,
              const pennon_webgpu::Texture& texture, std::int32_t offset_x, std::int32_t offset_y, std::int32_t width,
              std::int32_t height, std::int32_t factor_x, std::int32_t factor_y);
};

namespace blur {

// Sizes in pixels (16.16 taken as value x 2^-16) and the pass count of a blur filter.
float size_of(swf::Fixed16 value);
// Per pass a horizontal step when blur_x is above 1, then a vertical one when
// blur_y is; each capped at 255.
std::vector<BlurStep> steps(const swf::types::BlurFilter& filter);
// The same steps appended to `out`.
void append_steps(const swf::types::BlurFilter& filter, std::vector<BlurStep>& out);
std::optional<BlurReduction> reduction(bool shrinks_big_blurs, const swf::types::BlurFilter& filter,
                                       std::uint32_t sample_count);
// Blurred at full size, drawn or computed; none without a step.
std::unique_ptr<FilterTarget> apply_full(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                         pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                         const FilterSource& source, const swf::types::BlurFilter& filter);
// The entry of every blur: reduced first where that is allowed; none when nothing blurs.
std::unique_ptr<FilterTarget> apply(Filters& filters, Descriptors& descriptors, TexturePool& pool,
                                    pennon_webgpu::CommandEncoder& encoder, UploadBuffers& uploads,
                                    const FilterSource& source, const swf::types::BlurFilter& filter);
// A blur filter of these sizes in pixels (saturating) and passes.
swf::types::BlurFilter blur_filter(float size_x, float size_y, std::uint8_t passes);

}  // namespace blur

}  // namespace pennon_render_gpu
