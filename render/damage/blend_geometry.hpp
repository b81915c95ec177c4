#pragma once
// How far drawing commands reach, whether a blend's commands can be drawn one by
// one onto the target, and where a layer for them would sit. Pure geometry over
// render commands, shared by the damage planner and the GPU drawing so that the
// plan and the drawing agree.
#include <cstdint>
#include <optional>
#include <span>

#include "render/command_list.hpp"
#include "render/damage/rect.hpp"
#include "render/tessellate_paint.hpp"

namespace pennon_render::damage {

// What the geometry needs to know of a registered shape (the GPU mesh's fields).
struct ShapeExtent {
    TwipsRect bounds = INVALID_TWIPS_RECT;
    std::optional<TwipsRect> vertex_bounds;
    bool built = false;  // the mesh's buffers exist
    std::optional<tessellate::StrokeReach> stroke_reach;
    bool single_fill = false;  // one fill whose triangles never overlap
};

// Implemented by the renderer that owns the shapes; a foreign handle is its
// own broken invariant to stop on.
class ShapeExtents {
public:
    virtual ~ShapeExtents() = default;
    virtual ShapeExtent extent(const ShapeHandle& shape) const = 0;
};

// The texture the commands being drawn land in: origin in frame pixels.
struct TargetPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool opaque = false;
};

struct BlendRoom {
    enum class Kind : std::uint8_t { Direct, Nothing, Atlas, Layer };
    Kind kind = Kind::Direct;
    Rect rect;  // of Atlas and Layer, in the target's pixels
    friend bool operator==(const BlendRoom&, const BlendRoom&) = default;
};

// Device switches that decide how complex blends may be drawn.
struct BlendSwitches {
    bool direct_exists = false;    // a direct way of drawing complex blends
    bool advanced_usable = false;  // advanced blend equations
    bool layer_atlas = true;       // small layers may share atlas pages
};

// The translation put on whole pixels (nearest multiple of 20 twips, halves
// away from zero), by the draw's snapping rule; Auto also squares a near-1 scale.
Matrix snapped_matrix(const Matrix& m, PixelSnapping snapping);
// Maps the one-pixel square onto the drawn bitmap region.
Matrix bitmap_draw_matrix(const Matrix& m, PixelSnapping snapping, const PixelRegion& region);
TwipsRect shape_reach_by(const ShapeExtent& shape, const Matrix& m);

std::optional<TwipsRect> bounds_of_draw_without_overlap(const Command& command, const ShapeExtents& shapes);
bool draws_without_overlap(std::span<const Command> commands, const ShapeExtents& shapes);
// None when the reach cannot be bounded; the invalid rectangle when nothing is drawn.
std::optional<TwipsRect> reach_of(std::span<const Command> commands, const ShapeExtents& shapes);

std::optional<Rect> layer_region(const TwipsRect& reach, const TargetPlace& target);
BlendRoom blend_room(const RenderBlendMode& mode, std::span<const Command> commands, const TwipsRect& reach,
                     const BlendSwitches& switches, const TargetPlace& target, const ShapeExtents& shapes);

// The commands of a nested list; a missing list holds none.
inline std::span<const Command> commands_of(const std::unique_ptr<CommandList>& list) {
    if (!list) return {};
    return list->commands();
}

}  // namespace pennon_render::damage
