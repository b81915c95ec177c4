#pragma once
// The CPU renderer's answers to the damage planner. Its bitmaps and shapes are
// read through `SoftDrawables`, which the CPU renderer implements over its own
// bitmap and shape types.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/damage/damage_bounds.hpp"

namespace pennon_render::damage {

struct SoftBitmapFacts {
    std::uint64_t version = 0;  // changes whenever the pixels do
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class SoftDrawables {
public:
    virtual ~SoftDrawables() = default;
    // None for a bitmap of another renderer.
    virtual std::optional<SoftBitmapFacts> bitmap(const BitmapHandle& bitmap) const = 0;
    // Bounds in twips, possibly invalid; none for a shape of another renderer.
    virtual std::optional<TwipsRect> shape_bounds(const ShapeHandle& shape) const = 0;
    // Pixels the shape's strokes may reach beyond its bounds under the matrix.
    virtual double shape_grow(const ShapeHandle&, const Matrix&) const { return 0.0; }
    // The bitmaps of the shape's bitmap fills (none for another renderer's shape).
    virtual std::size_t fill_bitmap_count(const ShapeHandle& shape) const = 0;
    virtual const BitmapHandle& fill_bitmap(const ShapeHandle& shape, std::size_t index) const = 0;
};

class Bounds final : public DamageBounds {
public:
    explicit Bounds(const SoftDrawables& soft) : soft_(soft) {}

    std::optional<TwipsRect> shape_bounds(const ShapeHandle& shape) const override;
    double shape_grow(const ShapeHandle& shape, const Matrix& m) const override { return soft_.shape_grow(shape, m); }
    std::uint64_t shape_version(const ShapeHandle& shape) const override;
    Work shape_work(const ShapeHandle&) const override { return {1, 6, false}; }
    std::uint64_t bitmap_version(const BitmapHandle& bitmap) const override;
    std::array<std::uint32_t, 2> stage3d_size(const BitmapHandle& bitmap) const override;
    TwipsRect blend_region(std::span<const Command>, const TwipsRect& bounds) const override { return bounds; }
    BlendRoom blend_layer(const RenderBlendMode&, std::span<const Command>, const TwipsRect&,
                          const TargetPlace&) const override {
        return {BlendRoom::Kind::Direct, {}};
    }
    bool blend_without_layer(std::span<const Command>) const override { return false; }

private:
    SoftBitmapFacts facts(const BitmapHandle& bitmap) const;
    const SoftDrawables& soft_;
};

}  // namespace pennon_render::damage
