#pragma once
// The AVM1 object window's number texts: a value as its label shows it, and
// the text typed in the number editor read back.
#include <expected>
#include <string>
#include <string_view>

namespace pennon_debug_ui {

// The shortest decimal form that reads back to the same value, never with an
// exponent: "NaN", "inf", "-inf" and "-0" for the special values.
std::string avm1_number_text(double value);
// A decimal float literal: optional sign, digits with an optional fraction
// and exponent, or "inf", "infinity", "nan" in any letter case; no blanks.
// The error says why not ("cannot parse float from empty string" or
// "invalid float literal").
std::expected<double, std::string> parse_float_literal(std::string_view text);

}  // namespace pennon_debug_ui
