// The event loop's report hooks: the request watcher and the bodies of the
// send and preview threads, each answering through the loop.
#include "desktop/launcher/entry/parts.hpp"
#include "desktop/launcher/reports/form_request.hpp"
#include "desktop/launcher/reports/manual.hpp"
#include "desktop/launcher/reports/report_jobs.hpp"
#include "desktop/reports/session.hpp"

namespace pennon_launcher::parts {

void start_report_watcher(LauncherProxy proxy) {
    reports::watch_requests([proxy](std::string key) { return proxy.send(LauncherEvent::OpenReport{std::move(key)}); });
}

void send_report(std::shared_ptr<const reports::Manual> form, LauncherProxy proxy) {
    if (!form) return;
    proxy.send(LauncherEvent::ReportDone{reports::send_job(*form, pennon_reports::folder())});
}

void preview_report(const std::string& game, const std::string& reason, LauncherProxy proxy) {
    proxy.send(LauncherEvent::ReportPreviewReady{reports::preview_job(game, reason)});
}

}  // namespace pennon_launcher::parts
