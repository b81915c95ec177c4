/*
 * Both jobs gather a report with manual_parts and pair it with the same device id. run hands the
 * result to submit, while preview only builds the payload and returns its fields.
 */
#include "desktop/gui/dialogs/report_jobs.hpp"

#include "desktop/report_parts.hpp"
#include "desktop/reports/device_id.hpp"
#include "desktop/reports/payload.hpp"
#include "desktop/reports/session.hpp"

#include <chrono>
#include <system_error>

namespace pennon_gui::report_dialog {

namespace reportnow = pennon_reports::reportnow;

reportnow::Outcome run(std::string_view reason, std::string_view description, std::string_view character) {
    const auto folder = pennon_reports::folder();
    if (!folder) return reportnow::Failed{"There's nowhere to keep the report."};
    // One clock reading goes to both the gathering and the submission, so the two agree on the
    // time.
    const auto now = std::chrono::system_clock::now();
    auto [report, parts] = pennon_desktop::reports::manual_parts(reason, description, character, folder, now);
    const std::string device = pennon_reports::device_id::standard();
    reportnow::Outcome outcome = reportnow::submit(*folder, report, parts, device, now);
    if (std::holds_alternative<reportnow::Sent>(outcome)) {
        // A failed send leaves the crash record in place. An error from the removal is dropped,
        // since the report has already gone.
        std::error_code ignored;
        std::filesystem::remove(pennon_reports::session::crashed_path(*folder, report.game), ignored);
    }
    return outcome;
}

std::optional<Fields> preview(std::string_view reason) {
    auto [report, parts] = pennon_desktop::reports::manual_parts(reason, "", "");
    return reportnow::payload(report, parts, pennon_reports::device_id::standard()).fields();
}

}  // namespace pennon_gui::report_dialog
