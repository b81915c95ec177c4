#pragma once
// The text rules every per-device note shares: name=value lines, the first
// line of a name wins, numbers that are bad when anything is off, keys with no
// line breaks in them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_software::hybrid::note_text {

// The value of the first line that starts with `name` and "=", kept verbatim;
// none when no line does. A "\r" before a line's "\n" is not part of it.
std::optional<std::string_view> field(std::string_view text, std::string_view name);

// Decimal digits with an optional leading "+"; none for anything else or
// when the number doesn't fit.
std::optional<std::uint32_t> parse_u32(std::string_view value);
std::optional<std::uint64_t> parse_u64(std::string_view value);
// The standard decimal float syntax ("inf" and "NaN" too); none when bad.
std::optional<float> parse_f32(std::string_view value);
std::optional<double> parse_f64(std::string_view value);

// Shortest form that reads back as the same number: "0", "12.5".
std::string shortest(float value);
std::string shortest(double value);

// Every "\r" and "\n" replaced by a space, so a key stays on its line.
std::string clean_key(std::string_view key);

}  // namespace pennon_render_software::hybrid::note_text
