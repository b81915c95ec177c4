#pragma once
// Native file dialogs. A dialog is described on the main thread and shown by
// a shower; the chosen paths come back through a one-shot answer. The GTK
// shower runs GTK on a thread of its own (GTK needs its own main loop); where
// GTK can't open a display it logs "Dialog not available in this build: {}"
// and answers cancel.
#include "base/oneshot.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennon_desktop::host {

struct DialogFilter {
    std::string description;
    std::vector<std::string> extensions;  // without "*."
};

struct DialogRequest {
    enum class Kind : unsigned char { Open, OpenMultiple, Save, Folder };
    Kind kind = Kind::Open;
    std::vector<DialogFilter> filters;  // none: every file
    std::string file_name;              // save only: the suggested name
    std::string title;                  // empty: the shower's own
    std::optional<std::filesystem::path> start_folder{};
    // The X11 window the dialog belongs to, while it exists.
    std::optional<std::uint64_t> parent_x11{};
};

// None: the user cancelled.
using DialogAnswer = std::optional<std::vector<std::filesystem::path>>;

class DialogShower {
public:
    virtual ~DialogShower() = default;
    // Starts the dialog and returns; the answer slot is filled (or dropped,
    // which reads as cancel) when the user is done.
    virtual void show(DialogRequest dialog, pennon::Sender<DialogAnswer> answer) = 0;
    // Closes every open dialog (each answers cancel) and ends what runs them,
    // waiting for it; a dialog asked for later answers cancel at once.
    virtual void close() {}
};

// The process's GTK dialogs, started on first use. Closed at the process's
// exit at the latest, while the libraries GTK uses are still loaded.
std::shared_ptr<DialogShower> gtk_dialogs();

// For tests under a virtual display: called on the GTK thread with the shown
// dialog (a GtkFileChooserDialog*), to pick files and answer it.
void set_gtk_dialog_shown_hook(std::function<void(void* dialog)> hook);

// What every file dialog of the process shares: the shower and the flag that
// is set while one is being built and started (whoever finds it set opens none).
struct FilePickerData {
    std::shared_ptr<DialogShower> shower;
    std::atomic<bool> opening{false};
};

}  // namespace pennon_desktop::host
