#pragma once
// A dialog text as shown: a message id in the frame's language, a literal as given.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/host/host_events.hpp"

#include <string>

namespace pennon_gui {

inline std::string dialog_text(const DialogUi& ui, const pennon_desktop::host::DialogText& text) {
    return text.message_id ? ui.t(text.text) : text.text;
}

}  // namespace pennon_gui
