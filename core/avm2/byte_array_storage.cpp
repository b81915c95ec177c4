/*
 * Keeps the bytes, the position and the length cap consistent through reads, writes and growth.
 * Growth goes through reserve, which swaps a larger block in only once it has been obtained, so a
 * refusal leaves the old bytes in place. grow_to adds zero-filling on top of that, while
 * write_bytes calls reserve directly and fills the new room itself. Because the position may lie
 * past the end, range checks compare it before they subtract.
 */
#include "core/avm2/byte_array_storage.hpp"

#include <cstring>
#include <optional>

#include "memory/script_growth.hpp"

namespace pennon_core::avm2 {

namespace {

namespace admission = pennon_memory::admission;

Error out_of_bounds() { return byte_array_error_to_avm(ByteArrayError::IndexOutOfBounds); }
Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

// Buffers from this size are weighed on the footprint too.
constexpr uint64_t kAskFootprintFrom = uint64_t{1} << 20;

}  // namespace

std::string_view byte_array_error_name(ByteArrayError e) noexcept {
    return e == ByteArrayError::EndOfFile ? "EndOfFile" : "IndexOutOfBounds";
}

Error byte_array_error_to_avm(ByteArrayError e) {
    if (e == ByteArrayError::EndOfFile) return Error::make(ErrorClass::EOFError, 2030, {});
    return Error::make(ErrorClass::RangeError, 2006, {});
}

std::optional<CompressionAlgorithm> compression_algorithm(std::u16string_view name) noexcept {
    if (name == u"zlib") return CompressionAlgorithm::Zlib;
    if (name == u"deflate") return CompressionAlgorithm::Deflate;
    if (name == u"lzma") return CompressionAlgorithm::Lzma;
    return std::nullopt;
}

std::optional<ByteArrayStorage> ByteArrayStorage::from_bytes(std::span<const uint8_t> bytes, ObjectEncoding encoding) {
    ByteArrayStorage s(encoding);
    if (!s.write_bytes(bytes)) return std::nullopt;
    // The write left the position at the end; a new storage is read from its start.
    s.position_ = 0;
    return s;
}

std::optional<ByteArrayStorage> ByteArrayStorage::adopting(admission::Buffer<uint8_t> bytes,
                                                           ObjectEncoding encoding) noexcept {
    if (bytes.size() > kMaxLength) return std::nullopt;
    ByteArrayStorage s(encoding);
    s.buf_ = std::move(bytes);
    return s;
}

Result<void> ByteArrayStorage::reserve(uint64_t n) {
    if (n > kMaxLength) return fail(out_of_bounds());
    if (n <= buf_.capacity()) return {};
    // Doubling, but never past the cap.
    const uint64_t want = std::min<uint64_t>(std::max<uint64_t>(n, buf_.capacity() * 2), kMaxLength);
    // A script that makes large buffers in a loop ends in a catchable #1000:
    // it is held under the ceiling on the footprint now, not let into the
    // room past it that needed data may take.
    const auto made = [](uint64_t bytes) -> std::optional<admission::Buffer<uint8_t>> {
        if (bytes >= kAskFootprintFrom && !pennon_memory::admits_script_block(bytes, kByteArrayBytes))
            return std::nullopt;
        return admission::try_with_capacity_bytes(static_cast<size_t>(bytes), kByteArrayBytes);
    };
    auto fresh = made(want);
    // Doubling is only a wish: with a capacity of 4 MiB and a need of 5, a refused 8 MiB block is
    // followed by a request for exactly 5.
    if (!fresh && want > n) fresh = made(n);
    if (!fresh) return fail(out_of_memory());
    // The size is set first so that the copy lands inside the new block's contents.
    fresh->resize(buf_.size());
    if (buf_.size() != 0) std::memcpy(fresh->data(), buf_.data(), buf_.size());
    buf_ = std::move(*fresh);
    return {};
}

Result<void> ByteArrayStorage::grow_to(uint64_t n) {
    if (n <= buf_.size()) return {};
    if (auto r = reserve(n); !r) return r;
    buf_.resize(static_cast<size_t>(n), 0);
    return {};
}

Result<void> ByteArrayStorage::set(uint64_t i, uint8_t b) {
    // The last index that passes is 2^32 - 2, whose i + 1 is exactly the cap.
    if (i >= kMaxLength) return fail(out_of_bounds());
    if (auto r = grow_to(i + 1); !r) return r;
    buf_[static_cast<size_t>(i)] = b;
    return {};
}

Result<void> ByteArrayStorage::set_length(uint64_t length) {
    if (length > buf_.size()) {
        if (auto r = grow_to(length); !r) return r;
    } else {
        buf_.resize(static_cast<size_t>(length));
    }
    // A position inside the new length stays; at 10, a cut to 4 bytes moves it to 4.
    position_ = std::min<uint64_t>(position_, length);
    return {};
}

void ByteArrayStorage::clear() noexcept {
    buf_ = {};
    position_ = 0;
}

std::expected<std::span<const uint8_t>, ByteArrayError> ByteArrayStorage::read_bytes(uint64_t n) noexcept {
    // The first test keeps the unsigned subtraction from wrapping. With 5 bytes and the position
    // at 3, a read of 2 succeeds and a read of 3 fails without moving.
    if (position_ > buf_.size() || buf_.size() - position_ < n) return std::unexpected(ByteArrayError::EndOfFile);
    // The result is a view into the buffer, not a copy, so it holds only until the buffer is
    // replaced or cut.
    const std::span<const uint8_t> out = buf_.span().subspan(static_cast<size_t>(position_), static_cast<size_t>(n));
    position_ += n;
    return out;
}

Result<void> ByteArrayStorage::write_bytes(std::span<const uint8_t> b) {
    // Compared by subtraction so that a huge position cannot wrap the sum below.
    if (position_ > kMaxLength || kMaxLength - position_ < b.size()) return fail(out_of_bounds());
    const uint64_t end = position_ + b.size();
    if (auto r = reserve(end); !r) return r;
    // Only a gap before the position is zero-filled: the bytes past the
    // length are written once, straight into the room (a large body made a
    // ByteArray no longer has every page cleared first).
    if (position_ > buf_.size()) buf_.resize(static_cast<size_t>(position_), 0);
    if (!b.empty()) std::memmove(buf_.data() + position_, b.data(), b.size());
    // Overwritten bytes add no length: 5 bytes written at position 8 of a 10-byte buffer end at
    // 13, so the size grows by 3.
    if (end > buf_.size()) buf_.extend_written(static_cast<size_t>(end - buf_.size()));
    position_ = end;
    return {};
}

Result<void> ByteArrayStorage::grow_for_write(uint64_t end) {
    if (end > kMaxLength) return fail(out_of_bounds());
    return grow_to(end);
}

Result<void> ByteArrayStorage::write_at_within(uint64_t start, uint64_t n, uint64_t dest) {
    if (start > buf_.size() || buf_.size() - start < n) return fail(byte_array_error_to_avm(ByteArrayError::EndOfFile));
    if (dest > kMaxLength || kMaxLength - dest < n) return fail(out_of_bounds());
    // Growth may move the buffer to another block, so the source is kept as an offset and both
    // pointers are formed afterwards.
    if (dest + n > buf_.size())
        if (auto r = set_length(dest + n); !r) return r;
    // The ranges may overlap, as when bytes 0 to 3 are copied to offset 2, which memcpy does not
    // allow.
    if (n != 0) std::memmove(buf_.data() + dest, buf_.data() + start, static_cast<size_t>(n));
    return {};
}

}  // namespace pennon_core::avm2
