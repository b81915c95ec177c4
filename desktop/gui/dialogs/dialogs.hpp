#pragma once
// Every dialog window of the player window's GUI: one slot per kind, the
// queues of the movie's permission questions, and the handles the dialogs
// share. The menu bar writes the slots and flags directly; everything else
// arrives as a dialog request through `open_dialog`. `show` draws whatever
// is open once per GUI frame, always in the same order, and drops each
// dialog in the frame it is done.
#include "desktop/event_loop.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/dialogs/bookmark_add_dialog.hpp"
#include "desktop/gui/dialogs/bookmarks_dialog.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/export_bundle_dialog.hpp"
#include "desktop/gui/dialogs/filesystem_access_dialog.hpp"
#include "desktop/gui/dialogs/message_dialog.hpp"
#include "desktop/gui/dialogs/network_access_dialog.hpp"
#include "desktop/gui/dialogs/open_dialog.hpp"
#include "desktop/gui/dialogs/open_url_dialog.hpp"
#include "desktop/gui/dialogs/preferences_dialog.hpp"
#include "desktop/gui/dialogs/report_dialog.hpp"
#include "desktop/gui/dialogs/select_path_dialog.hpp"
#include "desktop/gui/dialogs/volume_controls.hpp"
#include "desktop/gui/menu_bar/dialogs_state.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/host/host_events.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace pennon_core {
class Player;
}

namespace pennon_gui {

struct Dialogs {
    Dialogs(std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, pennon_desktop::EventLoopProxy proxy,
            std::optional<FilePicker> picker)
        : preferences(std::move(preferences)), proxy(std::move(proxy)), picker(std::move(picker)) {
        if (this->preferences) volume_controls = VolumeControls::from_preferences(*this->preferences);
    }

    // Opens or queues the requested dialog; it is drawn from the next `show` on.
    void open_dialog(pennon_desktop::host::DialogDescriptor dialog);

    // One frame of every open dialog, in the slots' order; `main_player` is
    // the window's main player, if any, locked by the caller.
    void show(const DialogUi& ui, pennon_core::Player* main_player);

    // The player went away: every permission question still open or waiting
    // is answered Refuse, and those not yet built see their answer slot
    // dropped. The other dialogs stay.
    void close_permission_dialogs();

    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences;
    pennon_desktop::EventLoopProxy proxy;
    std::optional<FilePicker> picker;
    // The window's display handle for a GPU instance while the window exists.
    std::function<const void*()> window;
    // What the open-URL dialog hands its address to; none: the system's browser.
    OpenUrlDialog::Opener url_opener;
    // What a new report dialog's jobs run; none: the report collector's, a
    // finished job waking the event loop.
    std::optional<ReportDialog::Jobs> report_jobs;

    // Made by the GUI root with the first movie's options, made anew with
    // each movie; drawn only while visible.
    std::optional<OpenDialog> open_dialog_window;
    bool open_dialog_visible = false;
    std::optional<PreferencesDialog> preferences_dialog;
    std::optional<BookmarksDialog> bookmarks_dialog;
    std::optional<BookmarkAddDialog> add_bookmark_dialog;
    VolumeControls volume_controls;
    bool volume_controls_visible = false;
    bool about_visible = false;
    std::optional<OpenUrlDialog> open_url_dialog;
    std::optional<ReportDialog> report_dialog;
    std::optional<MessageDialog> message_dialog;
    // The front one is shown; the others wait in arrival order.
    std::deque<NetworkAccessDialog> network_access_dialogs;
    // One file-system question at a time; the requests behind it wait unbuilt.
    std::optional<FilesystemAccessDialog> filesystem_access_dialog;
    std::deque<pennon_desktop::host::FilesystemAccessRequest> filesystem_access_requests;
    std::optional<ExportBundleDialog> export_bundle_dialog;
    // A newer request replaces the dialog, which answers none as it goes.
    std::optional<SelectPathDialog> select_path_dialog;

private:
    void show_all(const DialogUi& ui, pennon_core::Player* main_player);
    // The dialogs drawn or to be drawn, the queued file questions not among them.
    std::size_t shown_count() const;
    std::size_t shown_last_frame_ = 0;
    void show_network_access(const DialogUi& ui);
    void show_filesystem_access(const DialogUi& ui);
};

}  // namespace pennon_gui
