/*
 * Wraps a double to 32 unsigned bits by its remainder: −1 leaves −1, and adding 2^32 gives
 * 4294967295.
 */
#include "core/scripting/ecma_conversions.hpp"

namespace pennon_core::ecma_conversions {

std::uint32_t f64_to_wrapping_u32_full(double x) noexcept {
    // fmod of an infinity would be NaN, which has no integer.
    if (!std::isfinite(x)) return 0;
    constexpr double kTwo32 = 4294967296.0;
    double t = std::trunc(x);
    double r = std::fmod(t, kTwo32);  // exact, with the sign of t
    if (r < 0) r += kTwo32;
    if (r < 0) r = 0;
    if (r > 4294967295.0) r = 4294967295.0;
    return static_cast<std::uint32_t>(r);
}

}  // namespace pennon_core::ecma_conversions
