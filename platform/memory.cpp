#include "platform/memory.hpp"

#include "platform/read_file.hpp"

#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <limits>

namespace pennon_platform {

std::optional<std::uint64_t> physical_memory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    auto p = static_cast<std::uint64_t>(pages);
    auto s = static_cast<std::uint64_t>(page_size);
    if (p > std::numeric_limits<std::uint64_t>::max() / s) return std::numeric_limits<std::uint64_t>::max();
    return p * s;
}

std::optional<std::uint64_t> parse_meminfo_available(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    std::size_t pos = 0;
    while (pos < meminfo.size()) {
        std::size_t end = meminfo.find('\n', pos);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(pos, end - pos);
        pos = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        std::uint64_t value = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (ec != std::errc() || ptr == line.data()) return std::nullopt;
        std::string_view unit = line.substr(static_cast<std::size_t>(ptr - line.data()));
        while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
        std::uint64_t scale = 1;
        if (unit == "kB") scale = 1024;
        else if (!unit.empty()) return std::nullopt;
        if (value > std::numeric_limits<std::uint64_t>::max() / scale) return std::nullopt;
        return value * scale;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> available_memory() {
    auto text = read_small_file("/proc/meminfo");
    if (!text) return std::nullopt;
    return parse_meminfo_available(*text);
}

bool release_free_memory() { return ::malloc_trim(0) != 0; }

}  // namespace pennon_platform
