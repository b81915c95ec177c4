#pragma once
// Small text tests the GPU-family rules share: substrings and the unsigned
// decimals drivers write into their descriptions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_gpu::rule_text {

inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
// The whole text as an unsigned decimal, with an optional leading "+".
std::optional<std::uint32_t> whole_number(std::string_view text);
// The run of ASCII digits at `at` as a number; none when empty or too large.
std::optional<std::uint32_t> digits_at(std::string_view text, std::size_t at);

}  // namespace pennon_render_gpu::rule_text
