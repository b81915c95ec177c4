#pragma once
// Registered shapes on the GPU: the handle behind a shape (`Mesh`), the draws
// its tessellation became, and the upload of a tessellated shape into the
// shared mesh pools (vertices and indices in one range, gradient uniforms in
// another).
#include "render/backend.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/tessellate_mesh.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

struct GlyphOutline;

namespace mesh {

struct Draw {
    struct Color {};
    struct Gradient {
        pennon_webgpu::BindGroup bind_group;
        std::uint32_t index = 0;  // in the mesh's gradients
    };
    struct Bitmap {
        bool smoothed_by_flag = false;
        bool repeat = false;
        pennon_webgpu::BindGroup binds;
        pennon_render::BitmapHandle handle;
    };
    std::variant<Color, Gradient, Bitmap> draw_type;
    std::optional<std::int32_t> base_vertex;
    std::uint64_t vertex_start = 0, vertex_end = 0;  // in the geometry buffer
    std::uint64_t index_start = 0, index_end = 0;
    std::uint32_t num_indices = 0;
    std::uint32_t num_mask_indices = 0;
    std::uint32_t mask_index_first = 0;  // where a mask's triangles start among the draw's indices
    bool stroke = false;                 // every vertex carries stroke data
    // Each stroke's indices (first, past the last), and whether every stroke paints opaquely
    // (then drawing a pixel twice where a stroke overlaps itself changes nothing).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stroke_ranges;
    bool opaque_strokes = true;
    std::uint32_t miter_run = 0;  // which of the mesh's miter limits it is drawn under
};

// Ramps of a mesh's gradients under colour transforms that clamp a stop, made on first
// draw: the most recent few, as the CPU side keeps its transformed ramps.
struct TransformedRamps {
    struct Entry {
        std::uint32_t gradient = 0;
        swf::ColorTransform transform;
        pennon_webgpu::Buffer uniform;
        pennon_webgpu::Texture ramp;
        pennon_webgpu::BindGroup binds;
    };
    static constexpr std::size_t kMostPerGradient = 4;
    std::mutex lock;
    std::vector<Entry> entries;  // most recently used first
};

struct Buffers {
    std::vector<Draw> draws;
    std::vector<pennon_render::tessellate::Gradient> gradients;
    std::shared_ptr<TransformedRamps> transformed = std::make_shared<TransformedRamps>();
    std::shared_ptr<PoolAllocation> geometry;
    std::shared_ptr<PoolAllocation> uniforms;  // kept for the gradients' bind groups
    std::vector<pennon_webgpu::Texture> ramps;
};

class Mesh final : public pennon_render::ShapeHandleImpl {
public:
    // A small flat outline may be drawn from the glyph atlas instead.
    std::shared_ptr<GlyphOutline> outline;
    swf::Rectangle<swf::Twips> bounds;
    std::optional<pennon_render::tessellate::StrokeReach> stroke_reach;
    bool single_fill = false;
    // Where the shader cuts the miters it places, one limit per run of draws; empty when there are none.
    std::vector<float> miter_limits;
    std::optional<Buffers> buffers;
    std::optional<swf::Rectangle<swf::Twips>> vertex_bounds;
    bool missing_bitmaps = false;
    std::shared_ptr<std::atomic<bool>> lost;
    std::vector<pennon_render::BitmapHandle> bitmaps;

    bool is_missing_bitmaps() const override { return missing_bitmaps; }
    bool needs_remaking() const override;
    bool is_fixed() const override;
};

}  // namespace mesh

// The 256 texels of a gradient's colour ramp, RGBA, straight.
std::vector<std::uint8_t> gradient_ramp(const pennon_render::tessellate::Gradient& gradient);
// The ramp of a gradient mixed in linear light: 256 texels of RGBA half floats,
// linear-light colour premultiplied by alpha.
std::vector<std::uint16_t> linear_light_ramp(const pennon_render::tessellate::Gradient& gradient);
// The entries, less one, of the colour table the CPU side draws these stops from
// (256, 512 or 1024 by the spans between them, more where a span is narrower
// than an entry): the shader reads the ramp where that table's entries fall.
float colour_table_last(const std::vector<swf::types::GradientRecord>& records);
// A gradient's uniform: focal point, interpolation, shape, spread, colour_table_last.
inline constexpr std::uint64_t kGradientUniformBytes = 32;

// Whether the CPU side transforms this gradient's stops before mixing them (two sRGB stops at
// the ends) and the transform may clamp a stop, so that the GPU's transform of the mixed
// colour differs: such draws take a ramp of their own.
bool ramp_takes_transform(const pennon_render::tessellate::Gradient& gradient, const swf::ColorTransform& ct);
// The gradient's stops under the colour transform (as a solid colour is), each channel clamped.
pennon_render::tessellate::Gradient transformed_gradient(const pennon_render::tessellate::Gradient& gradient,
                                                         const swf::ColorTransform& ct);
// The bind group of gradient `index` of the mesh with its ramp under `ct` (the uniform marks the
// ramp as transformed, so the shader leaves the colour alone); none when the mesh has no such gradient.
pennon_webgpu::BindGroup transformed_ramp_binds(Descriptors& d, const mesh::Buffers& buffers, std::uint32_t index,
                                                const swf::ColorTransform& ct);

// The vertex bounds of a tessellation in twips: the invalid rectangle without
// vertices; NaN coordinates passed over.
swf::Rectangle<swf::Twips> vertex_bounds(const pennon_render::tessellate::Mesh& mesh);

// The GPU side of one tessellated shape, or none when a mesh pool got no memory.
std::optional<mesh::Buffers> upload_mesh(
    Descriptors& descriptors, MeshPool& geometry_pool, MeshPool& uniform_pool,
    const std::vector<std::pair<std::uint16_t, pennon_render::BitmapHandle>>& bitmaps,
    const pennon_render::tessellate::Mesh& tessellated, std::uint16_t id);

}  // namespace pennon_render_gpu
