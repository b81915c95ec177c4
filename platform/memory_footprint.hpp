#pragma once
// The process's memory footprint: the memory it alone keeps in use, resident or
// swapped out (anonymous pages), which giving freed memory back lowers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_platform {

// The footprint in bytes; none when the system won't say. Cheap enough to ask
// from any thread at any rate: the anonymous resident pages from
// /proc/self/statm through a descriptor kept open (one system call, no
// allocator locks), plus the swapped-out part from /proc/self/status read
// again at most once a second (it costs ten times more, and swap moves slowly).
std::optional<std::uint64_t> process_footprint();

// The footprint a /proc/<pid>/status text gives: RssAnon plus VmSwap.
std::optional<std::uint64_t> parse_status_footprint(std::string_view status);

// The anonymous resident bytes a statm line gives (pages of that size):
// resident less file-backed and shared pages.
std::optional<std::uint64_t> parse_statm_anon(std::string_view statm, std::uint64_t page_size);

}  // namespace pennon_platform
