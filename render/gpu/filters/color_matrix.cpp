// The colour matrix pass, and the copy that unsupported filters fall back to.
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/texture_pool.hpp"

#include "color_matrix_frag.spv.h"
#include "filter_vert.spv.h"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

// The first call for a sample count builds the pipeline and later calls get the stored one. Two
// float pairs at offsets 0 and 8 make a 16-byte vertex, so the 48 bytes of
// FilterSource::vertices() are three of them.
const RenderPipeline& ColorMatrixFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(filter_vert);
        auto fs = d.device.create_shader_module(color_matrix_frag);
        return filters::make_filter_pipeline(d, "Color matrix filter", pipeline_layout, vs, fs,
                                             {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}, 16,
                                             samples);
    });
}

namespace filters {

std::unique_ptr<FilterTarget> apply_color_matrix(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                                 UploadBuffers& uploads, const float (&matrix)[20],
                                                 const FilterSource& source) {
    auto out = output_for(d, pool, source);
    // The sample count is read from the source texture, as output_for does for the target, because
    // a pipeline and its attachment must agree on it.
    const auto& pipeline = f.color_matrix.pipeline(d, texture_descriptor(source.texture).sample_count);
    float values[20];
    std::copy(std::begin(matrix), std::end(matrix), values);
    // Twenty floats are 80 bytes, the size bound below and the minimum that the bind group layout
    // asks for.
    Buffer uniform = upload_bytes(d, uploads, BufferUniform, values, sizeof(values));
    const auto vertices = source.vertices();
    Buffer vertex = upload_bytes(d, uploads, BufferVertex, vertices.data(), sizeof(vertices));
    BindGroup group = source_bind_group(d, f.color_matrix.bind_group_layout, source.texture, uniform, 80);
    draw_pass(d, encoder, *out, pipeline, group, vertex, "Color matrix filter");
    return out;
}

std::unique_ptr<FilterTarget> copy_through(Filters& f, Descriptors& d, TexturePool& pool, CommandEncoder& encoder,
                                           UploadBuffers& uploads, const FilterSource& source) {
    // Read as four rows of five, the ones sit at indexes 0, 6, 12 and 18, so each channel keeps
    // its own value and the fifth column is zero.
    static constexpr float kIdentity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    return apply_color_matrix(f, d, pool, encoder, uploads, kIdentity, source);
}

}  // namespace filters

}  // namespace pennon_render_gpu
