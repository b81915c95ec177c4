#pragma once
// Taking the user's home folder, full paths and URL queries out of texts that
// leave the machine in a report.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_reports {

// The URL without query and fragment; a file URL keeps only its file name.
std::string clean_url(std::string_view url);
// Every match of `needle` (ignoring ASCII case) replaced by "~".
std::string replace_ignoring_case(std::string_view text, std::string_view needle);
// The home folder replaced by "~"; nothing happens for a home of under 4 bytes.
std::string replace_home(std::string_view text, std::optional<std::string_view> home);
// The values of credential headers (Cookie, Set-Cookie, Authorization,
// Proxy-Authorization) and the query of every word that carries one ("?" with
// a "=" after it, URL or not) replaced by "~": session ids and tokens travel
// in both.
std::string scrub_secrets(std::string_view text);
// The home folder out, secrets out, and every path-like word cut to its last
// segment.
std::string cut_paths(std::string_view text);
std::string cut_paths(std::string_view text, std::optional<std::string_view> home);
// The maker's game table: a game's name or short id to its short id. The table
// is the maker's data; this build carries no rows.
std::optional<std::string> known_game(std::string_view name);

}  // namespace pennon_reports
