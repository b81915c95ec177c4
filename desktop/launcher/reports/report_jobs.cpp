#include "desktop/launcher/reports/report_jobs.hpp"

#include "desktop/launcher/reports/answers.hpp"
#include "desktop/launcher/reports/manual_parts.hpp"
#include "desktop/reports/device_id.hpp"
#include "desktop/reports/submit.hpp"

#include <chrono>

namespace pennon_launcher::reports {

std::string send_job(const Manual& form, const std::optional<std::filesystem::path>& reports_folder) {
    if (!reports_folder) return failed_answer(NOWHERE_TO_KEEP);
    auto [report, parts] = manual_parts(form.game, form.reason, form.description, form.gamechar);
    std::string device = pennon_reports::device_id::standard();
    auto outcome =
        pennon_reports::reportnow::submit(*reports_folder, report, parts, device, std::chrono::system_clock::now());
    return outcome_answer(outcome);
}

std::string preview_job(const std::string& game, const std::string& reason) {
    auto [report, parts] = manual_parts(game, reason, "", "");
    auto body = pennon_reports::reportnow::payload(report, parts, pennon_reports::device_id::standard());
    return preview_answer(game, reason, body.fields());
}

}  // namespace pennon_launcher::reports
