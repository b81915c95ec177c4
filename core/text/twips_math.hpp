#pragma once
// Twips arithmetic of layout: sums in 64 bits saturated to the i32 range, and
// float-to-Twips conversions that truncate, read NaN as 0 and saturate.
#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/value_types.hpp"

namespace pennon_text {

inline std::int32_t sat32(std::int64_t v) noexcept {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

inline std::int32_t add32(std::int64_t a, std::int64_t b) noexcept { return sat32(a + b); }

inline std::int32_t trunc32(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Points (or pixels) to Twips, truncated.
inline std::int32_t to_twips(double v) noexcept { return swf::Twips::from_pixels(v).get(); }

inline std::int32_t round_half_away(double v) noexcept { return trunc32(std::round(v)); }

}  // namespace pennon_text
