#pragma once
// The preferences window: every saved choice as a row of a grid, edits held
// until Save writes the keys the user changed in one edit of
// "preferences.toml". The recents' Clear button acts at once.
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/menu_bar/dialogs_state.hpp"

#include <optional>
#include <string>

namespace pennon_gui {

class PreferencesDialog {
public:
    // From the state the File menu built as it opened the dialog; not
    // explicit, so the menu's slot takes the state as it did before.
    PreferencesDialog(PreferencesDialogState state);  // NOLINT(google-explicit-constructor)

    // One frame of the window. False once Save wrote the changes or the
    // window was closed; a Save whose write failed keeps it open with the error.
    bool show(const DialogUi& ui);

    // The values being edited.
    const PreferencesDialogState& held() const { return held_; }
    // Why the last Save wrote nothing; none before a Save or after one that wrote.
    const std::optional<std::string>& save_error() const { return save_error_; }

    struct Changed {
        bool graphics_backend = false, power_preference = false, max_render_rate = false, open_url_mode = false,
             ime_enabled = false, language = false, theme = false, output_device = false, openh264 = false,
             log_filename_pattern = false, storage_backend = false, recent_limit = false;
    };
    const Changed& changed() const { return changed_; }

private:
    void show_rows(const DialogUi& ui);
    void show_graphics_rows(const DialogUi& ui, const std::string& locked);
    void show_behaviour_rows(const DialogUi& ui, const std::string& locked);
    void show_output_rows(const DialogUi& ui, const std::string& locked);
    void show_recent_row(const DialogUi& ui);
    bool restart_needed() const;
    // The changed rows written; false when the write failed.
    bool save();
    void clear_recents();

    PreferencesDialogState held_;
    Changed changed_;
    bool license_open_ = false;
    std::optional<std::string> save_error_;
};

}  // namespace pennon_gui
