/*
 * Keeps small buffer writes as bytes in one shared vector until a belt records them, and lays out
 * builder items at aligned offsets. Once recorded, both lists are empty and can be filled again.
 */
#include "render/gpu/buffer_writes.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <bit>
#include <cstring>

namespace pennon_render_gpu {

void DeferredWrites::write(const Descriptors& descriptors, const pennon_webgpu::Buffer& target, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) {
    if (!descriptors.batches_writes() || bytes.empty()) {
        if (!bytes.empty()) descriptors.queue.write_buffer(target, offset, bytes);
        return;
    }
    // Positions are kept rather than pointers, because a later insert may move the bytes of
    // `data_`.
    std::size_t start = data_.size();
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    writes_.push_back({target, offset, start, data_.size()});
}

void DeferredWrites::record(pennon_webgpu::StagingBelt& belt, pennon_webgpu::CommandEncoder& encoder) {
    auto writes = std::move(writes_);
    writes_.clear();
    for (auto& w : writes) {
        if (w.start >= w.end) continue;
        auto view = belt.write_buffer(encoder, w.target, w.offset, w.end - w.start);
        if (view.size() == w.end - w.start) std::memcpy(view.data(), data_.data() + w.start, w.end - w.start);
    }
    data_.clear();
}

BufferBuilder::BufferBuilder(std::size_t alignment, std::size_t limit) : limit_(limit) {
    if (alignment != 0 && !std::has_single_bit(alignment))
        pennon::panic("assertion failed: alignment.is_power_of_two()");
    align_mask_ = alignment ? alignment - 1 : 0;
}

std::expected<std::size_t, BufferFull> BufferBuilder::start_pos(std::size_t length, std::size_t alignment) {
    if (data_.empty()) {
        if (length > limit_) return std::unexpected(BufferFull{});
        data_.resize(length);
        return 0;
    }
    std::size_t size = data_.size();
    // A given alignment uses division and so need not be a power of two; the builder's own uses
    // the mask. With 10 bytes held and alignment 4, the item starts at 12; with mask 7, at 16. The
    // gap counts towards the limit.
    std::size_t pos = alignment ? (size + alignment - 1) / alignment * alignment : (size + align_mask_) & ~align_mask_;
    if (pos + length > limit_) return std::unexpected(BufferFull{});
    data_.resize(pos + length);
    return pos;
}

}  // namespace pennon_render_gpu
