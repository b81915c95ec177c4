#pragma once
// A text in double quotes with quotes, backslashes and control characters
// escaped, for log lines and messages that show outside text as it is.
#include <string>
#include <string_view>

namespace pennon {

std::string debug_quoted(std::string_view text);

}  // namespace pennon
