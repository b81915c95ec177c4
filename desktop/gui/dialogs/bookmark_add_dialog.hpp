#pragma once
// "Add Bookmark": a name and a location, started from the movie playing;
// Save appends the bookmark and writes the file at once.
#include "desktop/global_preferences.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/gui/widgets/path_or_url_field.hpp"
#include "frontend-utils/content.hpp"

#include <memory>
#include <optional>
#include <string>

namespace pennon_gui {

class BookmarkAddDialog {
public:
    // `playing`: the movie playing, none without one.
    BookmarkAddDialog(std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
                      std::optional<pennon_frontend::ContentDescriptor> playing, std::optional<FilePicker> picker);

    // One frame of the window; false once it is closed, saved or cancelled.
    bool show(const DialogUi& ui);

    // Save is offered only with a name and a usable location.
    bool can_save() const { return !name.empty() && url.result().has_value(); }
    void save();

    std::string name;
    PathOrUrlField url;

private:
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
};

}  // namespace pennon_gui
