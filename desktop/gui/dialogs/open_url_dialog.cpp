#include "desktop/gui/dialogs/open_url_dialog.hpp"

#include "base/log.hpp"
#include "desktop/gui/dialogs/dialog_rows.hpp"
#include "desktop/startup.hpp"

#include <imgui.h>

namespace pennon_gui {

OpenUrlDialog::OpenUrlDialog(pennon_url::Url url, Opener opener) : url_(std::move(url)), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](std::string_view u) { pennon_desktop::startup::open_url(u); };
}

bool OpenUrlDialog::show(const DialogUi& ui) {
    bool open = true;
    bool close = false;
    if (begin_dialog_window(ui.t("open-url-dialog-title"), "open-url-dialog", &open))
        close = render_window_contents(ui);
    end_dialog_window();
    return open && !close;
}

bool OpenUrlDialog::render_window_contents(const DialogUi& ui) {
    // The user answers for this address: it is shown whole before the question.
    dialog_rows::wrapped_text(ui.t("open-url-dialog-message"));
    dialog_rows::wrapped_text(url_.href());
    dialog_rows::empty_line();
    dialog_rows::wrapped_text(ui.t("open-url-dialog-new-window"));
    dialog_rows::empty_line();
    switch (dialog_rows::right_to_left_buttons(
        {{ui.t("open-url-dialog-open"), "open"}, {ui.t("dialog-cancel"), "cancel"}})) {
        case 0: open(); return true;
        case 1: return true;
        default: return false;
    }
}

void OpenUrlDialog::open() const {
    // The system opener runs whatever a scheme names: only what the browser
    // is for goes to it, and only as the parser serialised it.
    auto openable = pennon_desktop::startup::openable_url(url_.href());
    if (!openable) {
        PENNON_ERROR("pennon_gui::dialogs", "Could not open URL {}: only http, https and mailto addresses are opened",
                     url_.href());
        return;
    }
    opener_(*openable);
}

}  // namespace pennon_gui
