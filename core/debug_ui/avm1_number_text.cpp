#include "core/debug_ui/avm1_number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/text.hpp"

namespace pennon_debug_ui {

namespace {

bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

// Past the range of a double: infinity when the literal's magnitude is above
// one, zero when below. `body` is checked already.
double out_of_range_value(std::string_view body) {
    long long digits_before_point = 0;
    long long first_nonzero = 0;  // the power of ten of the first digit that is not 0
    bool seen_nonzero = false, after_point = false;
    long long position = 0;
    std::size_t i = 0;
    for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
        if (body[i] == '.') {
            after_point = true;
            continue;
        }
        if (!after_point) ++digits_before_point;
        if (!seen_nonzero && body[i] != '0') {
            seen_nonzero = true;
            first_nonzero = position;
        }
        ++position;
    }
    if (!seen_nonzero) return 0.0;
    long long exponent = 0;
    if (i < body.size()) {
        ++i;
        bool negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
        for (; i < body.size(); ++i) exponent = std::min<long long>(exponent * 10 + (body[i] - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
    }
    const long long magnitude = digits_before_point - first_nonzero + exponent;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::string avm1_number_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Fixed notation in the shortest form that reads back: up to 309 integer
    // digits, or 324 after the point for the smallest values.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "NaN";
    return std::string(buffer, end);
}

std::expected<double, FloatLiteralError> parse_float_literal(std::string_view text) {
    if (text.empty()) return std::unexpected(FloatLiteralError::Empty);
    constexpr auto invalid = FloatLiteralError::Invalid;
    bool negative = false;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (pennon::equals_ignoring_ascii_case(body, "inf") || pennon::equals_ignoring_ascii_case(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (pennon::equals_ignoring_ascii_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
    // digits [. digits] [e [sign] digits], with at least one digit before the exponent.
    std::size_t i = 0, mantissa_digits = 0;
    while (i < body.size() && is_digit_char(body[i])) ++i, ++mantissa_digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit_char(body[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return std::unexpected(invalid);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < body.size() && is_digit_char(body[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::unexpected(invalid);
    }
    if (i != body.size()) return std::unexpected(invalid);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) value = out_of_range_value(body);
    else if (ec != std::errc() || end != body.data() + body.size()) return std::unexpected(invalid);
    return negative ? -value : value;
}

}  // namespace pennon_debug_ui
