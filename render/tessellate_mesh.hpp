#pragma once
// Shapes as triangle meshes for the GPU renderer: a distilled shape is prepared
// where it is registered (paints, texture transforms, tessellator options) and
// tessellated later on a worker into draws, one per run of solid-colour paths
// and one per gradient or bitmap path.
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "render/shape_distill.hpp"
#include "render/tessellate_fill.hpp"
#include "render/tessellate_paint.hpp"
#include "render/tessellate_path.hpp"
#include "render/tessellate_stroke.hpp"

namespace pennon_render::tessellate {

// The deduplicated key of a gradient paint.
struct Gradient {
    std::vector<swf::types::GradientRecord> records;
    std::uint8_t gradient_type = 0;  // 0 linear, 1 radial, 2 focal
    swf::types::GradientSpread spread = swf::types::GradientSpread::Pad;
    swf::types::GradientInterpolation interpolation = swf::types::GradientInterpolation::Rgb;
    swf::types::Fixed8 focal_point;  // 0 unless focal
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct DrawType {
    struct Color {
        friend bool operator==(Color, Color) = default;
    };
    struct Gradient {
        std::uint32_t index = 0;  // in the mesh's gradient list
        TextureTransform matrix;
        friend bool operator==(const Gradient&, const Gradient&) = default;
    };
    struct Bitmap {
        std::uint16_t id = 0;
        bool is_smoothed = false;
        bool is_repeating = false;
        TextureTransform matrix;
        friend bool operator==(const Bitmap&, const Bitmap&) = default;
    };
    std::variant<Color, Gradient, Bitmap> value;
    friend bool operator==(const DrawType&, const DrawType&) = default;
};

struct FillOptions {
    float tolerance = 0.1f;
    FillRule fill_rule = FillRule::EvenOdd;
};

struct PreparedPath {
    bool is_stroke = false;
    FillRule winding_rule = FillRule::EvenOdd;  // fills
    bool is_closed = false;                     // strokes
    FillOptions fill_options;
    StrokeOptions stroke_options;
    std::vector<DrawCommand> commands;
    float stroke_key = 0;  // the style part
    DrawType draw_type;
    swf::Color color;            // solid colour, or opaque white
    float half_width = 0;        // gradient and bitmap strokes only
    std::uint8_t start_cap = 0;  // SWF codes: 0 round, 1 none, 2 square
    std::uint8_t end_cap = 0;
    bool own_draw = false;  // gradients and bitmaps
    // Which of the shape's miter limits its draw is made under (see PreparedShape::miter_limits).
    std::uint32_t miter_run = 0;
};

struct BitmapSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
using BitmapSizeLookup = std::function<std::optional<BitmapSize>(std::uint16_t id)>;

struct PreparedShape {
    std::vector<PreparedPath> paths;
    std::vector<Gradient> gradients;  // in order of first use
    // The limits of the miters cut where they are drawn, one per run of paths that change it (in
    // order; empty when there are none): each run is drawn under its own limit.
    std::vector<float> miter_limits;

    // `scale`: output pixels per shape pixel the mesh is made for.
    static PreparedShape new_(std::vector<DistilledPath> paths, const BitmapSizeLookup& bitmap_size, float scale);
};

struct Vertex {
    float x = 0;  // pixels
    float y = 0;
    swf::Color color;
};

struct StrokeData {
    std::uint16_t direction_x = 0;  // half floats
    std::uint16_t direction_y = 0;
    float key = 0;  // stroke key with the vertex's flags
};

struct Draw {
    DrawType draw_type;
    std::vector<Vertex> vertices;
    std::vector<StrokeData> stroke_data;  // the draw's last vertices
    std::vector<std::uint32_t> indices;
    float half_width = 0;
    std::uint32_t mask_index_count = 0;  // indices before the first stroke (none in a stroke's own draw)
    // The triangles a mask covers, where they are not the first `mask_index_count` indices: an
    // even-odd fill overlapping itself covers its overlaps in a mask, as non-zero would.
    std::vector<std::uint32_t> mask_indices;
    // Each stroke's indices, first and past the last: a stroke is one coverage,
    // drawn once where its triangles overlap.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stroke_ranges;
    std::uint32_t miter_run = 0;  // the run of miter limits its paths belong to
};

struct Mesh {
    std::vector<Draw> draws;
    std::vector<Gradient> gradients;
    StrokeReach stroke_reach;
};

// IEEE half precision, rounded to nearest even; and back, subnormals as 0.
std::uint16_t to_half(float v);
float from_half_flushed(std::uint16_t h);

// One per tessellation worker; its buffers are kept from shape to shape.
class ShapeTessellator {
public:
    Mesh tessellate(const PreparedShape& shape);
    void flush_draw(const DrawType& draw_type, float half_width);

private:
    void stroke_prepass(float tolerance, float line_width);
    void add_mask_triangles(const PreparedPath& path, std::uint32_t first_index);
    std::uint32_t vertex_flags(const PreparedPath& path, const StrokeVertex& v);

    std::vector<Draw> draws_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<StrokeData> stroke_data_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stroke_ranges_;
    std::optional<std::uint32_t> mask_index_count_;
    std::vector<std::uint32_t> mask_indices_;
    bool own_mask_ = false;  // the draw's mask triangles are `mask_indices_`
    std::optional<std::size_t> first_stroke_vertex_;
    bool last_was_stroke_ = false;
    std::uint32_t miter_run_ = 0;
    std::vector<std::uint8_t> point_flags_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged_;
    StrokeReach reach_;
    TessPath path_;
    FillTessellator fill_;
    FillMesh fill_out_;
    FillMesh mask_out_;
    StrokeTessellator stroke_;
    StrokeGeometry stroke_out_;
};

}  // namespace pennon_render::tessellate
