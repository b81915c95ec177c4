/*
 * Keeps stream bytes in one vector behind a reader/writer lock and hands out offset ranges instead
 * of copies. Appends and reservations run under the write lock and republish the vector's address
 * in `base`, since growth may move the storage. Slices store offsets, so they survive such a move,
 * and a SliceRef holds the read lock for as long as its raw span is in use. Substreams record
 * ranges of one buffer under a separate lock and turn them back into slices on request.
 */
#include "core/common/buffer.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/panic.hpp"

namespace pennon_common {

struct Buffer::Inner {
    mutable std::shared_mutex lock;
    std::vector<std::uint8_t> bytes;
    // Where the bytes start now, for to_subslice without taking the lock again:
    // it changes only under the write lock, so it is stable while a reader holds a guard.
    std::atomic<const std::uint8_t*> base{nullptr};
    // Set when a writer failed half-way; every later lock is a fatal error.
    std::atomic<bool> poisoned{false};

    // The flag is checked after the lock is taken; it is set while the writer still holds that
    // lock, so relaxed ordering is enough.
    std::shared_lock<std::shared_mutex> read_lock() const {
        std::shared_lock<std::shared_mutex> guard(lock);
        if (poisoned.load(std::memory_order_relaxed)) pennon::panic("unlock read");
        return guard;
    }
    std::unique_lock<std::shared_mutex> write_lock() {
        std::unique_lock<std::shared_mutex> guard(lock);
        if (poisoned.load(std::memory_order_relaxed)) pennon::panic("unlock write");
        return guard;
    }
};

namespace {

// Marks the lock poisoned unless the write finished.
struct PoisonOnUnwind {
    std::atomic<bool>& flag;
    bool done = false;
    ~PoisonOnUnwind() {
        if (!done) flag.store(true, std::memory_order_relaxed);
    }
};

}  // namespace

Buffer::Buffer() : inner_(std::make_shared<Inner>()) {}

std::size_t Buffer::len() const {
    auto guard = inner_->read_lock();
    return inner_->bytes.size();
}

std::size_t Buffer::capacity() const {
    auto guard = inner_->read_lock();
    return inner_->bytes.capacity();
}

bool Buffer::try_reserve_total(std::size_t total) {
    auto guard = inner_->write_lock();
    // No reallocation happens here, so `base` stays correct.
    if (total <= inner_->bytes.capacity()) return true;
    try {
        // A failed reserve leaves the vector as it was, so this path reports false without
        // poisoning the buffer.
        inner_->bytes.reserve(total);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    inner_->base.store(inner_->bytes.data(), std::memory_order_release);
    return true;
}

void Buffer::reserve(std::size_t additional) {
    auto guard = inner_->write_lock();
    // Declared after the guard, so it is destroyed first: an exception sets the flag before the
    // lock is released.
    PoisonOnUnwind poison{inner_->poisoned};
    inner_->bytes.reserve(inner_->bytes.size() + additional);
    inner_->base.store(inner_->bytes.data(), std::memory_order_release);
    poison.done = true;
}

void Buffer::append(std::span<const std::uint8_t> more) {
    auto guard = inner_->write_lock();
    PoisonOnUnwind poison{inner_->poisoned};
    inner_->bytes.insert(inner_->bytes.end(), more.begin(), more.end());
    inner_->base.store(inner_->bytes.data(), std::memory_order_release);
    poison.done = true;
}

Slice Buffer::to_full_slice() const { return Slice(*this, 0, len()); }

Slice Buffer::to_empty_slice() const { return Slice(*this, 0, 0); }

// The guard moves into the result. A thread must drop its SliceRef before it appends or reserves
// on the same buffer, or it waits on itself.
SliceRef Slice::data() const {
    auto guard = buffer_.inner_->read_lock();
    std::span<const std::uint8_t> bytes(buffer_.inner_->bytes.data() + start_, end_ - start_);
    return SliceRef(std::move(guard), bytes);
}

Slice Slice::to_subslice(std::span<const std::uint8_t> bytes) const {
    auto base = reinterpret_cast<std::uintptr_t>(buffer_.inner_->base.load(std::memory_order_acquire));
    // Unsigned: a range before the vector wraps to a huge offset and lands outside.
    std::size_t offset = reinterpret_cast<std::uintptr_t>(bytes.data()) - base;
    // With base 1000 and slice [10, 20), three bytes at address 1012 give offset 12 and the result
    // [12, 15).
    if (offset < start_ || offset >= end_) return buffer_.to_empty_slice();
    return Slice(buffer_, offset, offset + bytes.size());
}

std::size_t Slice::read(std::span<std::uint8_t> dest) {
    std::size_t n = std::min(end_ - start_, dest.size());
    if (n == 0) return 0;
    {
        auto guard = buffer_.inner_->read_lock();
        std::memcpy(dest.data(), buffer_.inner_->bytes.data() + start_, n);
    }
    // The position belongs to this Slice object, not to the buffer. Reading [4, 10) into four
    // bytes leaves [8, 10); the next calls return 2, then 0.
    start_ += n;
    return n;
}

// Held through a shared_ptr, so copies of a Substream see the same list.
struct Substream::Chunks {
    mutable std::shared_mutex lock;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

Substream::Substream(Buffer buffer) : buffer_(std::move(buffer)), chunks_(std::make_shared<Chunks>()) {}

std::expected<void, SubstreamError> Substream::append(const Slice& slice) {
    if (!slice.buffer().ptr_eq(buffer_)) return std::unexpected(SubstreamError{});
    std::unique_lock guard(chunks_->lock);
    // Ranges are kept in call order, without merging neighbours or dropping empty ones.
    chunks_->ranges.emplace_back(slice.start(), slice.end());
    return {};
}

std::size_t Substream::num_chunks() const {
    std::shared_lock guard(chunks_->lock);
    return chunks_->ranges.size();
}

std::optional<std::pair<std::size_t, std::size_t>> Substream::last_chunk() const {
    std::shared_lock guard(chunks_->lock);
    if (chunks_->ranges.empty()) return std::nullopt;
    return chunks_->ranges.back();
}

std::optional<Slice> Substream::nth_chunk(std::size_t index) const {
    std::shared_lock guard(chunks_->lock);
    if (index >= chunks_->ranges.size()) return std::nullopt;
    auto [start, end] = chunks_->ranges[index];
    // Copies only the buffer handle, which keeps the bytes alive.
    return Slice(buffer_, start, end);
}

}  // namespace pennon_common
