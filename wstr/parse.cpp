// Integer and float parsing by Flash's strict rules.
#include "wstr/parse.hpp"

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace pennon_wstr {

namespace {

// Turns strings into integers or doubles, failing unless the whole string is a number. For
// integers, from_wstr_radix handles the sign, digit_value gives each unit a value from 0 to 35 or
// -1, and an Acc specialisation adds the digit by the overflow rule of the result type. For
// doubles, the text is filtered to ASCII and handed to std::from_chars, whose grammar is narrowed
// beforehand. When from_chars reports a value out of range, leading_exponent decides between
// infinity and zero.
int digit_value(uint16_t u) noexcept {
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'z') return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    return -1;
}

// Accumulation rules per result type: checked types report overflow, wrapping
// ones work modulo 2^bits in unsigned arithmetic.
template <class T>
struct Acc;

// Negative numbers are built downwards by subtracting digits, because the minimum has no positive
// counterpart: -214748364 * 10 - 8 reaches -2147483648 without overflow.
template <>
struct Acc<int32_t> {
    static constexpr bool allows_minus = true;
    int32_t v = 0;
    bool step(uint32_t radix, int digit, bool negative) noexcept {
        int32_t t;
        if (__builtin_mul_overflow(v, static_cast<int32_t>(radix), &t)) return false;
        // On overflow v already holds a wrapped value, so the accumulator must not be read after a
        // false return.
        if (negative ? __builtin_sub_overflow(t, digit, &v) : __builtin_add_overflow(t, digit, &v)) {
            return false;
        }
        return true;
    }
    int32_t get() const noexcept { return v; }
};

template <>
struct Acc<uint32_t> {
    // A minus sign is refused before a digit is read, so "-0" fails too.
    static constexpr bool allows_minus = false;
    uint32_t v = 0;
    bool step(uint32_t radix, int digit, bool) noexcept {
        uint32_t t;
        if (__builtin_mul_overflow(v, radix, &t)) return false;
        return !__builtin_add_overflow(t, static_cast<uint32_t>(digit), &v);
    }
    uint32_t get() const noexcept { return v; }
};

template <>
struct Acc<Wrapping<uint16_t>> {
    static constexpr bool allows_minus = true;
    uint16_t v = 0;
    bool step(uint32_t radix, int digit, bool negative) noexcept {
        // Widened to unsigned 32 bits, the product can't overflow: 65535 * 36 is 2359260. Cutting
        // back to 16 bits then wraps, so "65537" gives 1 and "-1" gives 65535.
        const uint32_t t = uint32_t{v} * radix;
        v = static_cast<uint16_t>(negative ? t - uint32_t(digit) : t + uint32_t(digit));
        return true;
    }
    Wrapping<uint16_t> get() const noexcept { return {v}; }
};

template <>
struct Acc<Wrapping<int32_t>> {
    static constexpr bool allows_minus = true;
    uint32_t v = 0;
    bool step(uint32_t radix, int digit, bool negative) noexcept {
        const uint32_t t = v * radix;
        v = negative ? t - uint32_t(digit) : t + uint32_t(digit);
        return true;
    }
    // Reinterprets the wrapped bits as signed: "4294967295" gives -1.
    Wrapping<int32_t> get() const noexcept { return {static_cast<int32_t>(v)}; }
};

// The decimal exponent of the leading non-zero digit of an ASCII decimal number
// (saturating), used to tell overflow from underflow.
int64_t leading_exponent(std::string_view s) {
    // Expects text that from_chars has consumed in full, since the exponent digits are used
    // without a check. "123e400" gives 2 + 400 = 402, and "0.001e-400" gives -3 - 400 = -403.
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    int64_t int_digits = 0;
    int64_t pos = 0;  // position of the first non-zero digit relative to the point
    bool found = false;
    bool after_point = false;
    int64_t frac_index = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            after_point = true;
            continue;
        }
        if (c == 'e' || c == 'E') break;
        if (!after_point) {
            ++int_digits;
            // pos is minus the ordinal of this digit, while int_digits goes on counting. In "123"
            // they end as -1 and 3, which makes the lead 2.
            if (!found && c != '0') found = true, pos = -int_digits;
        } else {
            ++frac_index;
            if (!found && c != '0') found = true, pos = -(int_digits + frac_index);
        }
    }
    // Exponent of the first significant digit: int_digits + pos - 1 + exp.
    const int64_t lead = found ? int_digits + pos : 0;
    int64_t exp = 0;
    if (i < s.size()) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
        for (; i < s.size(); ++i) {
            // Once exp reaches a billion further digits are dropped, so a very long exponent can't
            // overflow int64_t and keeps its sign and rough size.
            if (exp < 1'000'000'000) exp = exp * 10 + (s[i] - '0');
        }
        if (neg) exp = -exp;
    }
    return lead + exp;
}

}  // namespace

namespace int_parse {

// The radix itself isn't checked; callers must keep it within 2 to 36. One leading sign is taken,
// and a second one fails as a non-digit.
template <class T>
std::expected<T, ParseNumError> from_wstr_radix(WStr s, uint32_t radix) {
    const uint32_t n = s.len();
    if (n == 0) return std::unexpected(ParseNumError{});
    uint32_t i = 0;
    bool negative = false;
    if (s.at(0) == '+') {
        i = 1;
    } else if (s.at(0) == '-') {
        if (!Acc<T>::allows_minus) return std::unexpected(ParseNumError{});
        negative = true;
        i = 1;
    }
    // A sign with no digits is not a number.
    if (i == n) return std::unexpected(ParseNumError{});
    Acc<T> acc;
    for (; i < n; ++i) {
        const int d = digit_value(s.at(i));
        if (d < 0 || static_cast<uint32_t>(d) >= radix) return std::unexpected(ParseNumError{});
        if (!acc.step(radix, d, negative)) return std::unexpected(ParseNumError{});
    }
    return acc.get();
}

// The template body is only in this source file, so a further result type needs both an Acc
// specialisation and an instantiation here.
template std::expected<int32_t, ParseNumError> from_wstr_radix<int32_t>(WStr, uint32_t);
template std::expected<uint32_t, ParseNumError> from_wstr_radix<uint32_t>(WStr, uint32_t);
template std::expected<Wrapping<uint16_t>, ParseNumError> from_wstr_radix<Wrapping<uint16_t>>(WStr, uint32_t);
template std::expected<Wrapping<int32_t>, ParseNumError> from_wstr_radix<Wrapping<int32_t>>(WStr, uint32_t);

}  // namespace int_parse

std::expected<double, ParseNumError> FromWStr<double>::from_wstr(WStr s) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const uint32_t n = s.len();
    std::string text;
    text.reserve(n);
    for (uint16_t u : s) {
        const bool ok = (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E' ||
                        u == 'N' || u == 'a' || u == 'i' || u == 'n' || u == 'f';
        // Must come before the narrowing cast: U+0131 would otherwise be cut to 0x31 and read as
        // '1'.
        if (!ok) return std::unexpected(ParseNumError{});
        text.push_back(static_cast<char>(u));
    }
    std::string_view t = text;
    if (t == "NaN" || t == "+NaN" || t == "-NaN") return std::numeric_limits<double>::quiet_NaN();
    if (t == "inf" || t == "+inf") return inf;
    if (t == "-inf") return -inf;
    // Past the exact words, only digits, signs, points and exponent marks.
    for (char c : t) {
        // from_chars would itself accept spellings such as "nan" or "inf" in other letter cases,
        // so leftover letters are refused first.
        if (c == 'N' || c == 'a' || c == 'i' || c == 'n' || c == 'f') {
            return std::unexpected(ParseNumError{});
        }
    }
    // from_chars takes no leading plus sign.
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        // Without this check "+-5" would pass as -5, because from_chars accepts a minus sign.
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) return std::unexpected(ParseNumError{});
    }
    if (t.empty()) return std::unexpected(ParseNumError{});
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Tested before the range error, so an overflowing number with trailing text, such as
    // "1e999-", fails instead of giving infinity.
    if (end != t.data() + t.size()) return std::unexpected(ParseNumError{});
    if (ec == std::errc::result_out_of_range) {
        const bool neg = t[0] == '-';
        // from_chars reports overflow and underflow alike and leaves value untouched. Doubles run
        // out near exponents 308 and -324, so the sign of the exponent is enough: "1e400" gives
        // infinity and "-1e-400" gives -0.0.
        if (leading_exponent(t) > 0) return neg ? -inf : inf;
        return neg ? -0.0 : 0.0;
    }
    if (ec != std::errc()) return std::unexpected(ParseNumError{});
    return value;
}

}  // namespace pennon_wstr
