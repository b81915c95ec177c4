#pragma once
// The crash description of a report: the crash, the player's state, how it
// started and the newest log lines, each section within its own budget.
#include "desktop/reports/diag.hpp"
#include "desktop/reports/report.hpp"

#include <optional>
#include <string>

namespace pennon_reports::reportnow {

// The digest carried as gzip; an unreadable, damaged or foreign one is empty.
diag::Scan read_digest(const std::optional<std::string>& log_digest);
// At most 4000 characters; empty when there is nothing to say.
std::string crash_description(const Report& report, const std::optional<std::string>& crash_text,
                              const std::optional<std::string>& log_digest);

namespace detail {
// The log section appended to the description `o` so far.
void add_log(std::string& o, const diag::Scan& digest);
}  // namespace detail

}  // namespace pennon_reports::reportnow
