// Glow and drop shadow: the source's blurred alpha coloured, inside or outside
// the shape; a drop shadow's blur is read from a moved place.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/texture_pool.hpp"

#include "glow_frag.spv.h"
#include "glow_vert.spv.h"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
// Uploaded byte for byte as the uniform block: the colour takes bytes 0 to 15, strength and the
// three flags 16 to 31, and bounds 32 to 47. A change here has to agree with the shader's block
// and with the 48 that apply_glow passes to draw_over_blur.
struct GlowUniform {
    float color[4];
    float strength;
    std::uint32_t inner, knockout, composite_source;
    float bounds[4];
};
static_assert(sizeof(GlowUniform) == 48);
}  // namespace

// The 24-byte vertex is what blur_vertices writes for one offset: two float pairs for the source,
// then one pair for the blur.
const RenderPipeline& GlowFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(glow_vert);
        auto fs = d.device.create_shader_module(glow_frag);
        return filters::make_filter_pipeline(
            d, "Glow filter", pipeline_layout, vs, fs,
            {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}, {VertexFormat::Float32x2, 16, 2}}, 24,
            samples);
    });
}

namespace filters {

// Runs the blur filter with these widths and returns something to sample in its place. The result
// holds the blurred target that view describes, so callers keep the whole struct until their draw
// is recorded. When the blur gives no target, result stays null and view is the unblurred source.
BlurredSource blur_for(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder, UploadBuffers& uploads,
                       const FilterSource& source, swf::Fixed16 blur_x, swf::Fixed16 blur_y, std::uint8_t passes) {
    swf::types::BlurFilter b;
    b.blur_x = blur_x;
    b.blur_y = blur_y;
    // The pass count goes into the upper five bits of the flags: 3 becomes 24, and the mask keeps
    // a larger count from spilling out of the byte.
    b.flags.bits = static_cast<std::uint8_t>((passes & 31) << 3);
    BlurredSource out;
    out.result = blur::apply(f, d, pool, encoder, uploads, source, b);
    if (!out.result) {
        out.view = source;
        return out;
    }
    // The result holds the region at its origin: its coordinates are its own, not the source's.
    out.view.texture = out.result->texture();
    out.view.size = source.size;
    out.view.target_size = source.size;
    return out;
}

// Writes three vertices: the source's four floats, then one blur coordinate pair per offset, so
// the stride is 16 bytes plus 8 for each offset. Offsets are in texels: 4 on a texture 256 wide
// moves the coordinate by 0.015625.
std::vector<float> blur_vertices(const FilterSource& source, const FilterSource& blurred,
                                 std::initializer_list<std::array<float, 2>> offsets) {
    const auto src = source.vertices();
    const auto blur = blurred.vertices();
    // The divisor is the size of the whole texture, not of the region, because an unblurred view
    // may be a region of a larger texture.
    const auto& size = texture_descriptor(blurred.texture).size;
    std::vector<float> out;
    for (int v = 0; v < 3; ++v) {
        for (int k = 0; k < 4; ++k) out.push_back(src[v * 4 + k]);
        for (const auto& o : offsets) {
            out.push_back(blur[v * 4 + 2] + o[0] / static_cast<float>(size.width));
            out.push_back(blur[v * 4 + 3] + o[1] / static_cast<float>(size.height));
        }
    }
    return out;
}

std::unique_ptr<FilterTarget> apply_glow(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                         UploadBuffers& uploads, float offset_x, float offset_y,
                                         const FilterSource& source, const swf::types::GlowFilter& record) {
    const auto& pipeline = f.glow.pipeline(d, texture_descriptor(source.texture).sample_count);
    BlurredSource blurred =
        blur_for(f, d, pool, encoder, uploads, source, record.blur_x, record.blur_y, record.flags.num_passes());
    auto out = output_for(d, pool, source);
    GlowUniform u{};
    u.color[0] = record.color.r / 255.0f;
    u.color[1] = record.color.g / 255.0f;
    u.color[2] = record.color.b / 255.0f;
    u.color[3] = record.color.a / 255.0f;
    u.strength = record.strength.to_f32();
    u.inner = (record.flags.bits & 0x80) ? 1 : 0;
    u.knockout = (record.flags.bits & 0x40) ? 1 : 0;
    u.composite_source = (record.flags.bits & 0x20) ? 1 : 0;
    // With the zeroes from u{} this makes bounds {0, 0, 1, 1}.
    u.bounds[2] = u.bounds[3] = 1;
    Buffer uniform = upload_value(d, uploads, BufferUniform, u);
    draw_over_blur(d, encoder, uploads, *out, pipeline, f.glow.bind_group_layout, source, blurred.view, uniform, 48,
                   {{offset_x, offset_y}}, nullptr, "Glow filter");
    return out;
}

}  // namespace filters

}  // namespace pennon_render_gpu
