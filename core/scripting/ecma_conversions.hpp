#pragma once
// Number conversions both script machines must get exactly right.
#include <cmath>
#include <cstdint>

namespace pennon_core::ecma_conversions {

// ToUint32 for every input: NaN and infinities give 0, the rest wrap modulo 2^32.
std::uint32_t f64_to_wrapping_u32_full(double x) noexcept;

inline std::uint32_t f64_to_wrapping_u32(double x) noexcept {
    // Most values are small: one range test and one truncation.
    if (std::fabs(x) < 9223372036854775808.0)
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
    return f64_to_wrapping_u32_full(x);
}

inline std::int32_t f64_to_wrapping_i32(double x) noexcept { return static_cast<std::int32_t>(f64_to_wrapping_u32(x)); }

}  // namespace pennon_core::ecma_conversions
