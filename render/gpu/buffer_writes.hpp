#pragma once
// Deferred buffer writes (kept for a belt on devices that batch writes, sent to
// the queue at once elsewhere) and the buffer builder (items at aligned
// positions under a size limit).
#include "render/webgpu/staging_belt.hpp"
#include "render/webgpu/webgpu.hpp"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

class DeferredWrites {
public:
    void write(const Descriptors& descriptors, const pennon_webgpu::Buffer& target, std::uint64_t offset,
               std::span<const std::uint8_t> bytes);
    // Records every kept write as a staging copy through the belt and empties the list.
    void record(pennon_webgpu::StagingBelt& belt, pennon_webgpu::CommandEncoder& encoder);
    bool empty() const { return writes_.empty(); }

private:
    struct Write {
        pennon_webgpu::Buffer target;
        std::uint64_t offset;
        std::size_t start, end;
    };
    std::vector<std::uint8_t> data_;
    std::vector<Write> writes_;
};

struct BufferFull {};

class BufferBuilder {
public:
    // `alignment` 0 means none; otherwise a power of two.
    BufferBuilder(std::size_t alignment, std::size_t limit);
    // Where an item of `length` bytes starts (aligned to `alignment`, or the
    // builder's own when 0); the bytes there are reserved for the caller.
    std::expected<std::size_t, BufferFull> start_pos(std::size_t length, std::size_t alignment = 0);
    std::span<std::uint8_t> bytes() { return data_; }
    std::span<const std::uint8_t> bytes() const { return data_; }
    // Takes over `storage`'s capacity (emptied first).
    void adopt(std::vector<std::uint8_t> storage) {
        storage.clear();
        data_ = std::move(storage);
    }
    // Hands its storage out, leaving the builder empty.
    std::vector<std::uint8_t> release() { return std::exchange(data_, {}); }
    // Drops everything from `size` on (an item reserved and not used).
    void truncate(std::size_t size) { data_.resize(std::min(size, data_.size())); }
    std::size_t limit() const { return limit_; }
    std::size_t size() const { return data_.size(); }

private:
    std::vector<std::uint8_t> data_;
    std::size_t align_mask_;
    std::size_t limit_;
};

}  // namespace pennon_render_gpu
