#pragma once
// Readers of the PENNON_* environment switches. Each variable is read once, when
// first asked for, and the answer is kept for the rest of the process.
#include <optional>
#include <string_view>

namespace pennon {

// The core's reader: on unless the variable is exactly "0" (unset, empty and any
// other value are on). Turning a switch off logs "{name}=0: off" once.
bool switch_on(std::string_view name);

// The renderers' reader: "1", "on" or "true" give on, "0", "off" or "false" give
// off, after trimming white space; unset, empty, other words ("yes", "ON") and
// text that isn't UTF-8 give none.
std::optional<bool> env_flag(std::string_view name);

// env_flag with the caller's default for none.
inline bool env_flag(std::string_view name, bool default_value) { return env_flag(name).value_or(default_value); }

// The env_flag reading of a value (none for an unset variable).
std::optional<bool> parse_flag(std::optional<std::string_view> value);

}  // namespace pennon
