/*
 * Turns spaced hex text into bytes and back, and builds shared values in one call, so that tests
 * can state input and expected output briefly. The printing functions give gtest readable text for
 * failed comparisons.
 */
#pragma once
// Test helpers: hex input and small value builders.
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lso/value.hpp"

namespace lso_codec {
// These overloads must stay in lso_codec, where gtest finds them by argument-dependent lookup.
inline void PrintTo(const SharedStr& s, std::ostream* os) { *os << '"' << s.view() << '"'; }
inline void PrintTo(const Value& v, std::ostream* os) { *os << to_string(v); }
}  // namespace lso_codec

namespace lso_test {

using Buf = std::vector<std::uint8_t>;

// Bytes must be separated by whitespace: "00 bf" gives two bytes, whereas "00bf" is one token that
// the cast cuts to 0xbf. Text that is not hex makes std::stoul throw.
inline Buf hex(const std::string& text) {
    Buf out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::string show(const Buf& b) {
    std::string s;
    static const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i) s += ' ';
        // High half first, so 0xbf prints as "bf".
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

inline lso_codec::Shared num(double d) { return lso_codec::make(lso_codec::val::Number{d}); }
inline lso_codec::Shared integer(std::int32_t i) { return lso_codec::make(lso_codec::val::Integer{i}); }
inline lso_codec::Shared str(std::string s) { return lso_codec::make(lso_codec::val::String{std::move(s)}); }
inline lso_codec::Shared null() { return lso_codec::make(lso_codec::val::Null{}); }

}  // namespace lso_test
