#pragma once
// Reading "Name:   123 kB" lines of /proc files (meminfo, self/status), and the
// trimming every reader of a system file's lines here shares.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pennon_platform {

// A line's field without the blanks around it: spaces and tabs in front, and
// spaces, tabs and a carriage return behind (lines are split at line feeds).
// platform/ is below base/, whose trims it cannot use.
std::string_view trim_field(std::string_view s) noexcept;

// The value of the line whose key is exactly `name` (without the colon), in
// bytes. A "kB" unit scales by 1024; a value with no unit is taken as is. Any
// other unit, a malformed number or an overflow gives none.
std::optional<std::uint64_t> proc_field_bytes(std::string_view text, std::string_view name);

}  // namespace pennon_platform
