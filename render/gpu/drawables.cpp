/*
 * Looks behind the planner's handles: each answer first casts the handle to this renderer's own
 * mesh or texture, panics if it belongs to another, and then reads what is recorded there.
 */
#include "render/gpu/drawables.hpp"

#include "base/panic.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"

namespace pennon_render_gpu {

namespace {
const mesh::Mesh& mesh_of(const pennon_render::ShapeHandle& shape) {
    // An empty handle fails the cast as well and panics here.
    auto* m = dynamic_cast<const mesh::Mesh*>(shape.get());
    if (!m) pennon::panic("The damage planner was given a shape of another renderer");
    return *m;
}
const Texture& texture_of(const pennon_render::BitmapHandle& bitmap) {
    auto* t = gpu_texture_of(bitmap.get());
    if (!t) pennon::panic("The damage planner was given a bitmap of another renderer");
    return *t;
}
}  // namespace

pennon_render::damage::ShapeExtent MeshDrawables::extent(const pennon_render::ShapeHandle& shape) const {
    const auto& m = mesh_of(shape);
    return {m.bounds, m.vertex_bounds, m.buffers.has_value(), m.stroke_reach, m.single_fill};
}

pennon_render::damage::Work MeshDrawables::mesh_work(const pennon_render::ShapeHandle& shape) const {
    const auto& m = mesh_of(shape);
    pennon_render::damage::Work w;
    // A mesh without buffers has nothing to draw and reports the default Work.
    if (!m.buffers) return w;
    for (const auto& draw : m.buffers->draws) {
        ++w.draws;
        w.indices += draw.num_indices;
    }
    return w;
}

std::uint64_t MeshDrawables::mesh_bitmap_versions(const pennon_render::ShapeHandle& shape) const {
    // One number stands for all bitmaps of the mesh: versions 3 and 5 sum to 8, and version 6 of
    // the second makes it 9. Empty entries add nothing.
    std::uint64_t sum = 0;
    for (const auto& bitmap : mesh_of(shape).bitmaps)
        if (bitmap) sum += texture_of(bitmap).version;
    return sum;
}

std::uint64_t MeshDrawables::texture_version(const pennon_render::BitmapHandle& bitmap) const {
    return texture_of(bitmap).version;
}

std::array<std::uint32_t, 2> MeshDrawables::texture_size(const pennon_render::BitmapHandle& bitmap) const {
    const auto& size = pennon_webgpu::texture_descriptor(texture_of(bitmap).texture).size;
    return {size.width, size.height};
}

}  // namespace pennon_render_gpu
