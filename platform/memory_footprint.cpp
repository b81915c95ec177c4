#include "platform/memory_footprint.hpp"

#include "platform/read_file.hpp"

#include <charconv>
#include <limits>

namespace pennon_platform {

namespace {

// The value of one "Key:   123 kB" line, in bytes.
std::optional<std::uint64_t> field_bytes(std::string_view status, std::string_view key) {
    std::size_t pos = 0;
    while (pos < status.size()) {
        std::size_t end = status.find('\n', pos);
        if (end == std::string_view::npos) end = status.size();
        std::string_view line = status.substr(pos, end - pos);
        pos = end + 1;
        if (!line.starts_with(key) || line.size() == key.size() || line[key.size()] != ':') continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        std::uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (ec != std::errc() || ptr == line.data()) return std::nullopt;
        std::string_view unit = line.substr(static_cast<std::size_t>(ptr - line.data()));
        while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
        if (unit != "kB") return std::nullopt;
        if (value > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
        return value * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_status_footprint(std::string_view status) {
    auto anon = field_bytes(status, "RssAnon");
    if (!anon) return std::nullopt;
    // Kernels without swap accounting leave VmSwap out: count it as 0.
    auto swap = field_bytes(status, "VmSwap").value_or(0);
    if (swap > std::numeric_limits<std::uint64_t>::max() - *anon) return std::numeric_limits<std::uint64_t>::max();
    return *anon + swap;
}

std::optional<std::uint64_t> process_footprint() {
    auto text = read_small_file("/proc/self/status");
    if (!text) return std::nullopt;
    return parse_status_footprint(*text);
}

}  // namespace pennon_platform
