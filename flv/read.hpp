#pragma once
// Reading at a caller-held position in bytes that may still be growing.
#include <cstdint>
#include <expected>
#include <span>

#include "flv/error.hpp"

namespace flv_reader {

using Bytes = std::span<const std::uint8_t>;  // a view into the stream's buffer
template <class T>
using Result = std::expected<T, error::Error>;

namespace detail {

// Whether n bytes are present at pos.
inline bool has(Bytes in, std::uint64_t pos, std::uint64_t n) { return pos <= in.size() && in.size() - pos >= n; }
inline std::uint16_t u16(Bytes in, std::uint64_t p) { return static_cast<std::uint16_t>((in[p] << 8) | in[p + 1]); }
inline std::uint32_t u24(Bytes in, std::uint64_t p) {
    return (std::uint32_t{in[p]} << 16) | (std::uint32_t{in[p + 1]} << 8) | in[p + 2];
}
inline std::uint32_t u32(Bytes in, std::uint64_t p) { return (std::uint32_t{u16(in, p)} << 16) | u16(in, p + 2); }
inline Bytes view(Bytes in, std::uint64_t p, std::uint64_t n) { return in.subspan(p, n); }

}  // namespace detail
}  // namespace flv_reader
