#include "render/gpu/presenter/belt.hpp"

namespace pennon_render_gpu {

namespace perf {
std::atomic<std::uint64_t> BELT_TRIMS{0};
}  // namespace perf

Belt::Belt(pennon_webgpu::Device device, std::shared_ptr<MemoryCount> memory, std::uint64_t chunk_size)
    : belt_(std::move(device), chunk_size), memory_(std::move(memory)) {}

std::span<std::uint8_t> Belt::write_rows(pennon_webgpu::CommandEncoder& encoder, const pennon_webgpu::Texture& texture,
                                         std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows) {
    auto bytes = belt_.write_texture(encoder, {texture, 0, {x, y, 0}}, padded_row(width), rows, {width, rows, 1});
    // Every chunk the belt made is counted at the chunk size (a band never needs more).
    while (counted_.size() < belt_.chunks_made())
        counted_.emplace_back(memory_, belt_.chunk_size(), MemoryKind::Buffers);
    return bytes;
}

std::uint64_t Belt::bytes() const { return belt_.chunk_size() * counted_.size(); }

}  // namespace pennon_render_gpu
