#pragma once
// Display properties' numbers as scripts give them to their stored forms:
// rotations brought into range, alpha to the 8.8 multiplier and back, sound
// factors to per cent. AVM1 speaks in per cent where AVM2 speaks in
// fractions; those rules stand side by side, named by machine.
#include <cstdint>

namespace pennon_rules {

// The rotation setter of both machines: degrees brought into [−180, 180]
// by the remainder of a turn (−0 stays −0; NaN and infinities give NaN).
double rotation_into_range(double degrees) noexcept;

// Alpha to the 8.8 multiplier, cut toward zero and clamped to 16 bits.
// AVM2 (alpha, a fraction): value × 256; NaN gives 0, infinities clamp.
std::int16_t alpha_to_multiplier(double alpha) noexcept;
// AVM1 (_alpha, per cent): value / 100 × 256; NaN and infinities give 0.
std::int16_t avm1_alpha_to_multiplier(double percent) noexcept;

// A colour-transform multiplier (alpha among them) as scripts read it:
// AVM2 and AVM1's flash.geom as a fraction, AVM1's _alpha and Color as per cent.
double multiplier_fraction(std::int16_t bits) noexcept;
inline double avm1_multiplier_percent(std::int16_t bits) noexcept { return bits / 256.0 * 100.0; }

// Sizes set by width and height (_width and _height): negative and NaN
// sizes are ignored by both machines.
bool size_accepted(double size) noexcept;

// Sound levels as the display object's per-cent value.
// AVM2 (a SoundTransform factor): × 100, cut toward zero, clamped to the
// signed 32-bit range; NaN gives 0.
std::int32_t sound_percent(double factor) noexcept;
// AVM1 (setVolume and setPan, already per cent): cut toward zero; NaN gives
// 0; outside the signed 32-bit range (infinities too) the lowest value.
std::int32_t avm1_sound_level(double percent) noexcept;

}  // namespace pennon_rules
