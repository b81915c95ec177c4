#pragma once
// Memory size, memory still available, and giving freed heap back to the system.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_platform {

// Installed physical memory in bytes; none when the system won't say.
std::optional<std::uint64_t> physical_memory();

// Memory the system could hand out now without swapping ("MemAvailable"), in
// bytes; none when the system won't say.
std::optional<std::uint64_t> available_memory();

// The "MemAvailable" figure of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> parse_meminfo_available(std::string_view meminfo);

// Returns freed heap pages to the system. True when the allocator gave some back.
bool release_free_memory();

}  // namespace pennon_platform
