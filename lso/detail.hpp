#pragma once
// Helpers shared by the readers and writers of this package (not part of its interface).
#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <utility>
#include <vector>

#include "base/try.hpp"
#include "lso/stack.hpp"
#include "lso/value.hpp"

namespace lso_codec::detail {

using Buf = std::vector<std::uint8_t>;

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) { return (std::uint64_t{be32(p)} << 32) | be32(p + 4); }
inline double f64(const std::uint8_t* p) { return std::bit_cast<double>(be64(p)); }

inline void put8(Buf& b, std::uint8_t v) { b.push_back(v); }
inline void put16(Buf& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Buf& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}
inline void put64(Buf& b, std::uint64_t v) {
    put32(b, static_cast<std::uint32_t>(v >> 32));
    put32(b, static_cast<std::uint32_t>(v));
}
inline void putf64(Buf& b, double v) { put64(b, std::bit_cast<std::uint64_t>(v)); }
inline void put_bytes(Buf& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// The value a parse step read, moving `in` past it:
//   SharedStr name = PENNON_TRY(advance(in, parse_text(in)));
template <class T>
std::expected<T, Error> advance(Bytes& in, Parsed<T> step) {
    PENNON_TRY_VOID(step);
    in = step->first;
    return std::move(step->second);
}

inline std::string_view chars(Bytes b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Counts nesting on entry to a reader and leaves it on every way out.
struct DepthGuard {
    std::size_t& depth;
    explicit DepthGuard(std::size_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool too_deep() const { return depth > MAX_NESTING || free_stack() < MIN_FREE_STACK; }
};

}  // namespace lso_codec::detail
