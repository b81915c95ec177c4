#pragma once
// The send and preview jobs of the page's report form. Each blocks (files,
// compression, the network): the launcher runs one thread per request.
#include "desktop/launcher/reports/manual.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace pennon_launcher::reports {

// Sends the form's report and gives the page's answer.
std::string send_job(const Manual& form, const std::optional<std::filesystem::path>& reports_folder);
// The "What's sent" fields of a report with empty texts, as the preview answer.
std::string preview_job(const std::string& game, const std::string& reason);

}  // namespace pennon_launcher::reports
