#pragma once
// The GPU renderer's answers to the damage planner, from its meshes and
// textures as `GpuDrawables` shows them.
#include <array>
#include <cstdint>

#include "render/damage/damage_bounds.hpp"

namespace pennon_render::damage {

// Implemented by the GPU renderer over its meshes and bitmap textures; a handle
// of another renderer is a broken invariant it stops on.
class GpuDrawables : public ShapeExtents {
public:
    // Draws in the mesh's buffers and the sum of their index counts (bitmap false).
    virtual Work mesh_work(const ShapeHandle& shape) const = 0;
    // The wrapping sum of the versions of the textures the mesh's fills use.
    virtual std::uint64_t mesh_bitmap_versions(const ShapeHandle& shape) const = 0;
    virtual std::uint64_t texture_version(const BitmapHandle& bitmap) const = 0;
    virtual std::array<std::uint32_t, 2> texture_size(const BitmapHandle& bitmap) const = 0;
};

class DrawnBounds final : public DamageBounds {
public:
    DrawnBounds(const GpuDrawables& gpu, BlendSwitches switches) : gpu_(gpu), switches_(switches) {}

    std::optional<TwipsRect> shape_bounds(const ShapeHandle& shape) const override;
    double shape_grow(const ShapeHandle& shape, const Matrix& m) const override;
    std::uint64_t shape_version(const ShapeHandle& shape) const override;
    Work shape_work(const ShapeHandle& shape) const override;
    std::uint64_t bitmap_version(const BitmapHandle& bitmap) const override;
    std::array<std::uint32_t, 2> stage3d_size(const BitmapHandle& bitmap) const override;
    TwipsRect blend_region(std::span<const Command> commands, const TwipsRect& bounds) const override;
    BlendRoom blend_layer(const RenderBlendMode& mode, std::span<const Command> commands, const TwipsRect& region,
                          const TargetPlace& target) const override;
    bool blend_without_layer(std::span<const Command> commands) const override;

private:
    const GpuDrawables& gpu_;
    BlendSwitches switches_;
};

}  // namespace pennon_render::damage
