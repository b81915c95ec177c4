#pragma once
// What the damage planner asks of this renderer, answered from its meshes and
// bitmap textures.
#include "render/damage/drawn_bounds.hpp"

namespace pennon_render_gpu {

class MeshDrawables final : public pennon_render::damage::GpuDrawables {
public:
    pennon_render::damage::ShapeExtent extent(const pennon_render::ShapeHandle& shape) const override;
    pennon_render::damage::Work mesh_work(const pennon_render::ShapeHandle& shape) const override;
    std::uint64_t mesh_bitmap_versions(const pennon_render::ShapeHandle& shape) const override;
    std::uint64_t texture_version(const pennon_render::BitmapHandle& bitmap) const override;
    std::array<std::uint32_t, 2> texture_size(const pennon_render::BitmapHandle& bitmap) const override;
};

}  // namespace pennon_render_gpu
