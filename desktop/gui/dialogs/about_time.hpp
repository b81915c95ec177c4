#pragma once
// The about window's time stamps: an RFC 3339 text shown in the offset it
// carries, in the C locale's "%c" form ("Thu Dec  3 04:59:47 2026").
#include <string>
#include <string_view>

namespace pennon_gui {

// The stamp in "%c" form; the text unchanged when it is not RFC 3339.
std::string format_build_time(std::string_view rfc3339);

}  // namespace pennon_gui
