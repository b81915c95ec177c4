#pragma once
// Shapes between registration and upload: queued prepared shapes, their
// tessellation on the work pool, and the tessellated shapes waiting for room
// on the GPU.
#include "render/gpu/mesh.hpp"
#include "render/tessellate_mesh.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pennon_render_gpu {

struct PendingShape {
    std::uint16_t id = 0;
    pennon_render::tessellate::PreparedShape prepared;
    std::vector<std::pair<std::uint16_t, pennon_render::BitmapHandle>> bitmaps;
    std::shared_ptr<mesh::Mesh> mesh;
};

struct TessellatedShape {
    std::uint16_t id = 0;
    pennon_render::tessellate::Mesh tessellated;
    std::vector<std::pair<std::uint16_t, pennon_render::BitmapHandle>> bitmaps;
    std::shared_ptr<mesh::Mesh> mesh;
};

struct ShapeQueue {
    std::vector<PendingShape> pending;
    std::vector<TessellatedShape> tessellated;  // left out for lack of GPU memory between drains
    bool short_of_memory = false;
};

namespace perf {
// Shapes whose tessellation failed (no memory, or an exception): drawn as nothing.
extern std::atomic<std::uint64_t> TESSELLATION_FAILURES;
}  // namespace perf

// Test hook: called on the worker before each shape is tessellated (it may throw).
extern std::function<void(std::uint16_t)> tessellation_hook;

// Tessellates every shape on the work pool, one tessellator per run; the
// results keep the input's order. A shape whose tessellation throws gets an
// empty mesh, one warning and a count.
std::vector<pennon_render::tessellate::Mesh> tessellate_shapes(
    std::vector<pennon_render::tessellate::PreparedShape> shapes, const std::vector<std::uint16_t>& ids);

// Fills a mesh's cells from its upload.
void fill_mesh(mesh::Mesh& mesh, mesh::Buffers buffers, const pennon_render::tessellate::Mesh& tessellated);

}  // namespace pennon_render_gpu
