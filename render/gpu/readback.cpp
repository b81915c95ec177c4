#include "render/gpu/readback.hpp"

#include "render/gpu/device/descriptors.hpp"

#include <future>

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
    // Copied into and read with the request's rows whatever buffer serves it.
    out->dimensions_ = dimensions;
    const std::uint64_t wanted = std::uint64_t{dimensions.padded_bytes_per_row} * dimensions.height;
    {
        std::lock_guard guard(lock_);
        // The idle buffer large enough with the least to spare; the earlier one of equals.
        std::size_t best = idle_.size();
        std::uint64_t excess = UINT64_MAX;
        for (std::size_t i = 0; i < idle_.size(); ++i) {
            const std::uint64_t size = buffer_size(idle_[i].item.buffer);
            if (size < wanted || size - wanted >= excess) continue;
            best = i;
            excess = size - wanted;
        }
        if (best < idle_.size()) {
            out->item_ = std::move(idle_[best].item);
            if (best + 1 != idle_.size()) idle_[best] = std::move(idle_.back());
            idle_.pop_back();
            return out;
        }
    }
    std::uint64_t size = wanted;
    out->item_.buffer = d.device.create_buffer({"readback", size, BufferMapRead | BufferCopyDst, false});
    out->item_.memory = CountedMemory(d.memory, size, MemoryKind::Buffers);
    return out;
}

void ReadbackPool::end_frame(std::uint64_t frame) {
    std::lock_guard guard(lock_);
    frame_ = frame;
    std::erase_if(idle_, [&](const Idle& i) { return frame - i.last_used > 120; });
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

namespace {
// Maps the whole buffer for reading once `index` is done: the mapped bytes, or
// none. A map already pending on the buffer is refused and left alone.
std::optional<std::span<std::uint8_t>> map_after(Descriptors& d, const Buffer& buffer,
                                                 std::optional<SubmissionIndex> index) {
    const std::uint64_t size = buffer_size(buffer);
    auto result = std::make_shared<std::promise<MapResult>>();
    auto answer = result->get_future();
    // A refused map is this function's answer, not an error of the device.
    d.device.push_error_scope(ErrorFilter::Validation);
    buffer_map_async(buffer, MapMode::Read, 0, size, [result](MapResult r) { result->set_value(r); });
    (void)d.device.pop_error_scope();
    if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return std::nullopt;
    if (!waits::wait_on_gpu(d, index)) {
        buffer_unmap(buffer);
        return std::nullopt;
    }
    // The callback may be running on another thread that polled the device.
    if (answer.wait_for(d.wait_limit) != std::future_status::ready || answer.get() != MapResult::Success) {
        buffer_unmap(buffer);
        return std::nullopt;
    }
    return buffer_mapped_range(buffer, 0, size);
}
}  // namespace

bool capture_image(Descriptors& d, const Buffer& buffer, std::uint32_t padded_row, std::optional<SubmissionIndex> index,
                   const std::function<void(std::span<const std::uint8_t>, std::uint32_t)>& callback) {
    auto bytes = map_after(d, buffer, index);
    if (!bytes) return false;
    callback(*bytes, padded_row);
    buffer_unmap(buffer);
    return true;
}

std::optional<std::vector<std::uint8_t>> capture_image(Descriptors& d, const Buffer& buffer,
                                                       std::optional<SubmissionIndex> index) {
    auto bytes = map_after(d, buffer, index);
    if (!bytes) return std::nullopt;
    std::vector<std::uint8_t> out(bytes->begin(), bytes->end());
    buffer_unmap(buffer);
    return out;
}

}  // namespace utils

}  // namespace pennon_render_gpu
