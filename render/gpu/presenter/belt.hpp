#pragma once
// The staging belt of picture uploads: the layer's belt, the counted memory
// of each buffer it made, and its chunk size.
#include "render/gpu/device/memory_count.hpp"
#include "render/webgpu/staging_belt.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace pennon_render_gpu {

namespace perf {
// Times a presenter let go of its staging belt, in the whole process.
extern std::atomic<std::uint64_t> BELT_TRIMS;
}  // namespace perf

class Belt {
public:
    Belt(pennon_webgpu::Device device, std::shared_ptr<MemoryCount> memory, std::uint64_t chunk_size);

    // `rows` rows of `width` texels of 4 bytes at (x, y) of `texture`, each row
    // padded to 256 bytes: where to put them; empty when no chunk could be made.
    std::span<std::uint8_t> write_rows(pennon_webgpu::CommandEncoder& encoder, const pennon_webgpu::Texture& texture,
                                       std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows);
    void finish() { belt_.finish(); }
    void recall() { belt_.recall(); }

    std::uint64_t chunk_size() const { return belt_.chunk_size(); }
    std::size_t buffers() const { return counted_.size(); }
    std::uint64_t bytes() const;
    const pennon_webgpu::StagingBelt& layer_belt() const { return belt_; }

    static std::uint32_t padded_row(std::uint32_t width) { return (width * 4 + 255) / 256 * 256; }

private:
    pennon_webgpu::StagingBelt belt_;
    std::shared_ptr<MemoryCount> memory_;
    std::vector<CountedMemory> counted_;
};

}  // namespace pennon_render_gpu
