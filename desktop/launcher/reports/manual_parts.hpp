#pragma once
// The launcher's report for a game: the game's newest run (or this machine)
// with the user's texts, the log that tells most about it and a recent crash.
#include "desktop/reports/payload.hpp"
#include "desktop/reports/report.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pennon_launcher::reports {

using Parts = std::pair<pennon_reports::Report, pennon_reports::ManualParts>;

// [A-Za-z0-9_-] of the key, at most 32, lower case; "unknown" when none.
std::string game_id_of_key(std::string_view key);

// Blocking (reads records and logs): for a worker thread.
Parts manual_parts(std::string_view game_key, std::string_view reason, std::string_view description,
                   std::string_view character);
// The same with the folders and the clock given.
Parts manual_parts(std::string_view game_key, std::string_view reason, std::string_view description,
                   std::string_view character, const std::optional<std::filesystem::path>& reports_folder,
                   const std::optional<std::filesystem::path>& log_folder, std::chrono::system_clock::time_point now);

}  // namespace pennon_launcher::reports
