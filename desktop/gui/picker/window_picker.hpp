#pragma once
// The file picker of a player window: the process's dialogs and busy flag,
// the process's mailbox for the select-path question, and the window as the
// dialogs' owner while it exists.
#include "desktop/gui/picker/file_picker.hpp"

struct SDL_Window;

namespace pennon_gui {

FilePicker window_file_picker(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                              std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences);

}  // namespace pennon_gui
