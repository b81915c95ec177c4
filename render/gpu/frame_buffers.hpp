#pragma once
// The per-submission buffers of the active frame: upload buffers, the per-draw
// transform chunks and the shared mesh pools. What a submission used is reused
// only after that submission (their recycle steps run after it).
#include "render/gpu/buffer_writes.hpp"
#include "render/gpu/device/memory_count.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// Buffers for data written every frame, in power-of-two size classes of at
// least 16 bytes, reused frame after frame and let go of after 240 frames unused.
class UploadBuffers {
public:
    static constexpr std::uint64_t kIdleFrames = 240;
    static std::uint64_t size_class(std::uint64_t bytes);
    // A buffer of the bytes' size class holding them at offset 0, for this frame.
    pennon_webgpu::Buffer upload(const Descriptors& descriptors, std::uint32_t usage,
                                 std::span<const std::uint8_t> bytes);
    // An upload buffer of at least `size` bytes with `usage`, written by the caller.
    pennon_webgpu::Buffer take(const Descriptors& descriptors, std::uint64_t size, std::uint32_t usage);
    DeferredWrites& writes() { return writes_; }
    // Counts the frame; this frame's buffers become spare, those unused for 240 frames go.
    void recycle();
    std::uint64_t frames() const { return frames_; }
    std::size_t free_count() const;
    // Drops every free buffer (those in use stay).
    void release_free() { free_.clear(); }

private:
    struct Entry {
        pennon_webgpu::Buffer buffer;
        CountedMemory memory;
        std::uint64_t stamp = 0;
    };
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::vector<Entry>> free_;
    std::vector<std::pair<std::pair<std::uint64_t, std::uint32_t>, Entry>> in_use_;
    DeferredWrites writes_;
    std::uint64_t frames_ = 0;
};

struct DrawCommand;

// One chunk's GPU buffers: its transform records (bound whole as group 1) and its bitmap vertices.
struct ChunkBuffers {
    pennon_webgpu::Buffer transforms;
    pennon_webgpu::Buffer vertices;
    pennon_webgpu::BindGroup bind_group;
    CountedMemory memory;
};

// Emptied vectors that draw recording reuses (capacity kept, length 0), each
// stack with its low-water mark since the last frame's end.
struct SpareLists {
    // A frame of many small caches records a list apiece.
    static constexpr std::size_t kMostKept = 512;
    template <class T>
    struct Stack {
        std::vector<T> entries;
        std::size_t mark = 0;
        // The top entry, or an empty one; lowers the mark to what is left.
        T take() {
            T out;
            if (!entries.empty()) {
                out = std::move(entries.back());
                entries.pop_back();
            }
            mark = std::min(mark, entries.size());
            return out;
        }
        void give(T v) {
            if (entries.size() < kMostKept) entries.push_back(std::move(v));
        }
        // Drops a quarter (rounded up) of the entries nobody took since the last trim.
        void trim() {
            const std::size_t idle = std::min(mark, entries.size());
            entries.resize(entries.size() - (idle + 3) / 4);
            mark = entries.size();
        }
    };
    Stack<std::vector<DrawCommand>> commands;
    Stack<std::vector<std::uint8_t>> hints;
    Stack<std::vector<std::uint8_t>> transforms;
    Stack<std::vector<std::uint8_t>> vertices;

    // A drawn list's vectors back, emptied (its commands let go of their handles).
    void give_draws(std::vector<DrawCommand> commands, std::vector<std::uint8_t> hints,
                    std::vector<std::uint8_t> transforms, std::vector<std::uint8_t> vertices);
};

// Per-chunk transform and vertex buffers, lent for a frame and reused after
// its submission, and the renderer's spare lists.
class DynamicTransforms {
public:
    DynamicTransforms(std::uint64_t transforms_size, std::uint64_t vertices_size);
    ~DynamicTransforms();
    // Buffers holding these bytes at offset 0 (made only when none is free).
    std::shared_ptr<ChunkBuffers> upload(Descriptors& descriptors, std::span<const std::uint8_t> transforms,
                                         std::span<const std::uint8_t> vertices);
    // The deferred writes, behind their own lock.
    std::unique_lock<std::mutex> lock_writes() { return std::unique_lock(writes_lock_); }
    DeferredWrites& writes() { return writes_; }
    std::unique_lock<std::mutex> lock_spares() { return std::unique_lock(spares_lock_); }
    SpareLists& spares() { return spares_; }
    // Every chunk handed out since the last call becomes free again.
    void recycle();
    // Trims the spare lists.
    void end_frame();
    void release_spares();
    void release_free();
    std::uint64_t transforms_size() const { return transforms_size_; }
    std::uint64_t vertices_size() const { return vertices_size_; }
    std::size_t free_chunks() const;
    std::size_t used_chunks() const;
    // Chunk buffers made so far (a steady frame makes none).
    std::uint64_t made_chunks() const { return made_; }

private:
    std::uint64_t transforms_size_, vertices_size_;
    mutable std::mutex free_lock_, used_lock_;
    std::vector<std::shared_ptr<ChunkBuffers>> free_, used_;
    std::mutex writes_lock_;
    DeferredWrites writes_;
    std::mutex spares_lock_;
    SpareLists spares_;
    std::uint64_t made_ = 0;
};

class MeshPool;

// A range of a mesh pool chunk; dropping it gives the range back (reused after the next recycle).
struct PoolAllocation {
    std::shared_ptr<MeshPool> pool;
    pennon_webgpu::Buffer buffer;
    std::uint64_t chunk_id = 0;
    std::uint64_t start = 0, end = 0;
    ~PoolAllocation();
};

// Ranges of a few large buffers shared by every mesh of a device; a chunk goes
// as soon as nothing in it is used.
class MeshPool : public std::enable_shared_from_this<MeshPool> {
public:
    static constexpr std::uint64_t kChunkBytes = 4u << 20;
    static std::shared_ptr<MeshPool> create(std::string label, std::uint32_t usage, std::uint64_t multiple);
    // The bytes in a range of the pool; none when the GPU ran out of memory making a chunk.
    std::shared_ptr<PoolAllocation> upload(Descriptors& descriptors, std::span<const std::uint8_t> bytes);
    bool has_writes();
    void record_writes(pennon_webgpu::StagingBelt& belt, pennon_webgpu::CommandEncoder& encoder);
    // Gives the ranges freed since the last call back and drops chunks left wholly free.
    void release_freed();
    std::uint64_t multiple() const { return multiple_; }
    std::size_t chunk_count();
    // The free ranges of a chunk (start, length), for tests; empty when it is gone.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> free_ranges(std::uint64_t chunk_id);

private:
    friend struct PoolAllocation;
    MeshPool() = default;
    struct Chunk {
        pennon_webgpu::Buffer buffer;
        CountedMemory memory;
        std::uint64_t size = 0;
        std::map<std::uint64_t, std::uint64_t> free;  // start -> length
    };
    std::string label_;
    std::uint32_t usage_ = 0;
    std::uint64_t multiple_ = 4;
    std::mutex lock_;
    std::map<std::uint64_t, Chunk> chunks_;
    std::uint64_t next_id_ = 0;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> freed_;
    DeferredWrites writes_;
};

}  // namespace pennon_render_gpu
