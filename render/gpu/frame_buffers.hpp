#pragma once
// The per-submission buffers of the active frame: upload buffers, the per-draw
// transform chunks and the shared mesh pools. What a submission used is reused
// only after that submission (their recycle steps run after it).
#include "render/gpu/buffer_writes.hpp"
#include "render/gpu/device/memory_count.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

class UploadBuffers {
public:
    // An upload buffer of at least `size` bytes with `usage`, reused when one is free.
    pennon_webgpu::Buffer take(const Descriptors& descriptors, std::uint64_t size, std::uint32_t usage);
    DeferredWrites& writes() { return writes_; }
    void recycle();
    std::uint64_t frames() const { return frames_; }
    std::size_t free_count() const;
    // Drops every free buffer (those in use stay).
    void release_free() { free_.clear(); }

private:
    struct Entry {
        pennon_webgpu::Buffer buffer;
        CountedMemory memory;
        std::uint32_t usage;
    };
    std::multimap<std::uint64_t, Entry> free_;
    std::vector<std::pair<std::uint64_t, Entry>> in_use_;
    DeferredWrites writes_;
    std::uint64_t frames_ = 0;
};

class DynamicTransforms {
public:
    DynamicTransforms(std::uint64_t chunk_size, std::uint64_t second_size)
        : chunk_size_(chunk_size), second_size_(second_size) {}
    // A slot for one draw's transform bytes: the chunk buffer and the offset to bind it at.
    std::optional<std::pair<pennon_webgpu::Buffer, std::uint32_t>> push(const Descriptors& descriptors,
                                                                        std::span<const std::uint8_t> bytes);
    // The deferred writes, behind their own lock.
    std::unique_lock<std::mutex> lock_writes() { return std::unique_lock(writes_lock_); }
    DeferredWrites& writes() { return writes_; }
    void recycle();
    void release_free();
    std::uint64_t chunk_size() const { return chunk_size_; }
    std::uint64_t second_size() const { return second_size_; }
    std::size_t free_chunks() const { return free_.size(); }

private:
    struct Chunk {
        pennon_webgpu::Buffer buffer;
        CountedMemory memory;
    };
    std::uint64_t chunk_size_, second_size_;
    std::vector<Chunk> free_, used_;
    std::optional<Chunk> current_;
    std::uint64_t current_used_ = 0;
    std::mutex writes_lock_;
    DeferredWrites writes_;
};

class MeshPool;

// A range of a mesh pool chunk; dropping it gives the range back (reused after the next recycle).
struct PoolAllocation {
    std::shared_ptr<MeshPool> pool;
    pennon_webgpu::Buffer buffer;
    std::uint32_t chunk_id = 0;
    std::uint64_t start = 0, end = 0;
    ~PoolAllocation();
};

class MeshPool : public std::enable_shared_from_this<MeshPool> {
public:
    static std::shared_ptr<MeshPool> create(std::string label, std::uint32_t usage, std::uint64_t multiple);
    std::shared_ptr<PoolAllocation> upload(Descriptors& descriptors, std::span<const std::uint8_t> bytes);
    bool has_writes();
    void record_writes(pennon_webgpu::StagingBelt& belt, pennon_webgpu::CommandEncoder& encoder);
    void release_freed();
    std::uint64_t multiple() const { return multiple_; }
    std::size_t chunk_count();

private:
    friend struct PoolAllocation;
    MeshPool() = default;
    struct Chunk {
        pennon_webgpu::Buffer buffer;
        CountedMemory memory;
        std::map<std::uint64_t, std::uint64_t> free;  // start -> length
    };
    std::string label_;
    std::uint32_t usage_ = 0;
    std::uint64_t multiple_ = 4;
    std::mutex lock_;
    std::vector<Chunk> chunks_;
    std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>> freed_;
    DeferredWrites writes_;
};

}  // namespace pennon_render_gpu
