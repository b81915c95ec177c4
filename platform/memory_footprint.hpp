#pragma once
// The process's memory footprint: the memory it alone keeps in use, resident or
// swapped out (anonymous pages), which giving freed memory back lowers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_platform {

// The footprint in bytes; none when the system won't say.
std::optional<std::uint64_t> process_footprint();

// The footprint a /proc/<pid>/status text gives: RssAnon plus VmSwap.
std::optional<std::uint64_t> parse_status_footprint(std::string_view status);

}  // namespace pennon_platform
