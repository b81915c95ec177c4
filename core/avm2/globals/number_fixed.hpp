#pragma once
// toFixed read off the exact value. The general path takes the shortest
// digits within margins narrowed by the places, then rounds them half up;
// wherever those digits run past the first dropped place they are the exact
// value's own, and the text is the exact value rounded half up, which one
// 128-bit product gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_core::avm2::globals {

// Room for any text fixed_by_product writes.
inline constexpr size_t kFixedProductMax = 48;

// toFixed's text of n at `places` (0..20) into `out`, its length; nothing
// for zero, NaN and the infinities, and where only the general path decides
// (magnitudes from 2^52
// up, below 10^-places, subnormals, and values within the narrowed margins
// of the first dropped place that do not end there).
std::optional<size_t> fixed_by_product(double n, int places, char* out) noexcept;

// toFixed's text of a finite n at `places` (0..20): the product's where it
// decides, else the digits'. `swf_version` decides the older forms.
std::string fixed_text(double n, int places, uint8_t swf_version);
// The text from the shortest digits alone: what the product must agree with.
std::string fixed_by_digits(double n, int places, uint8_t swf_version);

}  // namespace pennon_core::avm2::globals
