#pragma once
// The script the launcher injects into its page, before its names are filled in.
#include <string_view>

namespace pennon_launcher {

std::string_view page_script_source();

}  // namespace pennon_launcher
