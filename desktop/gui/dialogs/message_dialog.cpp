/*
 * Draws one message with an OK button, looking up title and text again from ui on each frame, and
 * tells the caller to stop once either way of closing is used.
 */
#include "desktop/gui/dialogs/message_dialog.hpp"

#include "desktop/gui/dialogs/dialog_rows.hpp"
#include "desktop/gui/dialogs/dialog_text.hpp"

namespace pennon_gui {

bool MessageDialog::show(const DialogUi& ui) {
    bool open = true;
    bool finished = false;
    if (begin_dialog_window(dialog_text(ui, title_), "message-dialog", &open)) {
        dialog_rows::empty_line();
        dialog_rows::centred_text(dialog_text(ui, message_));
        dialog_rows::empty_line();
        // Index 0 is OK, the single button here.
        finished = dialog_rows::right_to_left_buttons({{ui.t("dialog-ok"), "ok"}}) == 0;
    }
    end_dialog_window();
    return open && !finished;
}

}  // namespace pennon_gui
