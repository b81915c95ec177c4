#pragma once
// Small builders for test strings of either width.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "wstr/common.hpp"

namespace wstr_test {

using pennon_wstr::WStr;
using pennon_wstr::WString;

// A narrow string of the given Latin-1 bytes.
inline WString narrow(std::string_view latin1) { return WString::from_wstr(WStr::from_latin1(latin1)); }

// A wide string of the given units.
inline WString wide(std::initializer_list<uint16_t> units) {
    std::vector<uint16_t> v(units);
    return WString::from_wstr(WStr::from_wide(v));
}

// A wide string of the given ASCII/Latin-1 text.
inline WString wide(std::string_view latin1) {
    std::vector<uint16_t> v(latin1.begin(), latin1.end());
    for (auto& u : v) u = static_cast<uint8_t>(u);
    return WString::from_wstr(WStr::from_wide(v));
}

inline std::vector<uint16_t> units(WStr s) { return std::vector<uint16_t>(s.begin(), s.end()); }

}  // namespace wstr_test
