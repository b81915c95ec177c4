// Gradient glow and gradient bevel: the blurred alpha, or the difference of
// the two sides' blurs, picks a colour of a 256-colour ramp kept per gradient.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/texture_pool.hpp"

#include "bevel_vert.spv.h"
#include "gradient_filter_frag.spv.h"

#include <algorithm>
#include <cmath>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {
// Four 4-byte fields with no padding, uploaded as they lie; apply_gradient passes the same 16 as
// the uniform's size.
struct GradientUniform {
    float strength;
    std::uint32_t bevel, kind, knockout;
};
static_assert(sizeof(GradientUniform) == 16);
}  // namespace

// Hashes the key of the ramp map, so equal record lists must give equal hashes. The colour fills
// the low 32 bits and the ratio sits above them, which needs a 64-bit size_t. Multiplying before
// each xor makes the order of the records count.
std::size_t GradientRecordsHash::operator()(const std::vector<swf::types::GradientRecord>& records) const {
    std::size_t h = records.size();
    for (const auto& r : records)
        h = h * 1099511628211ull ^ (std::size_t{r.ratio} << 32 | std::size_t{r.color.r} << 24 |
                                    std::size_t{r.color.g} << 16 | std::size_t{r.color.b} << 8 | r.color.a);
    return h;
}

// The 32-byte vertex matches blur_vertices with two offsets: 16 bytes for the source and 8 for
// each of the two blur reads.
const RenderPipeline& GradientFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(bevel_vert);
        auto fs = d.device.create_shader_module(gradient_filter_frag);
        return filters::make_filter_pipeline(d, "Gradient filter", pipeline_layout, vs, fs,
                                             {{VertexFormat::Float32x2, 0, 0},
                                              {VertexFormat::Float32x2, 8, 1},
                                              {VertexFormat::Float32x2, 16, 2},
                                              {VertexFormat::Float32x2, 24, 3}},
                                             32, samples);
    });
}

// Finds or makes the ramp texture of a gradient. The lock is held from the lookup to the
// insertion, so two threads asking for the same new gradient don't both build it.
pennon_webgpu::Texture GradientFilter::ramp(Descriptors& d, const std::vector<swf::types::GradientRecord>& records) {
    std::lock_guard guard(ramp_lock);
    if (auto it = ramps.find(records); it != ramps.end()) return it->second.texture;
    // A full map is emptied as a whole rather than by age: a new gradient arriving at kMaxRamps
    // entries leaves just itself in the map.
    if (ramps.size() > kMaxRamps - 1) ramps.clear();
    const auto colors = filters::ramp_colors(records);
    pennon_webgpu::Texture texture = d.device.create_texture(
        {"gradient ramp", {256, 1, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
    // One row of 256 texels at 4 bytes each gives the 1024 bytes per row.
    d.queue.write_texture({texture, 0, {}}, colors, {0, 1024, 1}, {256, 1, 1});
    ramps.emplace(records, Ramp{texture});
    return texture;
}

std::size_t GradientFilter::ramp_count() {
    std::lock_guard guard(ramp_lock);
    return ramps.size();
}

namespace filters {

// Expects records in ascending ratio order, since j moves forward and never back. Entries before
// the first ratio take the first colour and entries past the last take the last one; no records
// give an all-zero ramp.
std::array<std::uint8_t, 1024> ramp_colors(const std::vector<swf::types::GradientRecord>& r) {
    std::array<std::uint8_t, 1024> out{};
    const std::size_t n = r.size();
    if (n == 0) return out;
    std::size_t j = 0;
    // After the advance, record j + 1, if there is one, has a ratio of at least i. An entry
    // exactly on a ratio is thus reached from the record before it: with ratios 0 and 128, i = 128
    // gives t = 1 and i = 64 gives t = 0.5.
    for (int i = 0; i < 256; ++i) {
        while (j + 1 < n && r[j + 1].ratio < i) ++j;
        // On the last record k equals j, so both ends of the mix are the same colour.
        const std::size_t k = std::min(j + 1, n - 1);
        float t;
        // Covers entries at or before record j, and equal ratios, which would otherwise divide by
        // zero below.
        if (!(r[j].ratio < i) || r[j].ratio == r[k].ratio) t = 0;
        else if (r[k].ratio < i) t = 1;
        else t = static_cast<float>(i - r[j].ratio) / static_cast<float>(r[k].ratio - r[j].ratio);
        const std::uint8_t a[4] = {r[j].color.r, r[j].color.g, r[j].color.b, r[j].color.a};
        const std::uint8_t b[4] = {r[k].color.r, r[k].color.g, r[k].color.b, r[k].color.a};
        for (int c = 0; c < 4; ++c) {
            const float v = static_cast<float>(a[c]) + t * (static_cast<float>(b[c]) - static_cast<float>(a[c]));
            // The cast drops the fraction: halfway from 0 to 255 is 127.5 and is stored as 127.
            out[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    return out;
}

std::unique_ptr<FilterTarget> apply_gradient(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                             UploadBuffers& uploads, const FilterSource& source,
                                             const swf::types::GradientFilter& filter, bool bevel) {
    const auto& pipeline = f.gradient.pipeline(d, texture_descriptor(source.texture).sample_count);
    pennon_webgpu::Texture ramp = f.gradient.ramp(d, filter.colors);
    BlurredSource blurred =
        blur_for(f, d, pool, encoder, uploads, source, filter.blur_x, filter.blur_y, filter.flags.num_passes());
    // The angle is in radians. Angle 0 and distance 4 give the offset (4, 0), and the draw also
    // gets its opposite, (-4, 0).
    const double angle = filter.angle.to_f64(), distance = filter.distance.to_f64();
    const auto dx = static_cast<float>(distance * std::cos(angle)), dy = static_cast<float>(distance * std::sin(angle));
    auto out = output_for(d, pool, source);
    GradientUniform u{};
    u.strength = filter.strength.to_f32();
    u.bevel = bevel ? 1 : 0;
    const std::uint8_t bits = filter.flags.bits;
    // Bit 0x10 wins over 0x80: flags with both set give kind 2.
    u.kind = (bits & 0x10) ? 2 : (bits & 0x80) ? 1 : 0;
    u.knockout = (bits & 0x40) ? 1 : 0;
    Buffer uniform = upload_value(d, uploads, BufferUniform, u);
    // Both offsets are passed for a glow as well as a bevel, because the pipeline's vertex layout
    // is the same for the two.
    draw_over_blur(d, encoder, uploads, *out, pipeline, f.gradient.bind_group_layout, source, blurred.view, uniform, 16,
                   {{dx, dy}, {-dx, -dy}}, &ramp, "Gradient filter");
    return out;
}

}  // namespace filters

}  // namespace pennon_render_gpu
