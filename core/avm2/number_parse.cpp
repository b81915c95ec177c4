#include "core/avm2/number_parse.hpp"

#include <double-conversion/strtod.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace pennon_core::avm2 {

namespace {

// Exponent digits accumulate to this bound and stop there: far past every
// double, and without the wrap-around of 32-bit accumulation.
constexpr int32_t EXPONENT_LIMIT = 1'000'000;
// Digits past this many significant ones read as zero.
constexpr int MAX_SIGNIFICANT = 800;
// Integers of up to this many digits are exact in plain double arithmetic.
constexpr int PLAIN_DIGITS = 15;

bool is_digit(uint16_t u) noexcept { return u >= '0' && u <= '9'; }

bool is_space(uint16_t u, bool wide) noexcept {
    if ((u >= 9 && u <= 13) || u == 32) return true;
    if (!wide) return false;
    return (u >= 0x2000 && u <= 0x200B) || u == 0x2028 || u == 0x2029 || u == 0x205F || u == 0x3000;
}

// 10^k by binary exponentiation in double arithmetic: the rounding of this
// exact method is part of the results.
double pow10(int32_t k) noexcept {
    double r = 1.0, b = 10.0;
    for (uint32_t bits = static_cast<uint32_t>(k); bits != 0; bits >>= 1) {
        if (bits & 1) r *= b;
        b *= b;
    }
    return r;
}

// A cursor over a view.
struct Cursor {
    WStr s;
    uint32_t i = 0;
    bool more() const noexcept { return i < s.len(); }
    uint16_t peek() const noexcept { return s.at(i); }
    bool take(uint16_t u) noexcept {
        if (more() && peek() == u) {
            ++i;
            return true;
        }
        return false;
    }
    void skip_spaces() noexcept {
        while (more() && is_space(peek(), s.is_wide())) ++i;
    }
    // "+" or "-"; true for "-".
    bool sign() noexcept {
        if (take('-')) return true;
        take('+');
        return false;
    }
    uint32_t digits() noexcept {
        const uint32_t start = i;
        while (more() && is_digit(peek())) ++i;
        return i - start;
    }
    bool starts_with(const char* text) const noexcept {
        const uint32_t n = static_cast<uint32_t>(std::strlen(text));
        if (s.len() - i < n) return false;
        for (uint32_t k = 0; k < n; ++k)
            if (s.at(i + k) != static_cast<uint8_t>(text[k])) return false;
        return true;
    }
};

// Decimal scales past this only give zero or infinity; clamping keeps the
// arithmetic on them in range.
int32_t clamp_scale(int64_t e) noexcept {
    constexpr int64_t LIMIT = 10'000'000;
    return static_cast<int32_t>(e < -LIMIT ? -LIMIT : (e > LIMIT ? LIMIT : e));
}

double digits_to_double(const char* buf, int n, int64_t scale) noexcept {
    return double_conversion::Strtod(double_conversion::Vector<const char>(buf, n), clamp_scale(scale));
}

// The value of the scanned span: digits accumulate, each "." restarts the
// fraction count, anything else ends the scan.
double evaluate(WStr span, uint64_t digit_count, int32_t exp) noexcept {
    int64_t frac = 0;
    uint32_t end = 0;
    for (; end < span.len(); ++end) {
        const uint16_t u = span.at(end);
        if (is_digit(u)) {
            ++frac;
        } else if (u == '.') {
            frac = 0;
        } else {
            break;
        }
    }
    // Digits before the first "." are no fraction.
    bool dotted = false;
    for (uint32_t k = 0; k < end && !dotted; ++k) dotted = span.at(k) == '.';
    if (!dotted) frac = 0;
    const int64_t e_full = int64_t{exp} - frac;
    const int32_t e = clamp_scale(e_full);

    double v = 0;
    if (digit_count <= PLAIN_DIGITS) {
        for (uint32_t k = 0; k < end; ++k) {
            const uint16_t u = span.at(k);
            if (is_digit(u)) v = v * 10 + (u - '0');
        }
        if (e > 0 && v != 0) v *= pow10(e);
    } else {
        char buf[MAX_SIGNIFICANT];
        int n = 0;
        int64_t dropped = 0;
        for (uint32_t k = 0; k < end; ++k) {
            const uint16_t u = span.at(k);
            if (!is_digit(u)) continue;
            if (n == 0 && u == '0') continue;
            if (n < MAX_SIGNIFICANT) {
                buf[n++] = static_cast<char>(u);
            } else {
                ++dropped;
            }
        }
        const int32_t scale = e > 0 ? (e < 21 ? e : 21) : 0;
        v = digits_to_double(buf, n, int64_t{scale} + dropped);
        if (e > 21 && v != 0) v *= pow10(e - 21);
        if (e < 0 && std::isinf(v)) {
            // The integer of the digits alone passes the double range while the
            // number itself need not: read the digits with their real scale.
            return digits_to_double(buf, n, e_full + dropped);
        }
    }
    if (e < 0) {
        if (e >= -307) {
            v /= pow10(-e);
        } else {
            v /= pow10(-e - 307);
            v /= pow10(307);
        }
    }
    return v;
}

}  // namespace

double conversion_nan() noexcept { return std::bit_cast<double>(uint64_t{0x7FFF'FFFF'E000'0000}); }

void skip_spaces(WStr& s) noexcept {
    Cursor c{s};
    c.skip_spaces();
    s = s.slice_from(c.i);
}

std::optional<double> string_to_f64(WStr s, uint8_t swf_version, bool strict) noexcept {
    Cursor c{s};
    c.skip_spaces();
    if (!c.more()) return strict ? std::optional<double>(0.0) : std::nullopt;
    const bool negative = c.sign();
    const uint32_t after_sign = c.i;

    uint64_t count = c.digits();
    if (c.take('.')) count += c.digits();

    int32_t exp = 0;
    if (c.more() && (c.peek() == 'e' || c.peek() == 'E')) {
        ++c.i;
        const bool exp_negative = c.sign();
        if (exp_negative && !c.more()) return std::nullopt;
        while (c.more() && is_digit(c.peek())) {
            if (exp < EXPONENT_LIMIT) exp = exp * 10 + (c.peek() - '0');
            if (exp > EXPONENT_LIMIT) exp = EXPONENT_LIMIT;
            ++c.i;
        }
        if (exp_negative) exp = -exp;
    }
    const uint32_t number_end = c.i;
    c.skip_spaces();

    if (count == 0) {
        if (!c.starts_with("Infinity")) return std::nullopt;
        c.i += 8;
        if (c.more() && !is_space(c.peek(), s.is_wide())) return std::nullopt;
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (strict && c.more() && c.peek() != 0) return std::nullopt;

    const WStr span = swf_version >= 11 ? s.slice(after_sign, number_end) : s.slice_from(after_sign);
    const double v = evaluate(span, count, exp);
    return negative ? -v : v;
}

double string_to_int(WStr s, uint32_t radix, bool strict) noexcept {
    Cursor c{s};
    c.skip_spaces();
    const bool negative = c.sign();
    if ((radix == 0 || radix == 16) && (c.starts_with("0x") || c.starts_with("0X"))) {
        c.i += 2;
        radix = 16;
    } else if (radix == 0) {
        radix = 10;
    } else if (radix < 2 || radix > 36) {
        return conversion_nan();
    }
    if (!c.more()) return conversion_nan();

    double d = 0;
    uint32_t read = 0;
    for (; c.more(); ++c.i, ++read) {
        const uint16_t u = c.peek();
        uint32_t digit = 36;
        if (is_digit(u)) {
            digit = u - '0';
        } else if (u >= 'a' && u <= 'z') {
            digit = u - 'a' + 10;
        } else if (u >= 'A' && u <= 'Z') {
            digit = u - 'A' + 10;
        }
        if (digit >= radix) break;
        d = d * radix + digit;
    }
    if (read == 0) return conversion_nan();
    if (strict) {
        c.skip_spaces();
        if (c.more()) return conversion_nan();
    }
    return negative ? -d : d;
}

}  // namespace pennon_core::avm2
