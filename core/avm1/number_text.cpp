// Number to text and text to number, bit for bit as Flash does them: neither
// direction uses a general float formatter or parser, and the last-bit
// differences from correctly rounded conversions are kept on purpose.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/value.hpp"
#include "wstr/parse.hpp"

namespace pennon_core::avm1 {

namespace {

// x truncated toward zero as a 32-bit integer (NaN as 0, saturating).
int32_t trunc_i32(double x) noexcept {
    // The tests come before the cast, since converting a double outside the int32_t range is
    // undefined in C++.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

int32_t round_half_away(double x) noexcept {
    const double r = std::round(x);  // halves away from zero
    return trunc_i32(r);
}

// Writes the text of a positive finite non-integral-in-range number.
size_t format_magnitude(double n, char* out) {
    const uint64_t bits = std::bit_cast<uint64_t>(n);
    int32_t field = static_cast<int32_t>((bits >> 52) & 0x7ff);
    int32_t e2;
    if (field == 0) {
        // A subnormal has no exponent in its field, so it is scaled up by about 2^54 first; 1077
        // is the bias 1023 plus that 54.
        const double scaled = n * 1.801439850948198e16;
        e2 = static_cast<int32_t>((std::bit_cast<uint64_t>(scaled) >> 52) & 0x7ff) - 1077;
    } else {
        e2 = field - 1023;
    }
    // The binary exponent times log10(2) estimates the decimal one. For 1234.5, e2 is 10, the
    // product 3.01 and exp 3, which leaves m at 1.2345.
    int32_t exp = round_half_away(static_cast<double>(e2) * 0.301029995663981);
    double m = decimal_shift(n, -exp);
    // The estimate can be one too high: 0.5 gives exp 0 and m 0.5, so exp becomes -1 and m 5. The
    // shift starts from n again, so no rounding of the first try is carried over.
    if (trunc_i32(m) == 0) {
        exp -= 1;
        m = decimal_shift(n, -exp);
    }
    if (trunc_i32(m) >= 10) {
        exp += 1;
        m = decimal_shift(n, -exp);
    }
    // Takes the integer part of m as the digit and moves the next one in front of the point. The
    // clamps keep the character a digit when m has drifted out of range.
    auto next_digit = [&m]() -> char {
        int32_t d = trunc_i32(m);
        m = (m - d) * 10;
        if (d < 0) d = 0;
        if (d > 9) d = 9;
        return static_cast<char>('0' + d);
    };

    char buf[40];
    size_t len = 0;
    // The layouts below write 15 digits from the first significant one. A '0' in front leaves a
    // place for a carry; the layout for exp >= 15 has none and is mended after trimming.
    const bool exponent_form = exp >= 15 || exp <= -6;
    if (exp >= 15) {
        buf[len++] = next_digit();
        buf[len++] = '.';
        for (int i = 0; i < 14; ++i) buf[len++] = next_digit();
    } else if (exp >= 0) {
        buf[len++] = '0';
        for (int i = 0; i < exp + 1; ++i) buf[len++] = next_digit();
        buf[len++] = '.';
        for (int i = 0; i < 14 - exp; ++i) buf[len++] = next_digit();
    } else if (exp >= -5) {
        buf[len++] = '0';
        buf[len++] = '0';
        buf[len++] = '.';
        for (int i = 0; i < -exp - 1; ++i) buf[len++] = '0';
        for (int i = 0; i < 15; ++i) buf[len++] = next_digit();
    } else {
        buf[len++] = '0';
        buf[len++] = next_digit();
        buf[len++] = '.';
        for (int i = 0; i < 14; ++i) buf[len++] = next_digit();
    }
    // Rounding on one more digit.
    if (next_digit() >= '5') {
        // The carry runs left over nines and skips the point: "00.999999999999999" becomes
        // "01.000000000000000" and, trimmed, "1".
        for (size_t i = len; i-- > 0;) {
            if (buf[i] == '.') continue;
            if (buf[i] == '9') {
                buf[i] = '0';
                continue;
            }
            buf[i] = static_cast<char>(buf[i] + 1);
            break;
        }
    }
    // Trailing zeros, then a trailing point.
    while (len > 0 && buf[len - 1] == '0') --len;
    if (len > 0 && buf[len - 1] == '.') --len;

    size_t start = 0;
    if (exponent_form) {
        while (start < len && buf[start] == '0') ++start;
        // Fifteen nines have carried out of the layout without a spare '0': what was 9.99... at
        // exp 15 is 1 at exp 16.
        if (start == len) {
            buf[0] = '1';
            start = 0;
            len = 1;
            exp += 1;
        } else {
            bool rest_zero = true;
            for (size_t i = start + 1; i < len; ++i)
                if (buf[i] != '0') rest_zero = false;
            // A carry into the spare '0' leaves "10", which is 1 with exp one higher: fifteen
            // nines at exp -7 end as "1e-6".
            if (rest_zero && len - start > 1) {
                exp += static_cast<int32_t>(len - start - 1);
                len = start + 1;
            }
        }
        size_t o = 0;
        for (size_t i = start; i < len; ++i) out[o++] = buf[i];
        out[o++] = 'e';
        out[o++] = exp < 0 ? '-' : '+';
        const std::string e = std::to_string(exp < 0 ? -static_cast<int64_t>(exp) : exp);
        for (char c : e) out[o++] = c;
        return o;
    }
    // Drops the unused carry place: "015.5" gives "15.5" and "00.5" gives "0.5".
    if (len >= 2 && buf[0] == '0' && buf[1] != '.') start = 1;
    size_t o = 0;
    for (size_t i = start; i < len; ++i) out[o++] = buf[i];
    return o;
}

bool is_ws(uint16_t u) noexcept { return u == 9 || u == 10 || u == 13 || u == 32; }
bool is_digit(uint16_t u) noexcept { return u >= '0' && u <= '9'; }

}  // namespace

// Multiplies by 10^k by squaring: p runs through 10, 10^2, 10^4 and takes part where k has that
// bit, so k = 5 multiplies by 10 and then by 10^4. A negative k divides by the same powers. The
// order of these roundings decides the last bits of both conversions, so an equal formula on paper
// would still change results.
double decimal_shift(double n, int32_t k) noexcept {
    if (k == 0) return n;
    uint32_t bits = k < 0 ? static_cast<uint32_t>(0) - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
    double p = 10.0;
    while (bits != 0) {
        if ((bits & 1u) != 0) n = k > 0 ? n * p : n / p;
        p = p * p;
        bits >>= 1;
    }
    return n;
}

std::string f64_to_text(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    if (n == 0) return "0";
    // Whole numbers of 32 bits need no digit work. A larger one, such as 3000000000, goes on to
    // format_magnitude, with a minus written here first.
    if (n >= -2147483648.0 && n <= 2147483647.0 && n == std::trunc(n)) return std::to_string(static_cast<int32_t>(n));
    char out[48];
    size_t len = 0;
    if (n < 0) {
        out[len++] = '-';
        n = -n;
    }
    len += format_magnitude(n, out + len);
    return std::string(out, len);
}

// Returns the count of characters written, without a terminator, or 0 when n is not a 32-bit
// integer, on which f64_to_string takes the general path. The longest result is a sign and ten
// digits.
size_t int32_digits(double n, char (&out)[12]) noexcept {
    // Negated as a whole so that NaN, which fails both comparisons, returns here too.
    if (!(n >= -2147483648.0 && n <= 2147483647.0)) return 0;
    // In range, so the cast is defined; a fraction does not come back.
    const auto i = static_cast<int32_t>(n);
    if (static_cast<double>(i) != n) return 0;
    // -0 is "0" as well. The digits from the last, two at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // INT32_MIN has no positive int32_t, so the magnitude is taken in unsigned arithmetic.
    uint32_t u = i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i);
    char tmp[10];
    size_t k = sizeof tmp;
    while (u >= 100) {
        const uint32_t pair = (u % 100) * 2;
        u /= 100;
        tmp[--k] = kPairs[pair + 1];
        tmp[--k] = kPairs[pair];
    }
    if (u >= 10) {
        tmp[--k] = kPairs[u * 2 + 1];
        tmp[--k] = kPairs[u * 2];
    } else {
        tmp[--k] = static_cast<char>('0' + u);
    }
    size_t len = 0;
    if (i < 0) out[len++] = '-';
    for (; k < sizeof tmp; ++k) out[len++] = tmp[k];
    return len;
}

AvmString f64_to_string(Activation& activation, double n) {
    const auto& common = activation.common();
    if (std::isnan(n)) return common.str_NaN;
    if (std::isinf(n)) return n > 0 ? AvmString(common.str_Infinity) : AvmString(common.str_minus_infinity);
    if (n == 0) return common.ascii_char('0');
    if (n >= 1 && n <= 9 && n == std::trunc(n)) return common.ascii_char(static_cast<uint16_t>('0' + n));
    // Counters and scores: the digits straight into the string, no text between.
    char digits[12];
    if (const size_t len = int32_digits(n, digits); len != 0)
        return AvmString::make(activation.gc(), WStr::from_latin1(std::string_view(digits, len)));
    const std::string text = f64_to_text(n);
    return AvmString::make(activation.gc(), WStr::from_latin1(text));
}

// Takes at most one sign off the view in place and tells whether it was a minus. "--5" leaves
// "-5", in which parse_float_impl finds no digit.
bool parse_sign(WStr& s) noexcept {
    if (s.is_empty()) return false;
    const uint16_t u = s.at(0);
    if (u == '+' || u == '-') {
        s = s.slice_from(1);
        return u == '-';
    }
    return false;
}

// Works in two passes: the first measures the digits and the exponent, the second adds up digit
// times power of ten. With strict, text behind the number gives NaN, a trailing space included.
double parse_float_impl(WStr s, bool strict) noexcept {
    uint32_t i = 0;
    while (i < s.len() && is_ws(s.at(i))) ++i;
    WStr view = s.slice_from(i);
    const bool negative = parse_sign(view);
    const WStr body = view;
    uint32_t p = 0;
    uint32_t int_digits = 0;
    while (p < view.len() && is_digit(view.at(p))) ++p, ++int_digits;
    uint32_t frac_digits = 0;
    if (p < view.len() && view.at(p) == '.') {
        ++p;
        while (p < view.len() && is_digit(view.at(p))) ++p, ++frac_digits;
    }
    if (int_digits == 0 && frac_digits == 0) return std::nan("");
    uint32_t exponent = 0;
    // An 'e' without digits counts as exponent 0, so "1e" is read whole, as 1.
    if (p < view.len() && (view.at(p) == 'e' || view.at(p) == 'E')) {
        WStr rest = view.slice_from(p + 1);
        const bool exp_negative = parse_sign(rest);
        uint32_t q = 0;
        while (q < rest.len() && is_digit(rest.at(q))) {
            exponent = exponent * 10u + (rest.at(q) - '0');
            ++q;
        }
        if (exp_negative) exponent = 0u - exponent;
        p = view.len() - rest.len() + q;
    }
    if (strict && p < view.len()) return std::nan("");
    // The power of the first digit, in wrapping unsigned arithmetic. "12.5e1" starts at 2 and sums
    // 100 + 20 + 5; ".5" wraps to 0xFFFFFFFF, which the cast below turns into -1.
    uint32_t power = (int_digits - 1u) + exponent;
    double sum = 0;
    for (uint32_t k = 0; k < body.len(); ++k) {
        const uint16_t u = body.at(k);
        if (u == '.') continue;
        if (!is_digit(u)) break;
        sum += decimal_shift(static_cast<double>(u - '0'), static_cast<int32_t>(power));
        power -= 1u;
    }
    return negative ? -sum : sum;
}

double string_to_f64(WStr s, uint8_t swf_version) noexcept {
    if (swf_version >= 6) {
        WStr t = s;
        if (!t.is_empty() && (t.at(0) == '+' || t.at(0) == '-')) t = t.slice_from(1);
        if (!t.is_empty() && t.at(0) == '0') {
            if (t.len() > 1 && (t.at(1) == 'x' || t.at(1) == 'X')) {
                auto r = pennon_wstr::int_parse::from_wstr_radix<pennon_wstr::Wrapping<int32_t>>(s.slice_from(2), 16);
                return r ? static_cast<double>(r->value) : std::nan("");
            }
            // A leading 0 means octal while the rest are octal digits: "010" is 8, but "08" and
            // "0.5" go on to the decimal parser.
            bool octal = true;
            for (uint32_t i = 1; i < t.len(); ++i)
                if (t.at(i) < '0' || t.at(i) > '7') {
                    octal = false;
                    break;
                }
            if (octal) {
                auto r = pennon_wstr::int_parse::from_wstr_radix<pennon_wstr::Wrapping<int32_t>>(s, 8);
                return r ? static_cast<double>(r->value) : std::nan("");
            }
        }
    }
    // Before SWF 5 trailing text is ignored and a failure is 0: "12abc" is 12 and "abc" is 0,
    // where later versions give NaN for both.
    const double r = parse_float_impl(s, swf_version >= 5);
    if (swf_version < 5 && std::isnan(r)) return 0;
    return r;
}

}  // namespace pennon_core::avm1
