#include "render/gpu/readback.hpp"

#include "render/gpu/descriptors.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

BufferDimensions BufferDimensions::make(std::uint32_t width, std::uint32_t height, std::uint32_t bytes_per_texel) {
    std::uint32_t unpadded = width * bytes_per_texel;
    return {width, height, unpadded, (unpadded + 255) / 256 * 256};
}

PooledReadback::~PooledReadback() {
    auto pool = pool_.lock();
    if (!pool) return;
    std::lock_guard guard(pool->lock_);
    pool->idle_.push_back({std::move(item_), dimensions_, pool->frame_});
}

std::shared_ptr<ReadbackPool> ReadbackPool::create() { return std::shared_ptr<ReadbackPool>(new ReadbackPool()); }

std::unique_ptr<PooledReadback> ReadbackPool::take(const Descriptors& d, const BufferDimensions& dimensions) {
    std::unique_ptr<PooledReadback> out(new PooledReadback());
    out->pool_ = weak_from_this();
    out->dimensions_ = dimensions;
    {
        std::lock_guard guard(lock_);
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (!(it->dimensions == dimensions)) continue;
            out->item_ = std::move(it->item);
            idle_.erase(it);
            return out;
        }
    }
    std::uint64_t size = std::uint64_t{dimensions.padded_bytes_per_row} * dimensions.height;
    out->item_.buffer = d.device.create_buffer({"readback", size, BufferMapRead | BufferCopyDst, false});
    out->item_.memory = CountedMemory(d.memory, size, MemoryKind::Buffers);
    return out;
}

std::size_t ReadbackPool::idle() const {
    std::lock_guard guard(lock_);
    return idle_.size();
}

void ReadbackPool::release_all() {
    std::vector<Idle> gone;
    std::lock_guard guard(lock_);
    gone.swap(idle_);
}

namespace utils {

bool capture_image(Descriptors& d, const Buffer& buffer, std::uint32_t padded_row, std::optional<SubmissionIndex> index,
                   const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback) {
    bool mapped = false;
    std::uint64_t size = buffer_size(buffer);
    buffer_map_async(buffer, MapMode::Read, 0, size, [&](MapResult r) { mapped = r == MapResult::Success; });
    if (!waits::wait_on_gpu(d, index) || !mapped) {
        buffer_unmap(buffer);
        return false;
    }
    auto bytes = buffer_mapped_range(buffer, 0, size);
    callback(bytes, padded_row);
    buffer_unmap(buffer);
    return true;
}

}  // namespace utils

}  // namespace pennon_render_gpu
