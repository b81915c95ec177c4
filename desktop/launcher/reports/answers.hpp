#pragma once
// What the launcher tells the page about a report: a send's outcome and the
// "What's sent" preview, as compact JSON.
#include "desktop/reports/submit.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_launcher::reports {

inline constexpr std::string_view NOWHERE_TO_KEEP = "There's nowhere to keep the report.";

std::string outcome_answer(const pennon_reports::reportnow::Outcome& outcome);
// {"status":"failed","message":...}
std::string failed_answer(std::string_view message);
std::string preview_answer(std::string_view game, std::string_view reason,
                           const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace pennon_launcher::reports
