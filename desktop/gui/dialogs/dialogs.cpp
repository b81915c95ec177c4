#include "desktop/gui/dialogs/dialogs.hpp"

namespace pennon_gui {

namespace host = pennon_desktop::host;

void Dialogs::open_dialog(host::DialogDescriptor dialog) {
    struct Open {
        Dialogs& d;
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
        void operator()(host::ExportBundle& r) const {
            d.export_bundle_dialog.reset();
            d.export_bundle_dialog.emplace(
                std::move(r.options), pennon_frontend::ContentDescriptor{std::move(r.url), std::move(r.dir)}, d.picker,
                [proxy = d.proxy] { (void)proxy.send_event(pennon_desktop::PennonEvent::PollTask); });
        }
        void operator()(host::SelectPathRequest& r) const {
            d.select_path_dialog.reset();
            d.select_path_dialog.emplace(std::move(r));
        }
    };
    std::visit(Open{*this}, dialog);
}

void Dialogs::close_permission_dialogs() {
    // Each open question answers Refuse as it goes.
    network_access_dialogs.clear();
    filesystem_access_dialog.reset();
    // Never asked: their answer slots close unanswered.
    filesystem_access_requests.clear();
}

}  // namespace pennon_gui
