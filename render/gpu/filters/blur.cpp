// Blur steps, the drawn box blur, and big blurs made on a smaller copy.
#include "render/gpu/filters/blur.hpp"

#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/blur_compute.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/texture_pool.hpp"

#include "blur_frag.spv.h"
#include "blur_vert.spv.h"
#include "resample_grow_frag.spv.h"
#include "resample_shrink_frag.spv.h"
#include "resample_vert.spv.h"

#include <algorithm>
#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

// Vertices are two float pairs, at bytes 0 and 8 of a 16-byte stride. Both vertex buffers
// apply_full passes, the source's own vertices and cover_triangle, go through this one pipeline,
// so both must keep that layout.
const RenderPipeline& BlurFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(blur_vert);
        auto fs = d.device.create_shader_module(blur_frag);
        return filters::make_filter_pipeline(d, "Blur filter", pipeline_layout, vs, fs,
                                             {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}, 16,
                                             samples);
    });
}

Resample& BlurFilter::resampler(Descriptors& d) {
    // Built on the first reduced blur only; call_once makes concurrent first callers wait for the
    // same object.
    std::call_once(resample_once, [&] { resample = Resample::make(d); });
    return *resample;
}

// A size of 4 gives h = 1.5, m = 1 and end weight floor(0.5 * 255) / 255 = 127/255, so the weights
// sum to about 3.996. A size of 5 gives m = 1 and end weight 1, summing to exactly 5. Sizes must
// be above 1, which append_steps ensures; at 1 itself m would be -1.
BlurKernel blur_kernel(float size) {
    const float h = (size - 1.0f) / 2.0f;
    BlurKernel k;
    k.m = static_cast<std::int32_t>(std::ceil(h)) - 1;
    k.first_weight = std::floor((h - static_cast<float>(k.m)) * 255.0f) / 255.0f;
    k.weights = static_cast<float>(2 * k.m + 1) + 2.0f * k.first_weight;
    return k;
}

BlurUniform blur_uniform(const BlurStep& step, std::uint32_t width, std::uint32_t height) {
    const BlurKernel k = blur_kernel(step.size);
    BlurUniform u;
    // Only the blurred axis gets a texel step; the other keeps its default 0, so one shader serves
    // both directions.
    if (step.horizontal) u.dir_x = 1.0f / static_cast<float>(width);
    else u.dir_y = 1.0f / static_cast<float>(height);
    u.weights = k.weights;
    u.m = static_cast<float>(k.m);
    u.m2 = 2.0f * static_cast<float>(k.m);
    u.first_weight = k.first_weight;
    // The last whole pixel (weight 1) and the end pixel (weight first_weight) can be read with one
    // linear sample placed between them. An end weight of 1 gives offset 0.5 and weight 2; an end
    // weight of 0 gives offset 0 and weight 1.
    u.last_offset = k.first_weight / (1.0f + k.first_weight);
    u.last_weight = 1.0f + k.first_weight;
    return u;
}

std::unique_ptr<Resample> Resample::make(Descriptors& d) {
    auto r = std::make_unique<Resample>();
    // The 32 bytes are sizeof(ResampleUniform); this entry, that struct and the bound size in draw
    // have to change together.
    BindGroupLayoutEntry entries[2] = {filters::texture_entry(0, StageFragment),
                                       filters::uniform_entry(1, StageFragment, 32)};
    r->bind_group_layout = d.device.create_bind_group_layout(entries);
    r->pipeline_layout = d.device.create_pipeline_layout(std::span(&r->bind_group_layout, 1));
    auto vs = d.device.create_shader_module(resample_vert);
    // Shrink and grow share the layout and vertex shader and take no vertex buffer, which is why
    // draw passes nullptr for it. Both are built for one sample, so their targets must be
    // single-sampled.
    r->shrink = filters::make_filter_pipeline(d, "shrink", r->pipeline_layout, vs,
                                              d.device.create_shader_module(resample_shrink_frag), {}, 0, 1);
    r->grow = filters::make_filter_pipeline(d, "grow", r->pipeline_layout, vs,
                                            d.device.create_shader_module(resample_grow_frag), {}, 0, 1);
    return r;
}

void Resample::draw(Descriptors& d, CommandEncoder& encoder, UploadBuffers& uploads, const RenderPipeline& pipeline,
                    FilterTarget& target, const pennon_webgpu::Texture& texture, std::int32_t offset_x,
                    std::int32_t offset_y, std::int32_t width, std::int32_t height, std::int32_t factor_x,
                    std::int32_t factor_y) {
    ResampleUniform u;
    u.offset[0] = offset_x;
    u.offset[1] = offset_y;
    u.size[0] = width;
    u.size[1] = height;
    u.factor[0] = factor_x;
    u.factor[1] = factor_y;
    Buffer uniform = filters::upload_value(d, uploads, BufferUniform, u);
    BindGroupEntry entries[2];
    entries[0].binding = 0;
    entries[0].texture = texture;
    entries[1].binding = 1;
    entries[1].buffer = uniform;
    entries[1].size = 32;
    BindGroup group = d.device.create_bind_group(bind_group_layout, entries);
    filters::draw_pass(d, encoder, target, pipeline, group, nullptr, "Resample");
}

namespace blur {

float size_of(swf::Fixed16 value) { return static_cast<float>(value.get()) * (1.0f / 65536.0f); }

void append_steps(const swf::types::BlurFilter& filter, std::vector<BlurStep>& out) {
    // The cap comes before the test for steps, so a size of 300 blurs as 255.
    const float x = std::min(size_of(filter.blur_x), 255.0f), y = std::min(size_of(filter.blur_y), 255.0f);
    // The axes alternate within each pass: sizes 4 by 4 with two passes give horizontal, vertical,
    // horizontal, vertical. A size of 1 or less adds nothing for its axis, and zero passes add
    // nothing at all.
    for (std::uint32_t pass = 0; pass < filter.flags.num_passes(); ++pass) {
        if (x > 1.0f) out.push_back({true, x});
        if (y > 1.0f) out.push_back({false, y});
    }
}

std::vector<BlurStep> steps(const swf::types::BlurFilter& filter) {
    std::vector<BlurStep> out;
    out.reserve(2 * filter.flags.num_passes());
    append_steps(filter, out);
    return out;
}

swf::types::BlurFilter blur_filter(float size_x, float size_y, std::uint8_t passes) {
    auto fixed = [](float v) {
        // Scaled in double because a float cannot hold 2147483647 exactly; the clamp keeps the
        // cast to a 32-bit integer in range.
        const double raw = std::round(static_cast<double>(v) * 65536.0);
        return swf::Fixed16::from_bits(static_cast<std::int32_t>(std::clamp(raw, -2147483648.0, 2147483647.0)));
    };
    swf::types::BlurFilter b;
    b.blur_x = fixed(size_x);
    b.blur_y = fixed(size_y);
    // The pass count sits in the top five bits, so 3 passes are stored as 24. Counts above 31
    // wrap: 33 becomes 1.
    b.flags.bits = static_cast<std::uint8_t>((passes & 31) << 3);
    return b;
}

std::optional<BlurReduction> reduction(bool shrinks, const swf::types::BlurFilter& filter, std::uint32_t sample_count) {
    if (sample_count != 1 || !shrinks) return std::nullopt;
    const std::uint32_t n = filter.flags.num_passes();
    // Doubles the factor while the size left after shrinking stays at least t. One pass of size 40
    // goes to 2 (20 left) and 4 (10 left), then stops because 8 would leave 5.
    auto axis = [n](float size, std::uint32_t& factor, float& out) {
        const float s = std::min(size, 255.0f);
        factor = 1;
        if (n >= 1 && s > 8.0f) {
            const float t = n == 1 ? 8.0f : 6.0f;
            while (s / (2.0f * static_cast<float>(factor)) >= t) factor *= 2;
        }
        // A single pass does not use factor 2, so it is reduced only from size 32 up; with more
        // passes, size 12 is enough.
        if (factor == 1 || (factor == 2 && n == 1)) {
            factor = 1;
            out = s;
            return;
        }
        // Box variances add, and (s * s - 1) * n is twelve times the variance of n boxes of width
        // s. From that 3 * f2 - 1 is taken off as the share of the resampling, and the rest is
        // rescaled to small pixels. Size 40, one pass, factor 4: (1599 - 48 + 1) / 16 + 1 = 98,
        // whose root is about 9.9. The floor of 1 keeps the root's input positive.
        const float f2 = static_cast<float>(factor * factor), nn = static_cast<float>(n);
        out = std::sqrt(std::max(((s * s - 1.0f) * nn - 3.0f * f2 + 1.0f) / (f2 * nn) + 1.0f, 1.0f));
    };
    BlurReduction r;
    axis(size_of(filter.blur_x), r.factor_x, r.size_x);
    axis(size_of(filter.blur_y), r.factor_y, r.size_y);
    // The axes are reduced independently; one of them staying at factor 1 is fine, both means
    // there is nothing to gain.
    if (r.factor_x == 1 && r.factor_y == 1) return std::nullopt;
    return r;
}

std::unique_ptr<FilterTarget> apply_full(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                         UploadBuffers& uploads, const FilterSource& source,
                                         const swf::types::BlurFilter& filter) {
    const auto& desc = texture_descriptor(source.texture);
    const auto all = steps(filter);
    if (all.empty()) return nullptr;
    if (f.blur.compute && desc.sample_count == 1 && desc.format == TextureFormat::Rgba8Unorm)
        return apply_computed(*f.blur.compute, d, pool, encoder, uploads, source, all);
    const auto& pipeline = f.blur.pipeline(d, desc.sample_count);
    // Two targets take turns, since a pass cannot sample the texture it draws into. Even steps
    // write the first and odd steps the second.
    std::unique_ptr<FilterTarget> targets[2] = {filters::output_for(d, pool, source),
                                                filters::output_for(d, pool, source)};
    const auto& sampler = d.bitmap_samplers().clamped_linear;
    const auto first_vertices = source.vertices();
    Buffer first = filters::upload_bytes(d, uploads, BufferVertex, first_vertices.data(), sizeof(first_vertices));
    for (std::size_t i = 0; i < all.size(); ++i) {
        FilterTarget& into = *targets[i % 2];
        const pennon_webgpu::Texture& read = i == 0 ? source.texture : targets[(i + 1) % 2]->texture();
        // The texel step follows the texture being read, and the source can differ in size from
        // the targets.
        const auto& size = texture_descriptor(read).size;
        const BlurUniform u = blur_uniform(all[i], size.width, size.height);
        Buffer uniform = filters::upload_value(d, uploads, BufferUniform, u);
        BindGroupEntry entries[3];
        entries[0].binding = 0;
        entries[0].texture = read;
        entries[1].binding = 1;
        entries[1].sampler = sampler;
        entries[2].binding = 2;
        entries[2].buffer = uniform;
        entries[2].size = 48;
        BindGroup group = d.device.create_bind_group(f.blur.bind_group_layout, entries);
        // Only the first step picks the source's rectangle out of its texture; later ones read a
        // target from the step before.
        filters::draw_pass(d, encoder, into, pipeline, group, i == 0 ? first : f.cover_triangle, "Blur filter");
    }
    // The last step's index picks the result: three steps write targets 0, 1, 0, so target 0 is
    // returned.
    return std::move(targets[(all.size() - 1) % 2]);
}

std::unique_ptr<FilterTarget> apply(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                    UploadBuffers& uploads, const FilterSource& source,
                                    const swf::types::BlurFilter& filter) {
    const auto& desc = texture_descriptor(source.texture);
    // The small copy and the result are both made as Rgba8Unorm, so other formats go the full-size
    // way.
    const auto reduced = desc.format == TextureFormat::Rgba8Unorm
                             ? reduction(f.blur.shrinks_big_blurs, filter, desc.sample_count)
                             : std::nullopt;
    if (!reduced) return apply_full(f, d, pool, encoder, uploads, source, filter);
    Resample& resample = f.blur.resampler(d);
    // Rounded up so that a partly filled last block keeps its pixel: width 101 at factor 4 gives
    // 26.
    const std::uint32_t small_w = (source.size[0] + reduced->factor_x - 1) / reduced->factor_x;
    const std::uint32_t small_h = (source.size[1] + reduced->factor_y - 1) / reduced->factor_y;
    auto small = std::make_unique<FilterTarget>(d, pool, small_w, small_h, TextureFormat::Rgba8Unorm, 1,
                                                FilterTarget::kUsage, false);
    const auto fx = static_cast<std::int32_t>(reduced->factor_x), fy = static_cast<std::int32_t>(reduced->factor_y);
    resample.draw(d, encoder, uploads, resample.shrink, *small, source.texture,
                  static_cast<std::int32_t>(source.point[0]), static_cast<std::int32_t>(source.point[1]),
                  static_cast<std::int32_t>(source.size[0]), static_cast<std::int32_t>(source.size[1]), fx, fy);
    const auto small_filter = blur_filter(reduced->size_x, reduced->size_y, filter.flags.num_passes());
    // Size and target size are equal here, so apply_computed lets the first step read the whole
    // small texture.
    FilterSource small_source{small->texture(), {0, 0}, {small_w, small_h}, {small_w, small_h}};
    auto blurred = apply_full(f, d, pool, encoder, uploads, small_source, small_filter);
    // apply_full returns nothing when there is no step; the small copy is then grown back as it
    // is.
    FilterTarget& from = blurred ? *blurred : *small;
    auto out = std::make_unique<FilterTarget>(d, pool, source.size[0], source.size[1], TextureFormat::Rgba8Unorm, 1,
                                              FilterTarget::kUsage, false);
    resample.draw(d, encoder, uploads, resample.grow, *out, from.texture(), 0, 0, static_cast<std::int32_t>(small_w),
                  static_cast<std::int32_t>(small_h), fx, fy);
    return out;
}

}  // namespace blur

}  // namespace pennon_render_gpu
