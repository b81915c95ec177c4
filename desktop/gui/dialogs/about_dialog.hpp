#pragma once
// The about window: which build is running, two notice lines and a link to
// the licence texts. No state of its own; the container keeps its open flag.
#include "desktop/gui/dialogs/dialog_ui.hpp"

#include <functional>
#include <string>

namespace pennon_gui {

// Opens an address in the system's browser.
using OpenAddress = std::function<void(const std::string& url)>;

// One frame of the window; false once its close button was used. `open_address`
// none: the system's opener.
bool show_about_dialog(const DialogUi& ui, const OpenAddress& open_address = {});

}  // namespace pennon_gui
