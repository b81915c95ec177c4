#pragma once
// The report dialog's two jobs, each run on a thread of its own: sending the
// user's report, and building what would be sent for one reason.
#include "desktop/reports/submit.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon_gui::report_dialog {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Builds the report of this run and sends it; after a sent one the game's
// kept crash record goes, so the same crash is not reported again. Blocks.
pennon_reports::reportnow::Outcome run(std::string_view reason, std::string_view description,
                                       std::string_view character);
// The request body's fields, in wire order, for a reason with an empty
// description and character name. Blocks.
std::optional<Fields> preview(std::string_view reason);

}  // namespace pennon_gui::report_dialog
