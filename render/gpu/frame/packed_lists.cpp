/*
 * Appends the transform and vertex bytes of each list in a run to two shared arrays, uploading
 * them as one buffer pair whenever the next list would not fit.
 */
#include "render/gpu/frame/packed_lists.hpp"

#include <cstdint>

namespace pennon_render_gpu {

std::vector<std::shared_ptr<ChunkBuffers>> upload_packed_lists(Descriptors& d, DynamicTransforms& dt,
                                                               std::span<Chunk* const> run) {
    std::vector<std::shared_ptr<ChunkBuffers>> out;
    out.reserve(run.size());
    std::vector<std::uint8_t> records, vertices;
    auto flush = [&](std::size_t end) {
        // out.size() counts the lists that already have buffers, so nothing is uploaded for an
        // empty pack, as when the first list alone exceeds a limit.
        if (out.size() == end) return;
        auto buffers = dt.upload(d, records, vertices);
        out.resize(end, buffers);
        records.clear();
        vertices.clear();
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
        DrawList& list = run[i]->list;
        const auto t = list.transforms.bytes();
        const auto v = list.vertices.bytes();
        if (records.size() + t.size() > dt.transforms_size() || vertices.size() + v.size() > dt.vertices_size())
            flush(i);
        const auto first_record = static_cast<std::uint32_t>(records.size() / kTransformRecordBytes);
        const auto first_vertex = static_cast<std::uint32_t>(vertices.size());
        // Moves the draws in place: with 5 records packed before it, a list's transform 2 becomes
        // 7. Vertex offsets are in bytes.
        if (first_record != 0 || first_vertex != 0)
            for (DrawCommand& c : list.commands) {
                c.transform += first_record;
                if (c.vertices) *c.vertices += first_vertex;
            }
        records.insert(records.end(), t.begin(), t.end());
        vertices.insert(vertices.end(), v.begin(), v.end());
    }
    flush(run.size());
    return out;
}

}  // namespace pennon_render_gpu
