#pragma once
// The shared grow-only download buffer of a video stream, byte ranges of it
// (slices) and ordered lists of ranges (substreams). One writer appends while
// readers on other threads look at what has arrived; bytes never move to
// another offset, so a range stays valid and keeps its contents.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <utility>

namespace pennon_common {

class Slice;

class Buffer {
public:
    Buffer();

    std::size_t len() const;
    std::size_t capacity() const;
    // Room for at least `additional` more bytes, without appending any.
    void reserve(std::size_t additional);
    // Room for `total` bytes in all; false, the buffer unchanged, when the
    // memory can't be had.
    bool try_reserve_total(std::size_t total);
    void append(std::span<const std::uint8_t> bytes);

    // [0, length now): later appends do not widen it.
    Slice to_full_slice() const;
    Slice to_empty_slice() const;

    // Whether both handles share one vector.
    bool ptr_eq(const Buffer& other) const { return inner_ == other.inner_; }

    struct Inner;

private:
    friend class Slice;
    std::shared_ptr<Inner> inner_;
};

// The bytes of a slice, with the buffer's read lock held until it is dropped.
class SliceRef {
public:
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    friend class Slice;
    SliceRef(std::shared_lock<std::shared_mutex> lock, std::span<const std::uint8_t> bytes)
        : lock_(std::move(lock)), bytes_(bytes) {}
    std::shared_lock<std::shared_mutex> lock_;
    std::span<const std::uint8_t> bytes_;
};

class Slice {
public:
    Slice(Buffer buffer, std::size_t start, std::size_t end) : buffer_(std::move(buffer)), start_(start), end_(end) {}

    SliceRef data() const;
    // The slice of the same buffer for bytes borrowed from it (from data());
    // empty when their first byte lies outside [start, end).
    Slice to_subslice(std::span<const std::uint8_t> bytes) const;
    // Copies up to dest.size() bytes from start and moves start past them; 0 when exhausted.
    std::size_t read(std::span<std::uint8_t> dest);

    std::size_t start() const { return start_; }
    std::size_t end() const { return end_; }
    std::size_t len() const { return end_ - start_; }
    const Buffer& buffer() const { return buffer_; }

private:
    Buffer buffer_;
    std::size_t start_;
    std::size_t end_;
};

struct SubstreamError {
    std::string_view message() const { return "Attempted to add substream chunk from a foreign buffer"; }
};

class Substream {
public:
    explicit Substream(Buffer buffer);

    // Adds the slice's range when it is a range of this substream's buffer.
    std::expected<void, SubstreamError> append(const Slice& slice);
    std::size_t num_chunks() const;
    std::optional<std::pair<std::size_t, std::size_t>> last_chunk() const;
    std::optional<Slice> nth_chunk(std::size_t index) const;
    const Buffer& buffer() const { return buffer_; }

    struct Chunks;

private:
    Buffer buffer_;
    std::shared_ptr<Chunks> chunks_;
};

}  // namespace pennon_common
