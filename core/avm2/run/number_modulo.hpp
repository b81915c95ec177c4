#pragma once
// The remainder of a Number by a Number, as fmod gives it: games take
// remainders of integral doubles beyond 32 bits every frame (random number
// generators, wrapping positions), which an integer division answers exactly
// and several times faster than the library's bit-by-bit reduction.
#include <cmath>
#include <cstdint>

namespace pennon_core::avm2 {

[[gnu::always_inline]] inline double number_modulo(double x, double y) noexcept {
    // Both integral and within 2^53 (so exact as 64-bit integers), y not zero.
    constexpr double kExact = 9007199254740992.0;
    if (std::fabs(x) < kExact && std::fabs(y) < kExact && y != 0.0 && std::trunc(x) == x && std::trunc(y) == y) {
        const auto r = static_cast<std::int64_t>(x) % static_cast<std::int64_t>(y);
        // The dividend's sign, a zero from a negative dividend (or -0) negative.
        return r == 0 ? std::copysign(0.0, x) : static_cast<double>(r);
    }
    return std::fmod(x, y);
}

}  // namespace pennon_core::avm2
