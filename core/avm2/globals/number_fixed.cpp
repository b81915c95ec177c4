#include "core/avm2/globals/number_fixed.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/avm2/globals/number_digits.hpp"

namespace pennon_core::avm2::globals {

namespace {

using u128 = unsigned __int128;

// Decimal digits of v, most significant first, `width` at least (zeros
// before); gives the end.
char* write_u64(char* out, uint64_t v, int width) {
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < width) tmp[n++] = '0';
    while (n > 0) *out++ = tmp[--n];
    return out;
}

char* write_u128(char* out, u128 v) {
    if (v <= UINT64_MAX) return write_u64(out, static_cast<uint64_t>(v), 1);
    constexpr uint64_t kChunk = kPow10[19];
    out = write_u64(out, static_cast<uint64_t>(v / kChunk), 1);
    return write_u64(out, static_cast<uint64_t>(v % kChunk), 19);
}

}  // namespace

std::optional<size_t> fixed_by_product(double n, int places, char* out) noexcept {
    const uint64_t bits = std::bit_cast<uint64_t>(n) & ~(uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    // v = f / 2^shift with 2^52 <= f < 2^53; the shift bound keeps every
    // product below within 128 bits.
    const int shift = 1075 - biased;
    if (biased == 0 || shift <= 0 || shift > 120 || places < 0 || places > 20) return std::nullopt;
    const uint64_t f = fraction | (uint64_t{1} << 52);
    // v * 10^(places + 1) = whole + rest / 2^shift, in units of the first
    // dropped place.
    const int scale = places + 1;
    u128 product = static_cast<u128>(f) * kPow10[scale < 19 ? scale : 19];
    if (scale > 19) product *= kPow10[scale - 19];
    const u128 whole = product >> shift;
    const u128 rest = product - (whole << shift);
    // The general path's margins at that place are half the gaps to the
    // neighbours over 10^places: 5 / 2^shift above, and below too unless f
    // is a power of two (half as far then). Within either margin its digits
    // stop at or before the place and may round there: that path decides.
    // Except where the value ends at or before the place and the margins
    // are below one unit of it: the digits then stop exactly at its end.
    const bool unequal = fraction == 0 && biased != 1;
    const u128 twice = rest << 1;
    const bool near = twice <= (unequal ? 5u : 10u) || twice + 10 >= (u128{1} << (shift + 1));
    if (rest == 0 ? shift < 4 : near) return std::nullopt;
    // Below 10^-places the general path writes zeros.
    if (whole < 10) return std::nullopt;
    u128 rounded;
    if (whole <= UINT64_MAX) {
        const auto w = static_cast<uint64_t>(whole);
        rounded = w / 10 + (w % 10 >= 5 ? 1 : 0);
    } else {
        rounded = whole / 10 + (whole % 10 >= 5 ? 1 : 0);
    }
    char digits[40];
    const int count = static_cast<int>(write_u128(digits, rounded) - digits);
    char* p = out;
    if (std::signbit(n)) *p++ = '-';
    if (count <= places) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<size_t>(places - count));
        p += places - count;
        std::memcpy(p, digits, static_cast<size_t>(count));
        p += count;
    } else {
        const int integer = count - places;
        std::memcpy(p, digits, static_cast<size_t>(integer));
        p += integer;
        if (places > 0) {
            *p++ = '.';
            std::memcpy(p, digits + integer, static_cast<size_t>(places));
            p += places;
        }
    }
    return static_cast<size_t>(p - out);
}

std::string fixed_text(double n, int places, uint8_t swf_version) {
    char text[kFixedProductMax];
    if (const auto length = fixed_by_product(n, places, text)) return std::string(text, *length);
    return fixed_by_digits(n, places, swf_version);
}

std::string fixed_by_digits(double n, int places, uint8_t swf_version) {
    const auto zeros = [](int count) { return std::string(static_cast<size_t>(count > 0 ? count : 0), '0'); };
    const int p = places;
    if (n == 0) return p > 0 ? "0." + zeros(p) : (swf_version <= 14 ? "0." : "0");
    std::string out = std::signbit(n) ? "-" : "";
    const double m = std::fabs(n);
    if (m == 0x1p1022 || m == 0x1p1023) {
        out.append(307, '0');
        if (p > 0) out.append(1, '.').append(static_cast<size_t>(p), '0');
        return out;
    }
    Digits d = Digits::generate(m, p);
    if (p + d.exponent < 1) {
        if (swf_version > 14) return out + (p == 0 ? "0" : "0." + zeros(p));
        const char* w = d.digits[0] >= 5 ? "1" : "0";
        return out + (p == 0 ? std::string(w) + "." : "0." + zeros(p - 1) + w);
    }
    d.round_at(p + d.exponent);
    d.write_fixed(out, p);
    return out;
}

}  // namespace pennon_core::avm2::globals
