#pragma once
// Fitting outside texts (logs, crash messages) into a report's limits: one
// line, home folders and URL queries out, the newest items or lines that fit.
// Every limit counts characters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pennon_reports::reportnow {

// The first `n` characters; no mark at a cut.
std::string cap(std::string_view text, std::size_t n);

}  // namespace pennon_reports::reportnow

namespace pennon_reports::diag {

// Line feeds as " / ", trailing white space cut, at most `n` characters.
std::string one_line(std::string_view text, std::size_t n);
// Whether a line of the text begins "Why it ended: ".
bool has_why(std::string_view text);
// The user's home folder, home-like path parts, URL queries and other
// secrets (scrub_secrets) out.
std::string scrub_home(std::string_view text);
std::string scrub_home(std::string_view text, std::optional<std::string_view> home);
// "{head} :: {items}" cut to `n` characters keeping the newest items whole.
std::string newest_items_within(std::string_view text, std::string_view separator, std::size_t n);
// The newest lines (oldest first) whose characters plus one each fit `budget`.
std::vector<std::string> newest_fitting(const std::vector<std::string>& lines, std::size_t budget);

}  // namespace pennon_reports::diag
