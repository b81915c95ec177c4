#pragma once
// Comparison, case and hashing of Flash strings by their 16-bit units, so that
// the narrow and the wide form of one text behave as one string.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "wstr/common.hpp"

namespace pennon_wstr {

namespace ops {

bool str_eq(WStr a, WStr b) noexcept;
std::strong_ordering str_cmp(WStr a, WStr b) noexcept;
bool str_eq_ignore_case(WStr a, WStr b) noexcept;
std::strong_ordering str_cmp_ignore_case(WStr a, WStr b) noexcept;
// Only A..Z change; the width stays.
WString str_to_ascii_lowercase(WStr s);
void str_make_ascii_lowercase(WString& s) noexcept;

// Feeds a hasher the unit length (four bytes, little-endian), then each unit:
// one byte below 256, else two bytes low first. Both widths feed the same bytes.
// H needs write(const uint8_t*, size_t).
template <class H>
void str_hash(WStr s, H& h) {
    const uint32_t n = s.len();
    const uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    h.write(len, 4);
    if (!s.is_wide()) {
        h.write(s.bytes_ptr(), n);
        return;
    }
    const uint16_t* u = s.wide_ptr();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b[2] = {uint8_t(u[i]), uint8_t(u[i] >> 8)};
        h.write(b, u[i] < 256 ? 1 : 2);
    }
}

}  // namespace ops

// 64-bit FNV-1a over a byte stream, from a chosen starting value.
struct Fnv1a {
    static constexpr uint64_t OFFSET_BASIS = 0xcbf29ce484222325ull;
    static constexpr uint64_t PRIME = 0x100000001b3ull;
    uint64_t state = OFFSET_BASIS;

    void write(const uint8_t* p, size_t n) noexcept {
        uint64_t h = state;
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * PRIME;
        state = h;
    }
    uint64_t finish() const noexcept { return state; }
};

// FNV-1a of the str_hash bytes of a text, from `basis`.
uint64_t fnv1a_str(WStr s, uint64_t basis = Fnv1a::OFFSET_BASIS) noexcept;

inline bool operator==(WStr a, WStr b) noexcept { return ops::str_eq(a, b); }
inline std::strong_ordering operator<=>(WStr a, WStr b) noexcept { return ops::str_cmp(a, b); }
inline bool operator==(const WString& a, const WString& b) noexcept { return ops::str_eq(a.as_wstr(), b.as_wstr()); }
inline std::strong_ordering operator<=>(const WString& a, const WString& b) noexcept {
    return ops::str_cmp(a.as_wstr(), b.as_wstr());
}

}  // namespace pennon_wstr

template <>
struct std::hash<pennon_wstr::WStr> {
    size_t operator()(pennon_wstr::WStr s) const noexcept { return pennon_wstr::fnv1a_str(s); }
};
template <>
struct std::hash<pennon_wstr::WString> {
    size_t operator()(const pennon_wstr::WString& s) const noexcept { return pennon_wstr::fnv1a_str(s.as_wstr()); }
};
