#pragma once
// Running a pick off the main thread, and turning its result into content:
// a file opens with no root folder, a folder's content with the folder as
// its root.
#include "base/future.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "frontend-utils/content.hpp"

#include <memory>
#include <optional>

namespace pennon_gui {

// The pick the menu bar's "browse and open" asks for; none when nothing was
// chosen (or the path is not absolute).
pennon::Future<std::optional<pennon_frontend::ContentDescriptor>> browse_for_content(FilePicker picker, bool folder);

// "Browse and open": the pick, then, when something was chosen, an open-content
// request with it and the options (dropped with them otherwise).
pennon::Future<void> browse_and_open_task(FilePicker picker, bool folder,
                                          std::unique_ptr<pennon_player::LaunchOptions> options, MenuPoster poster);

// Polls the task on a thread of its own until it ends; whatever it waits on
// wakes that thread. Returns at once.
void run_picker_task(pennon::Future<void> task);

}  // namespace pennon_gui
