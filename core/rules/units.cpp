/*
 * Turns script numbers into display-list units and back; the saturating conversions share
 * clamp_cut, while AVM1's colour parts wrap.
 */
#include "core/rules/units.hpp"

#include <cmath>
#include <limits>

#include "swf/value_types.hpp"

namespace pennon_rules {

namespace {

// Cut toward zero and clamped to [lo, hi]; NaN gives 0.
std::int32_t clamp_cut(double v, double lo, double hi) noexcept {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v <= lo) return static_cast<std::int32_t>(lo);
    if (v >= hi) return static_cast<std::int32_t>(hi);
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t pixels_to_twips(double pixels) noexcept { return swf::Twips::from_pixels(pixels).get(); }

double twips_to_pixels(std::int32_t twips) noexcept { return swf::Twips{twips}.to_pixels(); }

std::int16_t saturating_i16(double v) noexcept { return static_cast<std::int16_t>(clamp_cut(v, -32768.0, 32767.0)); }

std::int16_t avm1_wrapping_i16(double v) noexcept {
    if (!std::isfinite(v)) return 0;
    // The signed 64-bit step lets a negative remainder convert with defined wrapping: −32769
    // becomes 32767 through the unsigned 16-bit value.
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::int64_t>(std::fmod(std::trunc(v), 65536.0))));
}

std::int32_t saturating_i32(double v) noexcept { return clamp_cut(v, -2147483648.0, 2147483647.0); }

std::int16_t fixed8_bits(double v) noexcept { return saturating_i16(v * 256.0); }

}  // namespace pennon_rules
