/*
 * Turns prepared shapes into meshes in parallel and records an upload's results in a shape's mesh.
 * tessellate_shapes splits the list into index runs; each run writes just its own slots of a
 * vector sized beforehand, so the results need no lock. A failure stays with its shape and the run
 * goes on. fill_mesh sets the cells that are still empty and leaves filled ones alone.
 */
#include "render/gpu/shape_queue.hpp"

#include "base/log.hpp"
#include "render/gpu/work_pool.hpp"

#include <exception>
#include <new>
#include <string>

namespace pennon_render_gpu {

namespace tess = pennon_render::tessellate;

namespace {
constexpr const char* kShapeQueueTarget = "pennon_render_gpu::backend";
}

namespace perf {
std::atomic<std::uint64_t> TESSELLATION_FAILURES{0};
}

std::function<void(std::uint16_t)> tessellation_hook;

std::vector<tess::Mesh> tessellate_shapes(std::vector<tess::PreparedShape> shapes,
                                          const std::vector<std::uint16_t>& ids) {
    std::vector<tess::Mesh> out(shapes.size());
    work_pool::parallel_runs(shapes.size(), [&](std::size_t begin, std::size_t end) {
        std::optional<tess::ShapeTessellator> tessellator;
        for (std::size_t i = begin; i < end; ++i) {
            // Copied: the text of an exception is gone with the exception.
            std::string why;
            try {
                // `ids` has to be at least as long as `shapes`. The hook runs inside the try, so
                // its exception counts as that shape's failure.
                if (tessellation_hook) tessellation_hook(ids[i]);
                if (!tessellator) tessellator.emplace();
                out[i] = tessellator->tessellate(shapes[i]);
                // Frees each input once its mesh exists, so the two lists don't both stay full.
                shapes[i] = {};
                continue;
            } catch (const std::bad_alloc&) {
                why = "out of memory";
            } catch (const std::exception& e) {
                why = e.what();
            } catch (...) {
                why = "an unknown exception";
            }
            // The tessellator may be left half-way: the next shape gets a new one.
            tessellator.reset();
            out[i] = tess::Mesh{};
            // Relaxed is enough for a count that guards no other data.
            perf::TESSELLATION_FAILURES.fetch_add(1, std::memory_order_relaxed);
            PENNON_WARN(kShapeQueueTarget, "Shape {} could not be tessellated ({}); it is drawn as nothing", ids[i],
                        why);
        }
    });
    return out;
}

void fill_mesh(mesh::Mesh& m, mesh::Buffers buffers, const tess::Mesh& tessellated) {
    // Set once: a second set goes, its pool ranges with it.
    if (!m.buffers) m.buffers = std::move(buffers);
    if (!m.vertex_bounds) m.vertex_bounds = vertex_bounds(tessellated);
    if (!m.stroke_reach) m.stroke_reach = tessellated.stroke_reach;
}

}  // namespace pennon_render_gpu
