// The displacement map: each pixel read from a place moved by two of the map's channels.
#include "base/log.hpp"
#include "render/gpu/device/bitmap_samplers.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/filters/filters.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/texture_pool.hpp"

#include "displacement_map_frag.spv.h"
#include "filter_vert.spv.h"

#include <atomic>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace {

// The bytes are uploaded as they lie here, so the field order is part of the contract with the
// shader: 16 bytes of color, 8 for the two integers and 40 for the ten floats.
struct DisplacementUniform {
    float color[4];
    std::uint32_t components, mode;
    float scale_x, scale_y, source_width, source_height, map_width, map_height, offset_x, offset_y, viewscale_x,
        viewscale_y;
};
// The same 64 is written out in the bind group entry and in the layout made by Filters::create, so
// a new field means changing all three.
static_assert(sizeof(DisplacementUniform) == 64);

// Only a single channel bit passes. A combination such as 3, or any other value, becomes 0.
std::uint32_t displacement_channel_code(std::uint32_t component) {
    return component == 1 || component == 2 || component == 4 || component == 8 ? component : 0;
}

std::uint32_t displacement_mode_code(pennon_render::DisplacementMapFilterMode mode) {
    using M = pennon_render::DisplacementMapFilterMode;
    // The numbers are what the shader receives, so they are spelled out instead of being cast from
    // the enum.
    switch (mode) {
        case M::Wrap: return 0;
        case M::Clamp: return 1;
        case M::Ignore: return 2;
        case M::Color: return 3;
    }
    // Reached only by a value that is none of the four enumerators, which is then treated like
    // Wrap.
    return 0;
}

}  // namespace

const RenderPipeline& DisplacementMapFilter::pipeline(Descriptors& d, std::uint32_t sample_count) {
    return pipelines.get(sample_count, [&](std::uint32_t samples) {
        auto vs = d.device.create_shader_module(filter_vert);
        auto fs = d.device.create_shader_module(displacement_map_frag);
        return filters::make_filter_pipeline(d, "Displacement map filter", pipeline_layout, vs, fs,
                                             {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}, 16,
                                             samples);
    });
}

namespace filters {

std::unique_ptr<FilterTarget> apply_displacement_map(Filters& f, Descriptors& d, TexturePool& pool,
                                                     CommandEncoder& encoder, UploadBuffers& uploads,
                                                     const FilterSource& source,
                                                     const pennon_render::DisplacementMapFilter& filter) {
    // The cast gives null both for an absent map and for a bitmap of another type. Either way the
    // source is copied unchanged, but only the second case is logged.
    const auto* map = dynamic_cast<const Texture*>(filter.map_bitmap.get());
    if (!map) {
        if (filter.map_bitmap) {
            static std::atomic<bool> said{false};
            // exchange returns the earlier value, so one caller alone sees false and the error
            // appears once per process, even with several threads.
            if (!said.exchange(true))
                PENNON_ERROR("pennon_render_gpu::filters",
                             "A displacement map's map isn't a texture of this GPU: left out");
        }
        return copy_through(f, d, pool, encoder, uploads, source);
    }
    auto out = output_for(d, pool, source);
    const auto& pipeline = f.displacement_map.pipeline(d, texture_descriptor(source.texture).sample_count);
    // Both sizes are those of whole textures, not of the region in source.size.
    const auto& src = texture_descriptor(source.texture).size;
    const auto& map_size = texture_descriptor(map->texture).size;
    DisplacementUniform u{};
    // Bytes from 0 to 255 become fractions from 0 to 1: 51 gives 0.2.
    u.color[0] = filter.color.r / 255.0f;
    u.color[1] = filter.color.g / 255.0f;
    u.color[2] = filter.color.b / 255.0f;
    u.color[3] = filter.color.a / 255.0f;
    // The x channel goes in the second byte and the y channel in the lowest: x = 1 and y = 4 give
    // 0x104.
    u.components = displacement_channel_code(filter.component_x) << 8 | displacement_channel_code(filter.component_y);
    u.mode = displacement_mode_code(filter.mode);
    u.scale_x = filter.scale_x;
    u.scale_y = filter.scale_y;
    u.source_width = static_cast<float>(src.width);
    u.source_height = static_cast<float>(src.height);
    u.map_width = static_cast<float>(map_size.width);
    u.map_height = static_cast<float>(map_size.height);
    u.offset_x = static_cast<float>(filter.map_point_x);
    u.offset_y = static_cast<float>(filter.map_point_y);
    u.viewscale_x = filter.viewscale_x;
    u.viewscale_y = filter.viewscale_y;
    Buffer uniform = upload_value(d, uploads, BufferUniform, u);
    const auto vertices = source.vertices();
    Buffer vertex = upload_bytes(d, uploads, BufferVertex, vertices.data(), sizeof(vertices));
    const auto& samplers = d.bitmap_samplers();
    // Built by hand because source_bind_group puts a sampler at binding 1, where this layout has
    // the map. The order must match the displacement_map entries in Filters::create.
    BindGroupEntry entries[5];
    entries[0].binding = 0;
    entries[0].texture = source.texture;
    entries[1].binding = 1;
    entries[1].texture = map->texture;
    entries[2].binding = 2;
    entries[2].sampler = samplers.repeating_linear;
    entries[3].binding = 3;
    entries[3].sampler = samplers.clamped_nearest;
    entries[4].binding = 4;
    entries[4].buffer = uniform;
    entries[4].size = 64;
    BindGroup group = d.device.create_bind_group(f.displacement_map.bind_group_layout, entries);
    draw_pass(d, encoder, *out, pipeline, group, vertex, "Displacement map filter");
    return out;
}

}  // namespace filters

}  // namespace pennon_render_gpu
