/*
 * Answers come straight from the drawables on every call, and the blend questions go to the shared
 * geometry functions with the same drawables as their shape extents. Nothing is cached here, so an
 * answer changes as soon as a mesh is built or a texture's version moves.
 */
#include "render/damage/drawn_bounds.hpp"

namespace pennon_render::damage {

std::optional<TwipsRect> DrawnBounds::shape_bounds(const ShapeHandle& shape) const {
    const ShapeExtent e = gpu_.extent(shape);
    // Invalid is not the same answer as none: the recorder leaves an unbuilt shape with a default
    // rectangle, while none would make it cover everything.
    if (!e.built) return INVALID_TWIPS_RECT;
    return e.vertex_bounds ? twips_union(e.bounds, *e.vertex_bounds) : e.bounds;
}

double DrawnBounds::shape_grow(const ShapeHandle& shape, const Matrix& m) const {
    const ShapeExtent e = gpu_.extent(shape);
    return e.stroke_reach ? e.stroke_reach->pixels(m.a, m.b, m.c, m.d) : 0.0;
}

// A version sum of 3 gives 6 before the buffers exist and 7 after.
std::uint64_t DrawnBounds::shape_version(const ShapeHandle& shape) const {
    // Odd once built, so that building the buffers alone counts as a change.
    return 2 * gpu_.mesh_bitmap_versions(shape) + (gpu_.extent(shape).built ? 1 : 0);
}

Work DrawnBounds::shape_work(const ShapeHandle& shape) const {
    if (!gpu_.extent(shape).built) return {};
    Work w = gpu_.mesh_work(shape);
    w.bitmap = false;
    return w;
}

std::uint64_t DrawnBounds::bitmap_version(const BitmapHandle& bitmap) const { return gpu_.texture_version(bitmap); }

std::array<std::uint32_t, 2> DrawnBounds::stage3d_size(const BitmapHandle& bitmap) const {
    return gpu_.texture_size(bitmap);
}

TwipsRect DrawnBounds::blend_region(std::span<const Command> commands, const TwipsRect& bounds) const {
    // The stated bounds are only ever widened; a reach that cannot be bounded becomes everything.
    if (auto reach = reach_of(commands, gpu_)) return twips_union(bounds, *reach);
    constexpr swf::Twips far{EVERYTHING_EDGE};
    return {swf::Twips{-EVERYTHING_EDGE}, far, swf::Twips{-EVERYTHING_EDGE}, far};
}

BlendRoom DrawnBounds::blend_layer(const RenderBlendMode& mode, std::span<const Command> commands,
                                   const TwipsRect& region, const TargetPlace& target) const {
    return blend_room(mode, commands, region, switches_, target, gpu_);
}

bool DrawnBounds::blend_without_layer(std::span<const Command> commands) const {
    return draws_without_overlap(commands, gpu_);
}

}  // namespace pennon_render::damage
