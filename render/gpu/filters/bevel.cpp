// The bevel: the blurred alpha seen from the highlight's and the shadow's
// side, their difference coloured.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/texture_pool.hpp"

#include "bevel_frag.spv.h"
#include "bevel_vert.spv.h"

#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
// Two four-float colours at bytes 0 and 16 and four 4-byte scalars from byte 32 make 48 bytes
// without padding. The literal 48 given to draw_over_blur has to change with this size.
struct BevelUniform {
    float highlight_color[4], shadow_color[4];
    float strength;
    std::uint32_t bevel_type, knockout, composite_source;
};
static_assert(sizeof(BevelUniform) == 48);

// Scales 8-bit channels to 0..1 and multiplies the colours by alpha: red 255 with alpha 128 gives
// about 0.502 in both out[0] and out[3], and alpha 0 gives all zeros.
void bevel_premultiplied(const swf::Color& c, float (&out)[4]) {
    const float a = c.a / 255.0f;
    out[0] = c.r / 255.0f * a;
    out[1] = c.g / 255.0f * a;
    out[2] = c.b / 255.0f * a;
    out[3] = a;
}
}  // namespace

// The four float pairs at offsets 0, 8, 16 and 24 fill the 32-byte vertex stride, so a further
// attribute needs a larger stride too.
const RenderPipeline& BevelFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(bevel_vert);
        auto fs = d.device.create_shader_module(bevel_frag);
        return filters::make_filter_pipeline(d, "Bevel filter", pipeline_layout, vs, fs,
                                             {{VertexFormat::Float32x2, 0, 0},
                                              {VertexFormat::Float32x2, 8, 1},
                                              {VertexFormat::Float32x2, 16, 2},
                                              {VertexFormat::Float32x2, 24, 3}},
                                             32, samples);
    });
}

namespace filters {

// Blurs the source first, then draws into a separate target, which the caller owns.
std::unique_ptr<FilterTarget> apply_bevel(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                          UploadBuffers& uploads, const FilterSource& source,
                                          const swf::types::BevelFilter& filter) {
    const auto& pipeline = f.bevel.pipeline(d, texture_descriptor(source.texture).sample_count);
    BlurredSource blurred =
        blur_for(f, d, pool, encoder, uploads, source, filter.blur_x, filter.blur_y, filter.flags.num_passes());
    // The angle goes to cos and sin as radians. Distance 4 at angle 0 gives (4, 0), so the blur is
    // drawn with the opposite offsets (4, 0) and (-4, 0).
    const double angle = filter.angle.to_f64(), distance = filter.distance.to_f64();
    const auto dx = static_cast<float>(distance * std::cos(angle)), dy = static_cast<float>(distance * std::sin(angle));
    auto out = output_for(d, pool, source);
    BevelUniform u{};
    bevel_premultiplied(filter.highlight_color, u.highlight_color);
    bevel_premultiplied(filter.shadow_color, u.shadow_color);
    u.strength = filter.strength.to_f32();
    const std::uint8_t bits = filter.flags.bits;
    // Bit 0x10 is tested first and wins over 0x80: 0x90 gives 2, 0x80 gives 1, neither gives 0.
    u.bevel_type = (bits & 0x10) ? 2 : (bits & 0x80) ? 1 : 0;
    u.knockout = (bits & 0x40) ? 1 : 0;
    u.composite_source = 1;
    Buffer uniform = upload_value(d, uploads, BufferUniform, u);
    draw_over_blur(d, encoder, uploads, *out, pipeline, f.bevel.bind_group_layout, source, blurred.view, uniform, 48,
                   {{dx, dy}, {-dx, -dy}}, nullptr, "Bevel filter");
    return out;
}

}  // namespace filters

}  // namespace pennon_render_gpu
