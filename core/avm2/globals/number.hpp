#pragma once
// Number's instance natives (shared by int and uint): toString with a radix,
// valueOf, and the three formatters toExponential, toFixed, toPrecision.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/avm2/native_tables.hpp"

namespace pennon_core::avm2::globals {

enum class ConvertMode : uint8_t { Exponential = 0, Fixed = 1, Precision = 2 };

// The text of n in the mode, or nothing when the precision is out of range
// (the caller raises #1002). `swf_version` decides toFixed's older forms.
std::optional<std::string> convert_number(double n, int32_t precision, ConvertMode mode, uint8_t swf_version);
// The integer part of |n| in the radix (2..36, not 10), "-" before it.
std::string radix_text(double n, uint32_t radix);

}  // namespace pennon_core::avm2::globals
