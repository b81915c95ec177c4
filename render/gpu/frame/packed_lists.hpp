#pragma once
// The draw lists of an atlas page share chunk buffers: each page place has a
// list of a few draws, and a buffer pair, a write and a bind group apiece
// cost more than the draws. Lists are packed one after another up to the
// chunk limits, their draws' record indices and vertex offsets moved by
// where each list starts.
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/frame_buffers.hpp"

#include <memory>
#include <span>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// The buffers of each list of `run`, in order (lists packed together share one).
std::vector<std::shared_ptr<ChunkBuffers>> upload_packed_lists(Descriptors& descriptors, DynamicTransforms& dt,
                                                               std::span<Chunk* const> run);

}  // namespace pennon_render_gpu
