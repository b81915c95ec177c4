#pragma once
// What the damage planner asks of the renderer it plans for: how big its shapes
// are, how its bitmaps' versions are read, and how it will draw a blend.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "render/command_list.hpp"
#include "render/damage/blend_geometry.hpp"
#include "render/damage/rect.hpp"

namespace pennon_render::damage {

class DamageBounds {
public:
    virtual ~DamageBounds() = default;
    // Local bounds in twips, possibly invalid; none when no bound can be given
    // (the entry then covers everything).
    virtual std::optional<TwipsRect> shape_bounds(const ShapeHandle& shape) const = 0;
    // Extra pixels around the shape's drawn bounds under the matrix.
    virtual double shape_grow(const ShapeHandle& shape, const Matrix& m) const = 0;
    virtual std::uint64_t shape_version(const ShapeHandle& shape) const = 0;
    virtual Work shape_work(const ShapeHandle& shape) const = 0;
    virtual std::uint64_t bitmap_version(const BitmapHandle& bitmap) const = 0;
    virtual std::array<std::uint32_t, 2> stage3d_size(const BitmapHandle& bitmap) const = 0;
    // The region a blend covers, in twips.
    virtual TwipsRect blend_region(std::span<const Command> commands, const TwipsRect& bounds) const = 0;
    virtual BlendRoom blend_layer(const RenderBlendMode& mode, std::span<const Command> commands,
                                  const TwipsRect& region, const TargetPlace& target) const = 0;
    virtual bool blend_without_layer(std::span<const Command> commands) const = 0;
};

}  // namespace pennon_render::damage
