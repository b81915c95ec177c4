#pragma once
// "Manage Bookmarks": the bookmarks in a table, each to start, remove, rename
// or relocate. Every change is saved at once; the table's own actions wait
// until the list's lock is released.
#include "desktop/global_preferences.hpp"
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "desktop/gui/menu_bar/menu_requests.hpp"
#include "desktop/gui/picker/file_picker.hpp"
#include "desktop/gui/widgets/path_or_url_field.hpp"
#include "frontend-utils/content.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace pennon_gui {

struct SelectedBookmark {
    std::string name;
    PathOrUrlField url;
    std::size_t index = 0;
};

class BookmarksDialog {
public:
    BookmarksDialog(std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, MenuPoster poster,
                    std::optional<FilePicker> picker);

    // One frame of the window; false once it is closed or a bookmark was started.
    bool show(const DialogUi& ui);

    struct OpenAction {
        pennon_frontend::ContentDescriptor content;
    };
    struct RemoveAction {
        std::size_t index;
    };
    using Action = std::variant<std::monostate, OpenAction, RemoveAction>;

    // The table's rows; what a click or the context menu asked for.
    Action show_bookmark_table(const DialogUi& ui);
    void show_bookmark_panel(const DialogUi& ui);

    // The row's entry becomes the selection, built afresh.
    void select(std::size_t index);
    // True when the dialog closes (a bookmark was started).
    bool apply(Action action);
    // The edit panel's commits.
    void commit_name();
    void commit_location(const pennon_frontend::ContentDescriptor& content);

    const std::optional<SelectedBookmark>& selection() const { return selection_; }
    SelectedBookmark* selection_for_edit() { return selection_ ? &*selection_ : nullptr; }

private:
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
    MenuPoster poster_;
    std::optional<SelectedBookmark> selection_;
    std::optional<FilePicker> picker_;
    float top_height_ = 200.0f;
};

// What a stored bookmark opens.
pennon_frontend::ContentDescriptor content_of(const pennon_desktop::Bookmark& bookmark);

}  // namespace pennon_gui
