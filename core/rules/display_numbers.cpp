/*
 * Stateless conversions between script numbers and stored display or sound values, where AVM1 and
 * AVM2 part ways mainly on infinite and oversized input.
 */
#include "core/rules/display_numbers.hpp"

#include <cmath>
#include <limits>

#include "core/rules/units.hpp"

namespace pennon_rules {

double rotation_into_range(double degrees) noexcept {
    // fmod is exact: angles within a turn are their own remainder.
    const double g = degrees > -360.0 && degrees < 360.0 ? degrees : std::fmod(degrees, 360.0);
    // The remainder lies strictly within one turn, so a single correction suffices: 270 becomes
    // -90, while 180 and -180 stay.
    if (g < -180.0) return g + 360.0;
    if (g > 180.0) return g - 360.0;
    return g;
}

std::int16_t alpha_to_multiplier(double alpha) noexcept { return fixed8_bits(alpha); }

std::int16_t avm1_alpha_to_multiplier(double percent) noexcept {
    if (std::isinf(percent)) return 0;
    // 50 per cent gives 50 / 100 × 256 = 128.
    return saturating_i16(percent / 100.0 * 256.0);
}

double multiplier_fraction(std::int16_t bits) noexcept { return bits / 256.0; }

bool size_accepted(double size) noexcept { return size >= 0; }

std::int32_t sound_percent(double factor) noexcept { return saturating_i32(factor * 100.0); }

std::int32_t avm1_sound_level(double percent) noexcept {
    // NaN would pass both range comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(percent)) return 0;
    if (percent < -2147483648.0 || percent > 2147483647.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(percent));
}

}  // namespace pennon_rules
