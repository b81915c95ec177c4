/*
 * Asks about one socket connection by showing its host and port, and passes the user's decision to
 * the request's answer slot. show draws the frame and render_window_contents maps the buttons to a
 * result, while answered_ makes answer() a no-op after the first call, so the destructor can call
 * it unconditionally.
 */
#include "desktop/gui/dialogs/network_access_dialog.hpp"

#include "desktop/gui/dialogs/dialog_rows.hpp"
#include "desktop/gui/locale/text.hpp"

#include <imgui.h>

#include <string>

namespace pennon_gui {

using pennon_desktop::host::Answer;

NetworkAccessDialog::~NetworkAccessDialog() { answer(Answer::Refuse); }

void NetworkAccessDialog::answer(Answer answer) {
    if (answered_) return;
    answered_ = true;
    std::move(request_.answer).send(answer);
}

bool NetworkAccessDialog::show(const DialogUi& ui) {
    bool open = true;
    bool close = false;
    if (begin_dialog_window(ui.t("network-access-dialog-title"), "network-access-dialog", &open))
        close = render_window_contents(ui);
    end_dialog_window();
    return open && !close;
}

bool NetworkAccessDialog::render_window_contents(const DialogUi& ui) {
    dialog_rows::wrapped_text(ui.t("network-access-dialog-message"));
    dialog_rows::empty_line();
    // The host is drawn as a pointer range, so a percent sign in it is plain text and not a
    // format.
    ImGui::TextUnformatted(request_.host.data(), request_.host.data() + request_.host.size());
    ImGui::SameLine();
    const std::string port = dialog_rows::without_isolates(
        locale::text_with_args(ui.language, "network-access-dialog-port", {{"port", std::to_string(request_.port)}}));
    ImGui::TextUnformatted(port.c_str());
    dialog_rows::empty_line();
    switch (dialog_rows::right_to_left_buttons(
        {{ui.t("network-access-dialog-allow"), "allow"}, {ui.t("dialog-cancel"), "cancel"}})) {
        case 0: answer(Answer::Allow); return true;
        case 1: return true;  // the close answers Refuse
        default: return false;
    }
}

}  // namespace pennon_gui
