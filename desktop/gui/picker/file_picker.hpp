#pragma once
// The native open-file and choose-folder dialogs, and what the user's choice
// opens. Each pick is a task (a Future) that waits off the main thread: for
// the dialog's answer, and for a folder without one obvious movie for the
// select-path dialog's answer, which the main thread is asked for by a
// posted request. Clones share the dialogs' busy flag.
#include "base/future.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/host/file_dialogs.hpp"
#include "desktop/host/host_events.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_gui {

// A chosen folder and what to open in it: the folder itself for a bundle,
// else its root movie.
struct FolderChoice {
    std::filesystem::path folder;
    std::filesystem::path content;
};

class FilePicker {
public:
    struct Parts {
        // The shower and the busy flag that every dialog of the process shares.
        std::shared_ptr<pennon_desktop::host::FilePickerData> dialogs;
        // The language of the texts; none: US English.
        std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
        // Where the select-path request goes.
        pennon_desktop::host::HostPoster poster;
        // The player window's X11 id while the window exists.
        std::function<std::optional<std::uint64_t>()> parent_window;
        // None: the message catalogue's.
        TextLookup text;
    };
    explicit FilePicker(Parts parts);

    // The chosen movie file; none when cancelled or while another dialog is
    // being opened. An empty starting folder counts as none.
    pennon::Future<std::optional<std::filesystem::path>> pick_pennon_file(
        std::optional<std::filesystem::path> start) const;
    // A folder and its content; none when cancelled, busy, or the root movie
    // was not chosen inside the folder.
    pennon::Future<std::optional<FolderChoice>> pick_pennon_directory_and_content(
        std::optional<std::filesystem::path> start) const;
    // The save dialog suggesting `file_name`, its answer pending; none (and
    // no dialog) while another dialog is being opened.
    std::optional<pennon::Future<std::optional<std::filesystem::path>>> pick_save_file(std::string file_name) const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace pennon_gui
