#pragma once
// One render pass with one indexed draw, and the buffer writes it reads,
// recorded and submitted at once: the command buffer is written under the
// queue's lock, so the barriers each resource needs are known when it is
// recorded and lead the command buffer instead of a buffer of their own, and
// nothing is kept as a list in between. For callers that submit each draw
// (the Stage3D context); what an encoder would check is checked here too.
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace pennon_webgpu {

// Bytes copied into `target` at `offset` ahead of the pass, through the queue's
// staging chunks; offset and size are multiples of 4.
struct OnePassWrite {
    Buffer target;
    std::uint64_t offset = 0;
    std::span<const std::uint8_t> data;
};

struct OnePassDraw {
    // One colour attachment, an optional depth-stencil one; no timestamps, no fetch.
    const RenderPassDescriptor* pass = nullptr;
    RenderPipeline pipeline;
    BindGroup group;  // group 0, without dynamic offsets
    std::array<Buffer, 8> vertex;
    std::uint32_t vertex_count = 0;
    Buffer index;                                         // 32-bit indices
    std::optional<std::array<std::uint32_t, 4>> scissor;  // x, y, width, height
    std::optional<std::uint32_t> stencil_reference;
    std::uint32_t index_count = 0, first_index = 0;
};

// Submits the writes then the pass, after the queue's own pending writes, as
// one submission. A draw the rules refuse raises a validation error and
// submits nothing.
SubmissionIndex submit_one_pass(const Device& device, std::span<const OnePassWrite> writes, const OnePassDraw& draw);

}  // namespace pennon_webgpu
