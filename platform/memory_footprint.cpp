#include "platform/memory_footprint.hpp"

#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

#include <limits>

namespace pennon_platform {

std::optional<std::uint64_t> parse_status_footprint(std::string_view status) {
    auto anon = proc_field_bytes(status, "RssAnon");
    if (!anon) return std::nullopt;
    // Kernels without swap accounting leave VmSwap out: count it as 0.
    auto swap = proc_field_bytes(status, "VmSwap").value_or(0);
    if (swap > std::numeric_limits<std::uint64_t>::max() - *anon) return std::numeric_limits<std::uint64_t>::max();
    return *anon + swap;
}

std::optional<std::uint64_t> process_footprint() {
    auto text = read_small_file("/proc/self/status");
    if (!text) return std::nullopt;
    return parse_status_footprint(*text);
}

}  // namespace pennon_platform
