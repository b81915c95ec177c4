#pragma once
// Secrets that must never reach a log line: the user-info of URLs, and values
// registered at start-up (a cookie, a referrer given on the command line).
#include <string>
#include <string_view>

namespace pennon::log {

// Every later line has this value replaced by "<redacted>". Empty values are ignored.
void add_secret(std::string value);

// The line with user-info of URLs ("scheme://user:pass@host") and registered
// secrets replaced.
std::string redact(std::string_view line);

}  // namespace pennon::log
