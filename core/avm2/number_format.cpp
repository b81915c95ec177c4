#include "core/avm2/number_format.hpp"

#include <double-conversion/bignum.h>
#include <double-conversion/double-to-string.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pennon_core::avm2::number_format {

namespace {

using double_conversion::Bignum;
using double_conversion::DoubleToStringConverter;

constexpr double MIN_NORMAL = 0x1p-1022;

// Shortest digits of a positive double, nearest when several are as short
// (no two ever tie). The standard library's shortest form is quicker than
// double-conversion's, and its digits are the same.
void shortest(double v, Digits& d) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
    // d[.ddd]e±x, with at most three exponent digits.
    const char* e = end - 2;
    while (*e != 'e') --e;
    d.digits[0] = text[0];
    int n = 1;
    if (text[1] == '.') {
        std::memcpy(d.digits + 1, text + 2, e - (text + 2));
        n += static_cast<int>(e - (text + 2));
    }
    int exponent = 0;
    for (const char* p = e + 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    d.count = n;
    d.exponent = e[1] == '-' ? -exponent : exponent;
}

// Whether the decimal digits read back as the subnormal v when v's significand
// is taken at 53 bits with an unbounded exponent. Exact: with v = f / 2^k and
// the digits N / 10^q, |N / 10^q - f / 2^k| <= 2^-(k+1) is
// |N * 2^(k+1) - 2f * 10^q| <= 10^q.
bool reads_back_at_full_precision(double v, const char* digits, int count, int exponent) {
    uint64_t f = std::bit_cast<uint64_t>(v);
    int k = 1074;
    while (f < (uint64_t{1} << 52)) {
        f <<= 1;
        ++k;
    }
    const int q = count - 1 - exponent;
    Bignum a, b, c;
    a.AssignDecimalString(double_conversion::Vector<const char>(digits, count));
    a.ShiftLeft(k + 1);
    b.AssignUInt64(f);
    b.MultiplyByPowerOfTen(q);
    b.ShiftLeft(1);
    c.AssignPowerUInt16(10, q);
    if (Bignum::Less(a, b)) {
        // Below a power of two the next lower value is half as far away.
        if (f == (uint64_t{1} << 52)) {
            a.ShiftLeft(1);
            b.ShiftLeft(1);
        }
        // The normalised significand of a subnormal is even, so a tie reads back.
        return Bignum::PlusCompare(a, c, b) >= 0;
    }
    return Bignum::PlusCompare(b, c, a) >= 0;
}

void subnormal(double v, Digits& d) {
    // More precision never needs fewer digits than the subnormal's own shortest.
    shortest(v, d);
    for (int p = d.count; p <= 17; ++p) {
        bool sign = false;
        int length = 0, point = 0;
        DoubleToStringConverter::DoubleToAscii(v, DoubleToStringConverter::PRECISION, p, d.digits, sizeof d.digits,
                                               &sign, &length, &point);
        while (length > 1 && d.digits[length - 1] == '0') --length;
        if (p == 17 || reads_back_at_full_precision(v, d.digits, length, point - 1)) {
            d.count = length;
            d.exponent = point - 1;
            return;
        }
    }
}

char* write_uint(char* out, uint32_t v) {
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = tmp[--n];
    return out;
}

char* put(char* out, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

}  // namespace

Digits Digits::generate(double v, int extra) {
    Digits d;
    if (v < MIN_NORMAL) {
        subnormal(v, d);
    } else {
        shortest(v, d);
    }
    (void)extra;
    return d;
}

void Digits::write_exponential(std::string& out, int n) const {
    out.push_back(count > 0 ? digits[0] : '0');
    if (n > 1) {
        out.push_back('.');
        for (int i = 1; i < n; ++i) out.push_back(i < count ? digits[i] : '0');
    }
    write_exponent(out, exponent);
}

void write_exponent(std::string& out, int exponent) {
    if (exponent == 0) return;
    out.push_back('e');
    if (exponent > 0) out.push_back('+');
    out += std::to_string(exponent);
}

int format_int(int32_t v, char* out) noexcept {
    char* p = out;
    uint32_t m = static_cast<uint32_t>(v);
    if (v < 0) {
        *p++ = '-';
        m = 0u - m;
    }
    return static_cast<int>(write_uint(p, m) - out);
}

int format_number(double n, char* out) noexcept {
    if (std::isnan(n)) return static_cast<int>(put(out, "NaN") - out);
    if (std::isinf(n)) return static_cast<int>(put(out, n > 0 ? "Infinity" : "-Infinity") - out);
    if (n == 0) {
        out[0] = '0';
        return 1;
    }
    char* p = out;
    if (std::signbit(n)) *p++ = '-';
    const double m = std::fabs(n);

    if (m >= 1e-6 && m < 1e21) {
        Digits d;
        shortest(m, d);
        const int point = d.exponent + 1;
        if (point <= 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -point; ++i) *p++ = '0';
            std::memcpy(p, d.digits, d.count);
            p += d.count;
        } else if (point >= d.count) {
            std::memcpy(p, d.digits, d.count);
            p += d.count;
            for (int i = d.count; i < point; ++i) *p++ = '0';
        } else {
            std::memcpy(p, d.digits, point);
            p += point;
            *p++ = '.';
            std::memcpy(p, d.digits + point, d.count - point);
            p += d.count - point;
        }
        return static_cast<int>(p - out);
    }

    if (m == 0x1p1022 || m == 0x1p1023) return static_cast<int>(put(p, "1e+308") - out);

    const Digits d = Digits::generate(m);
    int shown = d.count;
    // Above one the mantissa keeps at most 15 significant digits, cut.
    if (d.exponent > 0 && shown > 15) shown = 15;
    *p++ = d.digits[0];
    if (shown > 1) {
        *p++ = '.';
        std::memcpy(p, d.digits + 1, shown - 1);
        p += shown - 1;
    }
    *p++ = 'e';
    *p++ = d.exponent > 0 ? '+' : '-';
    p = write_uint(p, static_cast<uint32_t>(d.exponent > 0 ? d.exponent : -d.exponent));
    return static_cast<int>(p - out);
}

}  // namespace pennon_core::avm2::number_format
