#pragma once
// The AVM1 object window's number texts: a value as its label shows it, and
// the text typed in the number editor read back.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pennon_debug_ui {

// The shortest decimal form that reads back to the same value, never with an
// exponent: "NaN", "inf", "-inf" and "-0" for the special values.
std::string avm1_number_text(double value);
// Why a text is not a float literal: "cannot parse float from empty string"
// or "invalid float literal".
enum class FloatLiteralError : std::uint8_t { Empty, Invalid };

// A decimal float literal: optional sign, digits with an optional fraction
// and exponent, or "inf", "infinity", "nan" in any letter case; no blanks.
std::expected<double, FloatLiteralError> parse_float_literal(std::string_view text);

}  // namespace pennon_debug_ui

template <>
struct fmt::formatter<pennon_debug_ui::FloatLiteralError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_debug_ui::FloatLiteralError e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e == pennon_debug_ui::FloatLiteralError::Empty
                                                            ? "cannot parse float from empty string"
                                                            : "invalid float literal",
                                                        ctx);
    }
};
