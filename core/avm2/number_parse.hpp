#pragma once
// Script text to numbers: leading white space, decimal numbers with fraction,
// exponent and "Infinity", and integers in a radix.
#include <cstdint>
#include <optional>

#include "wstr/common.hpp"

namespace pennon_core::avm2 {

using pennon_wstr::WStr;

// The NaN that failed conversions give (observable through written doubles).
double conversion_nan() noexcept;

// Advances the view past leading white space.
void skip_spaces(WStr& s) noexcept;

// A decimal number as the given SWF version reads it; absent when the text
// holds no number in this form.
std::optional<double> string_to_f64(WStr s, uint8_t swf_version, bool strict) noexcept;

// An integer in a radix (0: 10, or 16 after "0x"); NaN on failure.
double string_to_int(WStr s, uint32_t radix, bool strict) noexcept;

}  // namespace pennon_core::avm2
