// Comparison, case folding and hashing by units across both widths.
#include "wstr/ops.hpp"

#include <algorithm>
#include <cstring>

#include "wstr/utils.hpp"

namespace pennon_wstr {

namespace {

// Compares, lowercases and hashes strings by 16-bit unit value, so that text stored narrow and the
// same text stored wide give one result. The public functions look at the width of both sides and
// pick memcmp where the stored bytes can answer, or a template loop that widens both units to
// uint16_t. The in-place lowercase works on eight-byte words and leaves the tail to ascii_lower.
// No state is kept between calls.
template <class A, class B>
bool units_eq(const A* a, const B* b, uint32_t n) noexcept {
    for (uint32_t i = 0; i < n; ++i) {
        if (uint16_t(a[i]) != uint16_t(b[i])) return false;
    }
    return true;
}

// The first differing unit decides. If the shorter string is a prefix of the longer, the lengths
// decide, so "ab" sorts before "abc".
template <class A, class B>
std::strong_ordering units_cmp(const A* a, uint32_t na, const B* b, uint32_t nb) noexcept {
    const uint32_t n = std::min(na, nb);
    for (uint32_t i = 0; i < n; ++i) {
        if (uint16_t(a[i]) != uint16_t(b[i])) return uint16_t(a[i]) <=> uint16_t(b[i]);
    }
    return na <=> nb;
}

// Folds one unit at a time and stops at the first difference, so no lowered copy is built. The
// order is that of the folded units, not of the stored ones.
template <class A, class B>
std::strong_ordering units_cmp_lower(const A* a, uint32_t na, const B* b, uint32_t nb) noexcept {
    const uint32_t n = std::min(na, nb);
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t x = utils::swf_to_lowercase(a[i]);
        const uint16_t y = utils::swf_to_lowercase(b[i]);
        if (x != y) return x <=> y;
    }
    return na <=> nb;
}

// The subtraction wraps in eight bits, so one comparison tests both ends of the range: 'Z' gives
// 25 and gains 32, while '@' gives 255 and stays.
inline uint8_t ascii_lower(uint8_t b) noexcept {
    return static_cast<uint8_t>(b + ((static_cast<uint8_t>(b - 'A') < 26) << 5));
}
inline uint16_t ascii_lower(uint16_t u) noexcept {
    return static_cast<uint16_t>(u + ((static_cast<uint16_t>(u - 'A') < 26) << 5));
}

}  // namespace

namespace ops {

bool str_eq(WStr a, WStr b) noexcept {
    if (a.data() == b.data() && a.meta() == b.meta()) return true;
    const uint32_t n = a.len();
    if (n != b.len()) return false;
    if (!a.is_wide() && !b.is_wide()) return std::memcmp(a.data(), b.data(), n) == 0;
    // Equality may compare raw bytes because byte order inside a unit doesn't matter here; n
    // counts units, hence the doubling.
    if (a.is_wide() && b.is_wide()) return std::memcmp(a.data(), b.data(), size_t{n} * 2) == 0;
    if (a.is_wide()) return units_eq(a.wide_ptr(), b.bytes_ptr(), n);
    return units_eq(a.bytes_ptr(), b.wide_ptr(), n);
}

std::strong_ordering str_cmp(WStr a, WStr b) noexcept {
    if (!a.is_wide() && !b.is_wide()) {
        const uint32_t n = std::min(a.len(), b.len());
        const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
        // memcmp compares as unsigned bytes, which for narrow text is the same order units_cmp
        // gives.
        if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.len() <=> b.len();
    }
    // Wide pairs can't be ordered by memcmp: on a little-endian machine 0x0100 is stored as 00 01
    // and would sort before 0x00FF, stored as FF 00.
    if (a.is_wide() && b.is_wide()) return units_cmp(a.wide_ptr(), a.len(), b.wide_ptr(), b.len());
    if (a.is_wide()) return units_cmp(a.wide_ptr(), a.len(), b.bytes_ptr(), b.len());
    return units_cmp(a.bytes_ptr(), a.len(), b.wide_ptr(), b.len());
}

bool str_eq_ignore_case(WStr a, WStr b) noexcept {
    // Folding maps one unit to one unit, so strings of different lengths can't become equal.
    if (a.len() != b.len()) return false;
    return str_cmp_ignore_case(a, b) == 0;
}

std::strong_ordering str_cmp_ignore_case(WStr a, WStr b) noexcept {
    if (a.is_wide()) {
        if (b.is_wide()) return units_cmp_lower(a.wide_ptr(), a.len(), b.wide_ptr(), b.len());
        return units_cmp_lower(a.wide_ptr(), a.len(), b.bytes_ptr(), b.len());
    }
    if (b.is_wide()) return units_cmp_lower(a.bytes_ptr(), a.len(), b.wide_ptr(), b.len());
    return units_cmp_lower(a.bytes_ptr(), a.len(), b.bytes_ptr(), b.len());
}

WString str_to_ascii_lowercase(WStr s) {
    WString out = WString::from_wstr(s);
    str_make_ascii_lowercase(out);
    return out;
}

void str_make_ascii_lowercase(WString& s) noexcept {
    // Eight bytes or four units at a time: a lane is a capital when its value,
    // top bit cleared, is at least 'A' and not above 'Z', and its top bit was
    // clear; adding the offsets cannot carry into the next lane.
    const uint32_t n = s.len();
    uint32_t i = 0;
    if (s.is_wide()) {
        constexpr uint64_t LSB = 0x0001000100010001ull, MSB = 0x8000800080008000ull;
        uint16_t* u = s.wide_mut();
        for (; i + 4 <= n; i += 4) {
            uint64_t w;
            // memcpy loads the word without needing eight-byte alignment of the buffer.
            std::memcpy(&w, u + i, 8);
            const uint64_t low = w & ~MSB;
            const uint64_t capital = (low + (0x8000 - 'A') * LSB) & ~(low + (0x8000 - 'Z' - 1) * LSB) & ~w & MSB;
            w ^= capital >> 10;
            std::memcpy(u + i, &w, 8);
        }
        for (; i < n; ++i) u[i] = ascii_lower(u[i]);
    } else {
        constexpr uint64_t LSB = 0x0101010101010101ull, MSB = 0x8080808080808080ull;
        uint8_t* b = s.bytes_mut();
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            const uint64_t low = w & ~MSB;
            const uint64_t capital = (low + (0x80 - 'A') * LSB) & ~(low + (0x80 - 'Z' - 1) * LSB) & ~w & MSB;
            // Moves each lane's 0x80 flag down to 0x20, the case bit. For 'A' (0x41) the sums are
            // 0x80 and 0x66, so the flag is set and the byte becomes 0x61.
            w ^= capital >> 2;
            std::memcpy(b + i, &w, 8);
        }
        for (; i < n; ++i) b[i] = ascii_lower(b[i]);
    }
}

}  // namespace ops

// Equal strings hash equally whatever their width, as the std::hash specialisations need to agree
// with operator==. Narrow or wide, "a" feeds 01 00 00 00 61.
uint64_t fnv1a_str(WStr s, uint64_t basis) noexcept {
    Fnv1a h{basis};
    ops::str_hash(s, h);
    return h.finish();
}

}  // namespace pennon_wstr
