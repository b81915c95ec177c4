#pragma once
// Unit-level helpers: Flash's own case tables and white-space set.
#include <cstdint>

namespace pennon_wstr::utils {

// Flash's lower-case mapping of one unit (its own table, not any Unicode version's).
uint16_t swf_to_lowercase(uint16_t unit) noexcept;
// Flash's upper-case mapping of one unit.
uint16_t swf_to_uppercase(uint16_t unit) noexcept;

// Tab, line feed, carriage return and space; nothing else.
constexpr bool swf_is_whitespace(uint16_t unit) noexcept {
    return unit == 0x09 || unit == 0x0A || unit == 0x0D || unit == 0x20;
}

}  // namespace pennon_wstr::utils
