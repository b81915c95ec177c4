#pragma once
// Reading "Name:   123 kB" lines of /proc files (meminfo, self/status).
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_platform {

// The value of the line whose key is exactly `name` (without the colon), in
// bytes. A "kB" unit scales by 1024; a value with no unit is taken as is. Any
// other unit, a malformed number or an overflow gives none.
std::optional<std::uint64_t> proc_field_bytes(std::string_view text, std::string_view name);

}  // namespace pennon_platform
