/*
 * Finds one "Name: value" line in a /proc text and turns its value into bytes, trimming blanks
 * with trim_field(), which other readers share.
 */
#include "platform/proc_field.hpp"

#include <charconv>
#include <limits>

namespace pennon_platform {

std::string_view trim_field(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<std::uint64_t> proc_field_bytes(std::string_view text, std::string_view name) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The colon must follow the name at once: "Swap" doesn't match "SwapFree:". The length is
        // tested before the index, so a line that is just the name isn't read past its end.
        if (!line.starts_with(name) || line.size() == name.size() || line[name.size()] != ':') continue;
        line = trim_field(line.substr(name.size() + 1));
        std::uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The first line with the key decides; a bad value there ends the search.
        if (ec != std::errc() || ptr == line.data()) return std::nullopt;
        std::string_view unit = trim_field(line.substr(static_cast<std::size_t>(ptr - line.data())));
        std::uint64_t scale = 1;
        if (unit == "kB") scale = 1024;
        else if (!unit.empty()) return std::nullopt;
        if (value > std::numeric_limits<std::uint64_t>::max() / scale) return std::nullopt;
        // "VmSwap:   12 kB" gives 12 * 1024 = 12288.
        return value * scale;
    }
    return std::nullopt;
}

}  // namespace pennon_platform
