#pragma once
// A file name suggested from movie data (URL segments, font names) made fit
// for the save panel: "/" would name a directory and NUL or control
// characters are no part of a name a user can see or type, so they go.
#include <string>
#include <string_view>

namespace pennon_debug_ui {

// `name` is UTF-8; C0 controls, DEL and the C1 controls (U+0080 to U+009F)
// are dropped with "/" and NUL. Everything else, empty names included, stays.
std::string safe_file_name(std::string_view name);

}  // namespace pennon_debug_ui
