#include "desktop/gui/dialogs/dialogs.hpp"

#include "base/log.hpp"

namespace pennon_gui {

namespace host = pennon_desktop::host;

void Dialogs::open_dialog(host::DialogDescriptor dialog) {
    struct Open {
        Dialogs& d;
        host::DialogDescriptor& whole;
        void operator()(host::OpenUrlRequest& r) const { d.open_url_dialog.emplace(std::move(r.url), d.url_opener); }
        void operator()(host::MessageRequest& r) const {
            d.message_dialog.emplace(std::move(r.title), std::move(r.text));
        }
        void operator()(host::NetworkAccessRequest& r) const { d.network_access_dialogs.emplace_back(std::move(r)); }
        void operator()(host::FilesystemAccessRequest& r) const {
            d.filesystem_access_requests.push_back(std::move(r));
        }
        // A report being written is kept.
        void operator()(host::ReportProblem&) const {
            if (d.report_dialog) return;
            if (d.report_jobs) {
                d.report_dialog.emplace(*d.report_jobs);
                return;
            }
            d.report_dialog.emplace(ReportDialog::standard_jobs(
                [proxy = d.proxy] { (void)proxy.send_event(pennon_desktop::PennonEvent::PollTask); }));
        }
        // Not drawn by this window yet: refused as where no dialog can show.
        void operator()(host::ExportBundle&) const { unavailable(); }
        void operator()(host::SelectPathRequest&) const { unavailable(); }
        void unavailable() const {
            PENNON_WARN("pennon_desktop::host", "Dialog not available in this build: {}", host::describe(whole));
        }
    };
    std::visit(Open{*this, dialog}, dialog);
}

void Dialogs::close_permission_dialogs() {
    // Each open question answers Refuse as it goes.
    network_access_dialogs.clear();
    filesystem_access_dialog.reset();
    // Never asked: their answer slots close unanswered.
    filesystem_access_requests.clear();
}

}  // namespace pennon_gui
