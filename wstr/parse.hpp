#pragma once
// Strict number parsing from Flash strings: the whole string must be the number.
#include <cstdint>
#include <expected>

#include "wstr/common.hpp"

namespace pennon_wstr {

// Integer parsing failed; it carries no position or reason.
struct ParseNumError {};

// Arithmetic that wraps instead of failing on overflow.
template <class T>
struct Wrapping {
    T value;
    bool operator==(const Wrapping&) const = default;
};

// Parsing a value of one type from a WStr; other packages specialise it for
// their enumerations.
template <class T>
struct FromWStr;

template <>
struct FromWStr<double> {
    // NaN, inf and their signed forms, or a plain decimal number.
    static std::expected<double, ParseNumError> from_wstr(WStr s);
};

namespace int_parse {

// Radix 2..36; implemented for int32_t and uint32_t (failing on overflow) and
// Wrapping<uint16_t> and Wrapping<int32_t>.
template <class T>
std::expected<T, ParseNumError> from_wstr_radix(WStr s, uint32_t radix);

}  // namespace int_parse

}  // namespace pennon_wstr
