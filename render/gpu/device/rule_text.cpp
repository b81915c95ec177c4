/*
 * Turns decimal text into 32-bit numbers without throwing: digits_at cuts out a run of digits, and
 * whole_number checks and converts it.
 */
#include "render/gpu/device/rule_text.hpp"

#include <charconv>

namespace pennon_render_gpu::rule_text {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<std::uint32_t> whole_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!is_digit(c)) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: "4294967296" passes the loop, but from_chars reports it out
    // of range, so the result is none.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> digits_at(std::string_view text, std::size_t at) {
    if (at > text.size()) return std::nullopt;
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) ++end;
    return whole_number(text.substr(at, end - at));
}

}  // namespace pennon_render_gpu::rule_text
