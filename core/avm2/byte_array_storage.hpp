#pragma once
// The byte buffer behind a ByteArray: contents, a position that may lie past
// the end, the byte order and the object encoding. Growth asks memory
// admission and never aborts; the length never passes 2^32 - 1.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/avm2/error.hpp"
#include "memory/admission.hpp"

namespace pennon_core::avm2 {

enum class Endian : uint8_t { Big, Little };
enum class ObjectEncoding : uint8_t { Amf0 = 0, Amf3 = 3 };

enum class ByteArrayError : uint8_t { EndOfFile, IndexOutOfBounds };
std::string_view byte_array_error_name(ByteArrayError e) noexcept;
// EOFError #2030 or RangeError #2006.
Error byte_array_error_to_avm(ByteArrayError e);

// What a ByteArray's growth is named in a memory refusal.
inline constexpr std::string_view kByteArrayBytes = "a ByteArray's bytes";

enum class CompressionAlgorithm : uint8_t { Zlib, Deflate, Lzma };
// Exactly "zlib", "deflate" or "lzma".
std::optional<CompressionAlgorithm> compression_algorithm(std::u16string_view name) noexcept;

class ByteArrayStorage {
public:
    static constexpr uint64_t kMaxLength = 0xFFFF'FFFFu;

    explicit ByteArrayStorage(ObjectEncoding encoding = ObjectEncoding::Amf3) noexcept : encoding_(encoding) {}
    // Over a copy of the bytes; none when the memory cannot be had.
    static std::optional<ByteArrayStorage> from_bytes(std::span<const uint8_t> bytes, ObjectEncoding encoding);
    // Over the block itself (no copy), position 0; none past the length cap.
    static std::optional<ByteArrayStorage> adopting(pennon_memory::admission::Buffer<uint8_t> bytes,
                                                    ObjectEncoding encoding) noexcept;

    std::span<const uint8_t> bytes() const noexcept { return buf_.span(); }
    // In-place stores that keep the length (domain memory).
    std::span<uint8_t> bytes_mut() noexcept { return buf_.span(); }
    size_t length() const noexcept { return buf_.size(); }
    uint64_t position() const noexcept { return position_; }
    void set_position(uint64_t p) noexcept { position_ = p; }
    Endian endian() const noexcept { return endian_; }
    void set_endian(Endian e) noexcept { endian_ = e; }
    ObjectEncoding object_encoding() const noexcept { return encoding_; }
    void set_object_encoding(ObjectEncoding e) noexcept { encoding_ = e; }
    // Length minus position, 0 past the end.
    uint64_t bytes_available() const noexcept { return position_ < length() ? length() - position_ : 0; }

    std::optional<uint8_t> get(uint64_t i) const noexcept {
        return i < length() ? std::optional<uint8_t>(buf_[i]) : std::nullopt;
    }
    // Grows with zero bytes to i + 1 when needed, then stores; the position
    // stays. RangeError #2006 past the length cap, #1000 when memory is
    // refused; the buffer is unchanged on failure.
    Result<void> set(uint64_t i, uint8_t b);
    // Grows with zero bytes or cuts; the position becomes at most the length.
    Result<void> set_length(uint64_t length);
    // Length and position 0, memory released; order and encoding kept.
    void clear() noexcept;

    // The n bytes at the position, advancing it; EndOfFile leaves it.
    std::expected<std::span<const uint8_t>, ByteArrayError> read_bytes(uint64_t n) noexcept;
    // Stores at the position (growing as needed) and advances it.
    Result<void> write_bytes(std::span<const uint8_t> b);

    // Fixed-width values in the byte order: an inline bounds check and a
    // load or store, no allocation unless a write grows the buffer.
    template <class T>
    std::expected<T, ByteArrayError> read_fixed() noexcept {
        if (position_ > buf_.size() || buf_.size() - position_ < sizeof(T)) [[unlikely]]
            return std::unexpected(ByteArrayError::EndOfFile);
        T v;
        std::memcpy(&v, buf_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return in_order(v);
    }
    template <class T>
    Result<void> write_fixed(T v) {
        const uint64_t end = position_ + sizeof(T);
        if (end > buf_.size()) [[unlikely]] {
            if (end > buf_.capacity()) {
                if (auto r = grow_for_write(end); !r) return r;
            } else {
                buf_.resize(static_cast<size_t>(end), 0);
            }
        }
        v = in_order(v);
        std::memcpy(buf_.data() + position_, &v, sizeof(T));
        position_ = end;
        return {};
    }

    std::expected<uint8_t, ByteArrayError> read_u8() noexcept { return read_fixed<uint8_t>(); }
    std::expected<uint16_t, ByteArrayError> read_u16() noexcept { return read_fixed<uint16_t>(); }
    std::expected<uint32_t, ByteArrayError> read_u32() noexcept { return read_fixed<uint32_t>(); }
    std::expected<float, ByteArrayError> read_f32() noexcept { return read_fixed<float>(); }
    std::expected<double, ByteArrayError> read_f64() noexcept { return read_fixed<double>(); }
    Result<void> write_u8(uint8_t v) { return write_fixed(v); }
    Result<void> write_u16(uint16_t v) { return write_fixed(v); }
    Result<void> write_u32(uint32_t v) { return write_fixed(v); }
    Result<void> write_f32(float v) { return write_fixed(v); }
    Result<void> write_f64(double v) { return write_fixed(v); }

    // Copies [start, start + n) to dest within this buffer as one move that
    // allows overlap; grows with zero bytes (the position clamped as the
    // length setter does). EOFError #2030 when the source passes the
    // length, RangeError #2006 when the destination passes 2^32 - 1, #1000
    // when memory is refused; nothing changes then. The position stays.
    Result<void> write_at_within(uint64_t start, uint64_t n, uint64_t dest);

    // The whole buffer replaced by its compressed form, position at the end.
    // Output grows through memory admission: RangeError #2006 past 2^32 - 1
    // bytes, #1000 when refused; the buffer is unchanged then.
    Result<void> compress(CompressionAlgorithm a);
    // The whole buffer replaced by its decoded form, position 0; IOError
    // #2058 when the stream is corrupt, RangeError #2006 when the output
    // would pass 2^32 - 1 bytes, #1000 when memory is refused; the buffer is
    // unchanged on every failure. On success, the decoded length.
    Result<uint64_t> decompress(CompressionAlgorithm a);
    // Takes over a buffer as the whole content (compression's results).
    void replace_with(pennon_memory::admission::Buffer<uint8_t> bytes) noexcept {
        buf_ = std::move(bytes);
        position_ = 0;
    }

private:
    // Capacity for at least n bytes (n within the cap); contents kept.
    Result<void> reserve(uint64_t n);
    Result<void> grow_to(uint64_t n);
    // Growth for a write ending at `end`: RangeError past the cap.
    Result<void> grow_for_write(uint64_t end);
    template <class T>
    T in_order(T v) const noexcept {
        if ((endian_ == Endian::Little) == (std::endian::native == std::endian::little) || sizeof(T) == 1) return v;
        if constexpr (sizeof(T) == 1) {
            return v;
        } else {
            using U =
                std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
            return std::bit_cast<T>(std::byteswap(std::bit_cast<U>(v)));
        }
    }

    pennon_memory::admission::Buffer<uint8_t> buf_;
    uint64_t position_ = 0;
    Endian endian_ = Endian::Big;
    ObjectEncoding encoding_;
};

}  // namespace pennon_core::avm2
