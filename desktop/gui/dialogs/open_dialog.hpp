#pragma once
// The open dialog: a movie's path or URL with this launch's own network and
// player settings and movie parameters. The window keeps one always, rebuilt
// from the launch options at every movie creation, so between uses it
// describes the movie that plays; the export reads its location and player
// options. Start sends the content and the edited options to the application.
#include "desktop/cli.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/dialogs/field_kinds.hpp"
#include "desktop/gui/dialogs/optional_field.hpp"
#include "desktop/gui/dialogs/shown_items.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/widgets/path_or_url_field.hpp"
#include "desktop/player/launch_options.hpp"
#include "frontend-utils/content.hpp"

#include <optional>

namespace pennon_gui {

class FilePicker;

// The browse buttons of a path field asking the window's file picker; none: they find nothing.
FieldPicker field_picker_of(const std::optional<FilePicker>& picker);

class OpenDialog {
public:
    OpenDialog(pennon_player::LaunchOptions options, std::optional<pennon_frontend::ContentDescriptor> movie,
               FieldPicker picker, MenuPoster poster);

    // One frame of the dialog's window; false once a delivered Start or the
    // window's close button finished it.
    bool show(const DialogUi& ui);

    void network_settings(const DialogUi& ui);
    void player_settings(const DialogUi& ui);
    void movie_parameters(const DialogUi& ui);

    // What the export reads: the path field's content and the options as edited.
    std::optional<pennon_frontend::ContentDescriptor> location() const { return path_.result(); }
    const pennon_player::LaunchOptions& options() const { return options_; }
    const pennon_frontend::PlayerOptions& player_options() const { return options_.player; }
    // Where the controls were drawn in the last frame: "path", "start", the
    // rows' label ids (their check box), "network-settings",
    // "player-settings", "movie-parameters", "open-dialog-add-parameter",
    // "open-dialog-remove-parameters", "remove-parameter-N".
    const ShownItems& shown() const { return shown_; }

private:
    template <typename Field, typename Value>
    void row(const DialogUi& ui, const char* label, Field& field, std::optional<Value>& target);
    bool start();

    pennon_player::LaunchOptions options_;
    MenuPoster poster_;
    PathOrUrlField path_;
    bool valid_ = true;
    bool finished_ = false;

    OptionalField<UrlField> base_url_, spoof_url_, referer_, proxy_;
    OptionalField<CookieField> cookie_;
    OptionalField<BooleanDropdownField> upgrade_http_;
    OptionalField<EnumDropdownField<pennon_desktop::SocketMode>> tcp_connections_;
    OptionalField<EnumDropdownField<pennon_core::LoadBehavior>> load_behavior_;

    OptionalField<DurationField> script_timeout_;
    OptionalField<EnumDropdownField<pennon_core::StageQuality>> quality_;
    OptionalField<EnumDropdownField<pennon_core::Letterbox>> letterbox_;
    OptionalField<FieldWithCheckbox<EnumDropdownField<pennon_core::StageAlign>>> align_;
    OptionalField<FieldWithCheckbox<EnumDropdownField<pennon_core::StageScaleMode>>> scale_mode_;
    OptionalField<BooleanDropdownField> mock_external_interface_;
    OptionalField<NumberFieldU8> version_;
    OptionalField<EnumDropdownField<pennon_core::PlayerRuntime>> runtime_;

    ShownItems shown_;
};

}  // namespace pennon_gui
