/*
 * Hands out GPU buffers for per-frame data, per-draw transforms and meshes, and takes them back
 * for reuse so that a steady frame creates few or none. Uploads do not write at once: they queue
 * bytes in deferred writes that must be recorded before the commands reading them. Upload buffers
 * and transform chunks move from a used list to a free list in their recycle steps. Mesh ranges
 * take a similar detour, queued when their allocation is dropped and merged into the free map by
 * release_freed(). Running those steps too early would let new data overwrite what the GPU still
 * reads.
 */
#include "render/gpu/frame_buffers.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <algorithm>
#include <bit>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

// ---- upload buffers ----

std::uint64_t UploadBuffers::size_class(std::uint64_t bytes) {
    if (bytes < 2) return 16;
    // Rounds up to a power of two: 5 bytes give 16, 100 give 128, and 128 stay 128. Sizes above
    // 2^63 have no such power in 64 bits and must not be passed.
    return std::max<std::uint64_t>(16, std::bit_ceil(bytes));
}

Buffer UploadBuffers::take(const Descriptors& d, std::uint64_t size, std::uint32_t usage) {
    // Reuse needs an exact match of size class and usage. The copy flag is added first, so callers
    // that pass it and callers that don't share one list.
    const std::pair key{size_class(size), usage | BufferCopyDst};
    Entry entry;
    auto it = free_.find(key);
    if (it != free_.end() && !it->second.empty()) {
        // Taking from the back prefers the most recently returned buffers, so surplus ones stay
        // untouched and grow old enough for recycle() to drop.
        entry = std::move(it->second.back());
        it->second.pop_back();
    } else {
        entry.buffer = d.device.create_buffer({"upload buffer", key.first, key.second, false});
        entry.memory = CountedMemory(d.memory, key.first, MemoryKind::Buffers);
    }
    entry.stamp = frames_;
    // The handle is copied before the entry is moved into the in-use list.
    Buffer buffer = entry.buffer;
    in_use_.emplace_back(key, std::move(entry));
    return buffer;
}

Buffer UploadBuffers::upload(const Descriptors& d, std::uint32_t usage, std::span<const std::uint8_t> bytes) {
    Buffer buffer = take(d, bytes.size(), usage);
    writes_.write(d, buffer, 0, bytes);
    return buffer;
}

// The frame count rises before ages are checked. A buffer last taken in frame 10 has age 1 at the
// next recycle and is dropped when the count reaches 251, the first age above 240.
void UploadBuffers::recycle() {
    ++frames_;
    for (auto& [key, entry] : in_use_) free_[key].push_back(std::move(entry));
    in_use_.clear();
    for (auto it = free_.begin(); it != free_.end();) {
        std::erase_if(it->second, [&](const Entry& e) { return frames_ - e.stamp > kIdleFrames; });
        // Removes size classes left without buffers, so the map does not collect empty lists;
        // erase returns the next iterator, which keeps the loop valid.
        it = it->second.empty() ? free_.erase(it) : std::next(it);
    }
}

std::size_t UploadBuffers::free_count() const {
    std::size_t n = 0;
    for (const auto& [key, list] : free_) n += list.size();
    return n;
}

// ---- dynamic transforms ----

DynamicTransforms::DynamicTransforms(std::uint64_t transforms_size, std::uint64_t vertices_size)
    : transforms_size_(transforms_size), vertices_size_(vertices_size) {}

DynamicTransforms::~DynamicTransforms() = default;

// The spans must fit the sizes given to the constructor. Each lock is held only for its own step,
// so buffer creation does not block users of the free list.
std::shared_ptr<ChunkBuffers> DynamicTransforms::upload(Descriptors& d, std::span<const std::uint8_t> transforms,
                                                        std::span<const std::uint8_t> vertices) {
    std::shared_ptr<ChunkBuffers> chunk;
    {
        std::lock_guard guard(free_lock_);
        if (!free_.empty()) {
            chunk = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!chunk) {
        chunk = std::make_shared<ChunkBuffers>();
        chunk->transforms =
            d.device.create_buffer({"transforms", transforms_size_, BufferUniform | BufferCopyDst, false});
        chunk->vertices = d.device.create_buffer({"vertices", vertices_size_, BufferVertex | BufferCopyDst, false});
        BindGroupEntry entry;
        entry.binding = 0;
        entry.buffer = chunk->transforms;
        entry.size = transforms_size_;
        // The bind group is made once and travels with its chunk, so a reused chunk needs only new
        // bytes.
        chunk->bind_group = d.device.create_bind_group(drawing_state(d).layouts.transforms, std::span(&entry, 1));
        chunk->memory = CountedMemory(d.memory, transforms_size_ + vertices_size_, MemoryKind::Buffers);
        ++made_;
    }
    {
        std::lock_guard guard(writes_lock_);
        // Only the given bytes are replaced; a reused chunk keeps older contents beyond them.
        if (!transforms.empty()) writes_.write(d, chunk->transforms, 0, transforms);
        if (!vertices.empty()) writes_.write(d, chunk->vertices, 0, vertices);
    }
    std::lock_guard guard(used_lock_);
    used_.push_back(chunk);
    return chunk;
}

// Chunks become free even if a caller still holds the pointer from upload(), so their contents
// must not be relied on after this. This is the one place here that holds two of these locks
// together, used before free.
void DynamicTransforms::recycle() {
    std::lock_guard used(used_lock_);
    std::lock_guard free(free_lock_);
    for (auto& chunk : used_) free_.push_back(std::move(chunk));
    used_.clear();
}

// Meant to run once a frame, since each trim judges idleness since the last one. With 10 entries
// of which 6 were never taken, (6 + 3) / 4 = 2 are dropped and 8 stay.
void DynamicTransforms::end_frame() {
    std::lock_guard guard(spares_lock_);
    spares_.commands.trim();
    spares_.hints.trim();
    spares_.transforms.trim();
    spares_.vertices.trim();
}

void DynamicTransforms::release_spares() {
    std::lock_guard guard(spares_lock_);
    spares_ = SpareLists{};
}

// Chunks in use are untouched and return to the free list at the next recycle(). The inner scope
// ends the first lock before the second is taken.
void DynamicTransforms::release_free() {
    {
        std::lock_guard guard(free_lock_);
        free_.clear();
    }
    release_spares();
}

std::size_t DynamicTransforms::free_chunks() const {
    std::lock_guard guard(free_lock_);
    return free_.size();
}

std::size_t DynamicTransforms::used_chunks() const {
    std::lock_guard guard(used_lock_);
    return used_.size();
}

void SpareLists::give_draws(std::vector<DrawCommand> c, std::vector<std::uint8_t> h, std::vector<std::uint8_t> t,
                            std::vector<std::uint8_t> v) {
    c.clear();
    h.clear();
    t.clear();
    v.clear();
    // A vector without capacity has no storage worth reusing and would only fill one of the
    // limited slots.
    if (c.capacity()) commands.give(std::move(c));
    if (h.capacity()) hints.give(std::move(h));
    if (t.capacity()) transforms.give(std::move(t));
    if (v.capacity()) vertices.give(std::move(v));
}

// ---- mesh pool ----

PoolAllocation::~PoolAllocation() {
    // Only queues the range, because submitted work may still read it. The allocation's own
    // pointer keeps the pool alive here, and the guard unlocks before that pointer is released.
    if (!pool) return;
    std::lock_guard guard(pool->lock_);
    pool->freed_.emplace_back(chunk_id, start, end - start);
}

std::shared_ptr<MeshPool> MeshPool::create(std::string label, std::uint32_t usage, std::uint64_t multiple) {
    std::shared_ptr<MeshPool> pool(new MeshPool());
    pool->label_ = std::move(label);
    pool->usage_ = usage;
    // At least 1, because upload() divides by it.
    pool->multiple_ = std::max<std::uint64_t>(multiple, 1);
    return pool;
}

std::shared_ptr<PoolAllocation> MeshPool::upload(Descriptors& d, std::span<const std::uint8_t> bytes) {
    // Rounds up to the pool's multiple: with a multiple of 12, 100 bytes take 108 and empty data
    // takes 12. Since every length is a multiple, so is every start.
    const std::uint64_t length = (std::max<std::uint64_t>(bytes.size(), 1) + multiple_ - 1) / multiple_ * multiple_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> place;  // chunk id, start
    Buffer buffer;
    {
        std::lock_guard guard(lock_);
        for (auto& [id, chunk] : chunks_) {
            for (auto it = chunk.free.begin(); it != chunk.free.end(); ++it) {
                // First fit: the lowest chunk id, then the lowest start that is long enough. The
                // unused tail goes back as a smaller free range.
                if (it->second < length) continue;
                const std::uint64_t start = it->first, rest = it->second - length;
                chunk.free.erase(it);
                if (rest) chunk.free.emplace(start + length, rest);
                place = std::pair{id, start};
                break;
            }
            if (place) {
                buffer = chunk.buffer;
                break;
            }
        }
        if (!place) {
            // A mesh larger than 4 MiB gets a chunk of exactly its own length, with no free tail.
            const std::uint64_t size = std::max(kChunkBytes, length);
            bool fits = d.check_memory([&] { buffer = d.device.create_buffer({label_, size, usage_, false}); });
            // Nothing has been added to the pool yet, so a failed creation leaves it unchanged.
            if (!fits) return nullptr;
            Chunk chunk{buffer, CountedMemory(d.memory, size, MemoryKind::Geometry), size, {}};
            if (size > length) chunk.free.emplace(length, size - length);
            const std::uint64_t id = next_id_++;
            chunks_.emplace(id, std::move(chunk));
            place = std::pair{id, std::uint64_t{0}};
        }
    }
    // Between the two locks the range is already out of the free map, so no other upload can take
    // it and release_freed() cannot find the chunk wholly free.
    std::lock_guard guard(lock_);
    // Writes go in whole 4-byte words; data already so goes as it is.
    if (bytes.size() % 4 == 0) {
        writes_.write(d, buffer, place->second, bytes);
    } else {
        std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
        // Zero-fills to the next multiple of 4, so 10 bytes are written as 12.
        padded.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
        writes_.write(d, buffer, place->second, padded);
    }
    auto allocation = std::make_shared<PoolAllocation>();
    allocation->pool = shared_from_this();
    allocation->buffer = buffer;
    allocation->chunk_id = place->first;
    allocation->start = place->second;
    // The end covers the rounded length, so dropping the allocation returns the padding too.
    allocation->end = place->second + length;
    return allocation;
}

bool MeshPool::has_writes() {
    std::lock_guard guard(lock_);
    return !writes_.empty();
}

void MeshPool::record_writes(StagingBelt& belt, CommandEncoder& encoder) {
    std::lock_guard guard(lock_);
    writes_.record(belt, encoder);
}

// Until this runs, dropped ranges are not available to upload(). Ids are never reused, so a range
// whose chunk is gone cannot match a newer chunk and is skipped.
void MeshPool::release_freed() {
    std::lock_guard guard(lock_);
    auto freed = std::move(freed_);
    freed_.clear();
    for (auto [id, start, length] : freed) {
        auto chunk = chunks_.find(id);
        if (chunk == chunks_.end()) continue;
        auto& free = chunk->second.free;
        if (length == 0 || start + length > chunk->second.size) pennon::panic("A freed mesh range lies in its chunk");
        auto [it, inserted] = free.emplace(start, length);
        if (!inserted) pennon::panic("A freed mesh range was in use");
        // Joins the following neighbour first, then the preceding one. With 0..64 and 128..192
        // free, returning 64..128 first grows to 64..192 and then merges into 0..192.
        if (auto next = std::next(it); next != free.end() && it->first + it->second == next->first) {
            it->second += next->second;
            free.erase(next);
        }
        if (it != free.begin()) {
            auto prev = std::prev(it);
            if (prev->first + prev->second == it->first) {
                prev->second += it->second;
                free.erase(it);
            }
        }
        // Relies on the merging above: a wholly free chunk shows up as exactly one range from 0 to
        // its size.
        if (free.size() == 1 && free.begin()->first == 0 && free.begin()->second == chunk->second.size)
            chunks_.erase(chunk);
    }
}

// Returns a copy taken under the lock; ranges dropped but not yet processed by release_freed() are
// not in it.
std::vector<std::pair<std::uint64_t, std::uint64_t>> MeshPool::free_ranges(std::uint64_t chunk_id) {
    std::lock_guard guard(lock_);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    auto chunk = chunks_.find(chunk_id);
    if (chunk != chunks_.end()) out.assign(chunk->second.free.begin(), chunk->second.free.end());
    return out;
}

std::size_t MeshPool::chunk_count() {
    std::lock_guard guard(lock_);
    return chunks_.size();
}

}  // namespace pennon_render_gpu
