/*
 * Hands out mapped memory for uploads and records the matching copies on the caller's encoder. A
 * chunk moves from active to closed in `finish`, and from closed to free once the mapping asked
 * for by `recall` succeeds; `room` then takes it up again. The order is therefore write, `finish`,
 * submit, `recall`. The state is shared so that mapping callbacks can tell whether the belt still
 * exists.
 */
#include "render/webgpu/staging_belt.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pennon_webgpu {

struct StagingBelt::State {
    struct Chunk;
    // The chunk with room for `size` bytes at a multiple of `align`, and the offset; none when none could be made.
    std::pair<Chunk*, std::uint64_t> room(std::uint64_t size, std::uint64_t align);
    struct Chunk {
        Buffer buffer;
        std::uint64_t size = 0;
        std::uint64_t used = 0;
    };
    Device device;
    std::uint64_t chunk_size = 0;
    std::size_t made = 0;
    std::vector<Chunk> active;  // mapped, being written
    std::vector<Chunk> closed;  // unmapped, submitted or about to be
    std::mutex lock;            // guards `free` and `waiting`: recall callbacks run in device polls
    std::vector<Chunk> free;    // mapped again, ready
    std::size_t waiting = 0;    // recalled, not yet mapped
};

StagingBelt::StagingBelt(Device device, std::uint64_t chunk_size) : state_(std::make_shared<State>()) {
    state_->device = std::move(device);
    state_->chunk_size = chunk_size;
}

StagingBelt::~StagingBelt() = default;

// Tries the active chunks first, then a free one, then makes a new one. The returned pointer
// points into `active`, so it holds only until the next call that adds a chunk or until `finish`.
std::pair<StagingBelt::State::Chunk*, std::uint64_t> StagingBelt::State::room(std::uint64_t size, std::uint64_t align) {
    // Rounds the used bytes up to the alignment: with 300 used and an alignment of 256, the next
    // place is 512.
    auto at_of = [&](const Chunk& c) { return (c.used + align - 1) / align * align; };
    // The first test guards the unsigned subtraction, which would wrap if rounding up went past
    // the chunk's end.
    auto fits = [&](const Chunk& c) { return at_of(c) <= c.size && c.size - at_of(c) >= size; };
    auto found_active = std::find_if(active.begin(), active.end(), fits);
    if (found_active != active.end()) return {&*found_active, at_of(*found_active)};
    std::optional<Chunk> chunk;
    {
        std::lock_guard guard(lock);
        // The whole size is compared because a free chunk is written again from its start.
        auto found = std::find_if(free.begin(), free.end(), [&](const Chunk& c) { return c.size >= size; });
        if (found != free.end()) {
            chunk = std::move(*found);
            free.erase(found);
        }
    }
    if (!chunk) {
        Chunk made_chunk;
        // A request above the standard size gets a chunk of its own, rounded up to a multiple of
        // 4: with a standard size of 1024, 2050 bytes make a chunk of 2052.
        made_chunk.size = std::max(chunk_size, (size + 3) & ~std::uint64_t{3});
        made_chunk.buffer =
            device.create_buffer({"staging belt chunk", made_chunk.size, BufferMapWrite | BufferCopySrc, true});
        // An empty range means the new buffer has no mapped memory; it is neither counted nor
        // kept, and the caller returns an empty span.
        if (buffer_mapped_range(made_chunk.buffer, 0, made_chunk.size).empty()) return {nullptr, 0};
        ++made;
        chunk = std::move(made_chunk);
    }
    chunk->used = 0;
    active.push_back(std::move(*chunk));
    return {&active.back(), 0};
}

std::span<std::uint8_t> StagingBelt::write_buffer(CommandEncoder& encoder, const Buffer& target, std::uint64_t offset,
                                                  std::uint64_t size) {
    auto [chunk, at] = state_->room(size, 4);
    if (!chunk) return {};
    auto bytes = buffer_mapped_range(chunk->buffer, at, size);
    chunk->used = (at + size + 3) & ~std::uint64_t{3};
    // Only the copy command is recorded here; the caller may fill the bytes afterwards, but before
    // `finish` unmaps the chunk.
    encoder.copy_buffer_to_buffer(chunk->buffer, at, target, offset, size);
    return bytes;
}

std::span<std::uint8_t> StagingBelt::write_texture(CommandEncoder& encoder, const TexelCopyTexture& target,
                                                   std::uint32_t bytes_per_row, std::uint32_t rows, Extent3d size) {
    const std::uint64_t bytes_wanted = std::uint64_t{bytes_per_row} * rows;
    // Texture copies start at whole rows of 256 bytes, which suits every texel size.
    auto [chunk, at] = state_->room(bytes_wanted, 256);
    if (!chunk) return {};
    auto bytes = buffer_mapped_range(chunk->buffer, at, bytes_wanted);
    chunk->used = at + bytes_wanted;
    encoder.copy_buffer_to_texture({chunk->buffer, {at, bytes_per_row, rows}}, target, size);
    return bytes;
}

void StagingBelt::finish() {
    auto& s = *state_;
    for (auto& chunk : s.active) {
        // WebGPU refuses a submission that uses a mapped buffer, so this has to come before the
        // submit. The spans handed out earlier end here.
        buffer_unmap(chunk.buffer);
        s.closed.push_back(std::move(chunk));
    }
    s.active.clear();
}

void StagingBelt::recall() {
    auto& s = *state_;
    // The callbacks hold the state weakly, so a mapping that completes after the belt is gone does
    // nothing.
    std::weak_ptr<State> weak = state_;
    for (auto& chunk : s.closed) {
        Buffer buffer = chunk.buffer;
        std::uint64_t size = chunk.size;
        {
            std::lock_guard guard(s.lock);
            // Counted before the mapping is requested, so the callback's decrement always has its
            // match. The lock is released before the call, since the callback takes the same lock.
            ++s.waiting;
        }
        buffer_map_async(buffer, MapMode::Write, 0, size, [weak, buffer, size](MapResult result) {
            auto state = weak.lock();
            if (!state) return;
            std::lock_guard guard(state->lock);
            --state->waiting;
            // A chunk whose mapping failed is dropped, though `made` still counts it.
            if (result == MapResult::Success) state->free.push_back(State::Chunk{buffer, size, 0});
        });
    }
    s.closed.clear();
}

std::uint64_t StagingBelt::chunk_size() const { return state_->chunk_size; }
std::size_t StagingBelt::chunks_made() const { return state_->made; }
std::size_t StagingBelt::chunks_free() const {
    std::lock_guard guard(state_->lock);
    return state_->free.size();
}
std::size_t StagingBelt::chunks_waiting() const {
    std::lock_guard guard(state_->lock);
    // Closed chunks not yet recalled count as waiting too.
    return state_->waiting + state_->closed.size();
}

}  // namespace pennon_webgpu
