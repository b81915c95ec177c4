#pragma once
// The reader of the PENNON_* environment switches (every one is listed in the
// top README). read_switch is the one place the program reads such a variable;
// switch_on and env_flag are the two readings the players use, each kept once
// per name for the rest of the process.
#include <optional>
#include <string_view>

namespace pennon {

// The variable's text as the environment holds it, nullptr when unset. It is
// read afresh at each call and stays valid until the variable is next set, as
// getenv's answer does; callers that want one answer for the process keep it.
const char* read_switch(const char* name);

// The core's reading: on unless the variable is exactly "0" (unset, empty and
// any other value are on). Turning a switch off logs "{name}=0: off" once.
bool switch_on(std::string_view name);

// The renderers' reading: "1", "on" or "true" give on, "0", "off" or "false"
// give off, after trimming white space; unset, empty, other words ("yes", "ON")
// and text that isn't UTF-8 give none.
std::optional<bool> env_flag(std::string_view name);

// env_flag with the caller's default for none.
inline bool env_flag(std::string_view name, bool default_value) { return env_flag(name).value_or(default_value); }

// The env_flag reading of a value (none for an unset variable).
std::optional<bool> parse_flag(std::optional<std::string_view> value);

}  // namespace pennon
