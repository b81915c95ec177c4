#pragma once
// The player's halves of a user report: the current run's report brought up
// to now, and the user's parts with the log digest and a recent crash.
#include "desktop/reports/payload.hpp"
#include "desktop/reports/report.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace pennon_desktop::reports {

// Blocking (reads files, compresses the log): for a worker thread.
std::pair<pennon_reports::Report, pennon_reports::ManualParts> manual_parts(std::string_view reason,
                                                                            std::string_view description,
                                                                            std::string_view character);
// The same with the reports folder and the clock given.
std::pair<pennon_reports::Report, pennon_reports::ManualParts> manual_parts(
    std::string_view reason, std::string_view description, std::string_view character,
    const std::optional<std::filesystem::path>& reports, std::chrono::system_clock::time_point now);

}  // namespace pennon_desktop::reports
