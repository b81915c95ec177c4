#pragma once
// What the about window tells of this build, fixed when the build is configured.
#include <string_view>

namespace pennon_gui::about_build {

extern const std::string_view version;
extern const std::string_view channel;
extern const std::string_view build_time;   // RFC 3339, UTC
extern const std::string_view commit_ref;   // 40 hexadecimal digits
extern const std::string_view commit_time;  // RFC 3339, the committer's offset
extern const std::string_view features;     // comma-separated, no blanks
// The web page of the licence texts; empty when the build names none.
extern const std::string_view licenses_url;

}  // namespace pennon_gui::about_build
