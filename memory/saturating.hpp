#pragma once
// Saturating arithmetic on byte counts.
#include <cstdint>
#include <limits>

namespace pennon_memory::saturating {

inline constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t add(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? MAX : r;
}
constexpr std::uint64_t sub(std::uint64_t a, std::uint64_t b) noexcept { return a > b ? a - b : 0; }
constexpr std::uint64_t mul(std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? MAX : r;
}

// MB for messages: the requested size rounds up, every other figure down.
constexpr std::uint64_t mb_down(std::uint64_t bytes) noexcept { return bytes >> 20; }
constexpr std::uint64_t mb_up(std::uint64_t bytes) noexcept {
    return (bytes >> 20) + ((bytes & ((1u << 20) - 1)) != 0);
}
inline double mb(std::uint64_t bytes) noexcept { return static_cast<double>(bytes) / 1048576.0; }

}  // namespace pennon_memory::saturating

namespace pennon_memory {

inline constexpr std::uint64_t MIB = 1u << 20;

}  // namespace pennon_memory
