#include "render/gpu/frame_buffers.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <algorithm>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

// ---- upload buffers ----

Buffer UploadBuffers::take(const Descriptors& d, std::uint64_t size, std::uint32_t usage) {
    for (auto it = free_.lower_bound(size); it != free_.end(); ++it) {
        if (it->second.usage != usage) continue;
        auto entry = std::move(it->second);
        std::uint64_t key = it->first;
        free_.erase(it);
        Buffer buffer = entry.buffer;
        in_use_.emplace_back(key, std::move(entry));
        return buffer;
    }
    Buffer buffer = d.device.create_buffer({"upload buffer", size, usage, false});
    in_use_.emplace_back(size, Entry{buffer, CountedMemory(d.memory, size, MemoryKind::Buffers), usage});
    return buffer;
}

void UploadBuffers::recycle() {
    ++frames_;
    for (auto& [size, entry] : in_use_) free_.emplace(size, std::move(entry));
    in_use_.clear();
}

std::size_t UploadBuffers::free_count() const { return free_.size(); }

// ---- dynamic transforms ----

DynamicTransforms::DynamicTransforms(std::uint64_t transforms_size, std::uint64_t vertices_size)
    : transforms_size_(transforms_size), vertices_size_(vertices_size) {}

DynamicTransforms::~DynamicTransforms() = default;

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
        chunk->bind_group = d.device.create_bind_group(drawing_state(d).layouts.transforms, std::span(&entry, 1));
        chunk->memory = CountedMemory(d.memory, transforms_size_ + vertices_size_, MemoryKind::Buffers);
        ++made_;
    }
    {
        std::lock_guard guard(writes_lock_);
        if (!transforms.empty()) writes_.write(d, chunk->transforms, 0, transforms);
        if (!vertices.empty()) writes_.write(d, chunk->vertices, 0, vertices);
    }
    std::lock_guard guard(used_lock_);
    used_.push_back(chunk);
    return chunk;
}

void DynamicTransforms::recycle() {
    std::lock_guard used(used_lock_);
    std::lock_guard free(free_lock_);
    for (auto& chunk : used_) free_.push_back(std::move(chunk));
    used_.clear();
}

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
    if (c.capacity()) commands.give(std::move(c));
    if (h.capacity()) hints.give(std::move(h));
    if (t.capacity()) transforms.give(std::move(t));
    if (v.capacity()) vertices.give(std::move(v));
}

// ---- mesh pool ----

PoolAllocation::~PoolAllocation() {
    if (!pool) return;
    std::lock_guard guard(pool->lock_);
    pool->freed_.emplace_back(chunk_id, start, end - start);
}

std::shared_ptr<MeshPool> MeshPool::create(std::string label, std::uint32_t usage, std::uint64_t multiple) {
    std::shared_ptr<MeshPool> pool(new MeshPool());
    pool->label_ = std::move(label);
    pool->usage_ = usage;
    pool->multiple_ = std::max<std::uint64_t>(multiple, 1);
    return pool;
}

std::shared_ptr<PoolAllocation> MeshPool::upload(Descriptors& d, std::span<const std::uint8_t> bytes) {
    std::lock_guard guard(lock_);
    std::uint64_t length = std::max<std::uint64_t>((bytes.size() + multiple_ - 1) / multiple_ * multiple_, 1);
    // Writes go in whole 4-byte words.
    length = (length + 3) & ~std::uint64_t{3};
    std::optional<std::pair<std::uint32_t, std::uint64_t>> place;
    for (std::uint32_t c = 0; c < chunks_.size() && !place; ++c) {
        auto& free = chunks_[c].free;
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->second < length) continue;
            std::uint64_t start = it->first, rest = it->second - length;
            free.erase(it);
            if (rest) free.emplace(start + length, rest);
            place = std::pair{c, start};
            break;
        }
    }
    if (!place) {
        std::uint64_t size = std::max<std::uint64_t>(4u << 20, length);
        Buffer buffer;
        bool fits = d.check_memory([&] { buffer = d.device.create_buffer({label_, size, usage_, false}); });
        if (!fits) return nullptr;
        Chunk chunk{buffer, CountedMemory(d.memory, size, MemoryKind::Geometry), {}};
        if (size > length) chunk.free.emplace(length, size - length);
        chunks_.push_back(std::move(chunk));
        place = std::pair{static_cast<std::uint32_t>(chunks_.size() - 1), std::uint64_t{0}};
    }
    auto& chunk = chunks_[place->first];
    std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
    padded.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
    writes_.write(d, chunk.buffer, place->second, padded);
    auto allocation = std::make_shared<PoolAllocation>();
    allocation->pool = shared_from_this();
    allocation->buffer = chunk.buffer;
    allocation->chunk_id = place->first;
    allocation->start = place->second;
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

void MeshPool::release_freed() {
    std::lock_guard guard(lock_);
    for (auto [c, start, length] : freed_) {
        auto& free = chunks_[c].free;
        auto [it, inserted] = free.emplace(start, length);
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
    }
    freed_.clear();
}

std::size_t MeshPool::chunk_count() {
    std::lock_guard guard(lock_);
    return chunks_.size();
}

}  // namespace pennon_render_gpu
