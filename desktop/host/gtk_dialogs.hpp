#pragma once
// The GTK shower behind `gtk_dialogs()`, with the library it opens given:
// for tests of a process where GTK is missing.
#include "base/error.hpp"
#include "desktop/host/file_dialogs.hpp"
#include "desktop/host/gtk_library.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace pennon_desktop::host {

// `load` runs once, on the first dialog.
std::shared_ptr<DialogShower> make_gtk_dialogs(std::function<std::expected<GtkLibrary, pennon::Error>()> load);

}  // namespace pennon_desktop::host
