#include "core/backend/ui.hpp"

namespace pennon_core {
namespace {

// Complete at their first poll, with no selection.
FileDialogFuture cancelled_dialog() { co_return FileDialogResult{}; }
MultiFileDialogFuture cancelled_dialog_multiple() { co_return MultiFileDialogResult{}; }  // none: cancelled

}  // namespace

std::optional<FileDialogFuture> NullUiBackend::display_file_open_dialog(std::vector<FileFilter>) {
    return cancelled_dialog();
}

std::optional<MultiFileDialogFuture> NullUiBackend::display_file_open_dialog_multiple(std::vector<FileFilter>) {
    return cancelled_dialog_multiple();
}

}  // namespace pennon_core
