#include "core/avm2/number_parse.hpp"

#include <double-conversion/strtod.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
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

namespace {

// 10^k for small k: exact, so equal to what pow10 computes for them.
constexpr double EXACT_POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10_fast(int32_t k) noexcept {
    return k < static_cast<int32_t>(std::size(EXACT_POW10)) ? EXACT_POW10[k] : pow10(k);
}

// Integers of up to this many digits fit a 64-bit accumulator.
constexpr uint32_t WORD_DIGITS = 19;

// string_to_f64 over units of one width. Scripts convert the same texts
// again and again (a comparator's subtraction), so the usual forms are read
// in one pass: the digits go to an integer as they are scanned and only the
// rare forms take the general evaluation.
template <typename U>
std::optional<double> parse_decimal(const U* p, uint32_t n, WStr s, uint8_t swf_version, bool strict) noexcept {
    constexpr bool wide = sizeof(U) == 2;
    uint32_t i = 0;
    while (i < n && is_space(p[i], wide)) ++i;
    if (i == n) return strict ? std::optional<double>(0.0) : std::nullopt;
    bool negative = false;
    if (p[i] == '-') {
        negative = true;
        ++i;
    } else if (p[i] == '+') {
        ++i;
    }
    const uint32_t after_sign = i;

    uint64_t mantissa = 0;
    uint32_t count = 0;
    for (; i < n && is_digit(p[i]); ++i, ++count)
        if (count < WORD_DIGITS) mantissa = mantissa * 10 + (p[i] - '0');
    bool dotted = false;
    uint32_t frac = 0;
    if (i < n && p[i] == '.') {
        dotted = true;
        for (++i; i < n && is_digit(p[i]); ++i, ++count, ++frac)
            if (count < WORD_DIGITS) mantissa = mantissa * 10 + (p[i] - '0');
    }
    const uint32_t mantissa_end = i;

    int32_t exp = 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < n && p[i] == '-') {
            exp_negative = true;
            ++i;
        } else if (i < n && p[i] == '+') {
            ++i;
        }
        if (exp_negative && i == n) return std::nullopt;
        for (; i < n && is_digit(p[i]); ++i) {
            if (exp < EXPONENT_LIMIT) exp = exp * 10 + (p[i] - '0');
            if (exp > EXPONENT_LIMIT) exp = EXPONENT_LIMIT;
        }
        if (exp_negative) exp = -exp;
    }
    const uint32_t number_end = i;
    while (i < n && is_space(p[i], wide)) ++i;

    if (count == 0) {
        Cursor c{s, i};
        if (!c.starts_with("Infinity")) return std::nullopt;
        i += 8;
        if (i < n && !is_space(p[i], wide)) return std::nullopt;
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (strict && i < n && p[i] != 0) return std::nullopt;

    // Before version 11 the evaluation reads on past the number: it differs
    // only where another "." follows the digits.
    const bool reads_on = swf_version < 11 && mantissa_end < n && p[mantissa_end] == '.';
    const int32_t e = clamp_scale(int64_t{exp} - (dotted ? frac : 0));
    double v;
    if (!reads_on && count <= PLAIN_DIGITS) {
        // Exact in a double, as the digit-by-digit sum is.
        v = static_cast<double>(mantissa);
        if (e > 0 && v != 0) v *= pow10(e);
    } else if (!reads_on && count <= WORD_DIGITS && e <= 0) {
        // The integer of the digits rounded once, as reading them does.
        v = static_cast<double>(mantissa);
    } else {
        const WStr span = swf_version >= 11 ? s.slice(after_sign, number_end) : s.slice_from(after_sign);
        v = evaluate(span, count, exp);
        return negative ? -v : v;
    }
    if (e < 0) {
        if (e >= -307) {
            v /= pow10_fast(-e);
        } else {
            v /= pow10(-e - 307);
            v /= pow10(307);
        }
    }
    return negative ? -v : v;
}

}  // namespace

std::optional<double> string_to_f64(WStr s, uint8_t swf_version, bool strict) noexcept {
    if (s.is_wide()) return parse_decimal(s.wide_ptr(), s.len(), s, swf_version, strict);
    return parse_decimal(s.bytes_ptr(), s.len(), s, swf_version, strict);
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
