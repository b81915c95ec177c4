#pragma once
// Script numbers to the units the display list keeps: pixels to twips and
// back, and the 16-bit saturation of colour-transform parts.
#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/value_types.hpp"

namespace pennon_rules {

// Pixels to twips: × 20, cut toward zero, clamped to the signed 32-bit
// range; NaN gives 0. Both machines' positions and sizes.
std::int32_t pixels_to_twips(double pixels) noexcept;
double twips_to_pixels(std::int32_t twips) noexcept;

// AVM1's _x and _y: pixels_to_twips, except that an infinity of either sign
// lands on the lowest coordinate (AVM2 clamps +∞ to the highest). Inline:
// every store of a clip's position takes it.
inline std::int32_t avm1_position_twips(double pixels) noexcept {
    if (std::isinf(pixels)) return std::numeric_limits<std::int32_t>::min();
    return swf::Twips::from_pixels(pixels).get();
}

// Cut toward zero and clamped to the signed 16-bit range; NaN gives 0. The
// colour-transform parts of both machines (multipliers already × 256).
std::int16_t saturating_i16(double v) noexcept;

// AVM1's Color.setTransform parts: NaN and infinities give 0, else cut
// toward zero and kept modulo 65536 as signed (AVM2's ColorTransform and
// AVM1's flash.geom.Transform saturate instead).
std::int16_t avm1_wrapping_i16(double v) noexcept;

// Cut toward zero and clamped to the signed 32-bit range; NaN gives 0.
std::int32_t saturating_i32(double v) noexcept;

// A number as 8.8 fixed-point bits: saturating_i16(v × 256). Alpha, focal
// points and miter limits of both machines.
std::int16_t fixed8_bits(double v) noexcept;

}  // namespace pennon_rules
