#include "render/webgpu/staging_belt.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pennon_webgpu {

struct StagingBelt::State {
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

std::span<std::uint8_t> StagingBelt::write_buffer(CommandEncoder& encoder, const Buffer& target, std::uint64_t offset,
                                                  std::uint64_t size) {
    auto& s = *state_;
    auto fits = [&](const State::Chunk& c) { return c.size - c.used >= size; };
    auto active = std::find_if(s.active.begin(), s.active.end(), fits);
    if (active == s.active.end()) {
        std::optional<State::Chunk> chunk;
        {
            std::lock_guard guard(s.lock);
            auto found = std::find_if(s.free.begin(), s.free.end(), fits);
            if (found != s.free.end()) {
                chunk = std::move(*found);
                s.free.erase(found);
            }
        }
        if (!chunk) {
            State::Chunk made;
            made.size = std::max(s.chunk_size, (size + 3) & ~std::uint64_t{3});
            made.buffer =
                s.device.create_buffer({"staging belt chunk", made.size, BufferMapWrite | BufferCopySrc, true});
            if (buffer_mapped_range(made.buffer, 0, made.size).empty()) return {};
            ++s.made;
            chunk = std::move(made);
        }
        chunk->used = 0;
        s.active.push_back(std::move(*chunk));
        active = s.active.end() - 1;
    }
    std::uint64_t at = active->used;
    auto bytes = buffer_mapped_range(active->buffer, at, size);
    active->used = (at + size + 3) & ~std::uint64_t{3};
    encoder.copy_buffer_to_buffer(active->buffer, at, target, offset, size);
    return bytes;
}

void StagingBelt::finish() {
    auto& s = *state_;
    for (auto& chunk : s.active) {
        buffer_unmap(chunk.buffer);
        s.closed.push_back(std::move(chunk));
    }
    s.active.clear();
}

void StagingBelt::recall() {
    auto& s = *state_;
    std::weak_ptr<State> weak = state_;
    for (auto& chunk : s.closed) {
        Buffer buffer = chunk.buffer;
        std::uint64_t size = chunk.size;
        {
            std::lock_guard guard(s.lock);
            ++s.waiting;
        }
        buffer_map_async(buffer, MapMode::Write, 0, size, [weak, buffer, size](MapResult result) {
            auto state = weak.lock();
            if (!state) return;
            std::lock_guard guard(state->lock);
            --state->waiting;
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
    return state_->waiting + state_->closed.size();
}

}  // namespace pennon_webgpu
