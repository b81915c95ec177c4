#pragma once
// One message in a window of its own, with OK: a message of the movie, or
// the root movie's failed load.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/host/host_events.hpp"

namespace pennon_gui {

class MessageDialog {
public:
    MessageDialog(pennon_desktop::host::DialogText title, pennon_desktop::host::DialogText message)
        : title_(std::move(title)), message_(std::move(message)) {}

    // One frame of the window; false once OK or the close button was pressed.
    bool show(const DialogUi& ui);

    const pennon_desktop::host::DialogText& title() const { return title_; }
    const pennon_desktop::host::DialogText& message() const { return message_; }

private:
    pennon_desktop::host::DialogText title_;
    pennon_desktop::host::DialogText message_;
};

}  // namespace pennon_gui
