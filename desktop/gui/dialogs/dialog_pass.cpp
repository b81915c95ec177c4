#include "desktop/gui/dialogs/dialogs.hpp"

#include "desktop/gui/dialogs/about_dialog.hpp"
#include "desktop/gui/imgui/frame_requests.hpp"

namespace pennon_gui {

namespace {
// Drops the dialog in the frame it is done.
template <class D>
void show_slot(std::optional<D>& slot, const DialogUi& ui) {
    if (slot && !slot->show(ui)) slot.reset();
}
}  // namespace

std::size_t Dialogs::shown_count() const {
    return std::size_t{open_dialog_visible && open_dialog_window.has_value()} + preferences_dialog.has_value() +
           bookmarks_dialog.has_value() + add_bookmark_dialog.has_value() + volume_controls_visible + about_visible +
           open_url_dialog.has_value() + report_dialog.has_value() + message_dialog.has_value() +
           network_access_dialogs.size() + filesystem_access_dialog.has_value() + export_bundle_dialog.has_value() +
           select_path_dialog.has_value();
}

void Dialogs::show(const DialogUi& ui, pennon_core::Player* main_player) {
    const std::size_t before = shown_count();
    show_all(ui, main_player);
    // A dialog that came (it takes its size in its first frame and is drawn
    // from its second), one that went, or a question built to be drawn next:
    // another frame, even with no movie to ask for one.
    const std::size_t after = shown_count();
    if (before != shown_last_frame_ || after != before) request_repaint();
    shown_last_frame_ = after;
}

void Dialogs::show_all(const DialogUi& ui, pennon_core::Player* main_player) {
    // Always in this order, so that later windows stand above earlier ones.
    if (open_dialog_visible && open_dialog_window && !open_dialog_window->show(ui)) open_dialog_visible = false;
    show_slot(preferences_dialog, ui);
    show_slot(bookmarks_dialog, ui);
    show_slot(add_bookmark_dialog, ui);
    if (volume_controls_visible && !volume_controls.show(ui, preferences.get(), main_player))
        volume_controls_visible = false;
    if (about_visible && !show_about_dialog(ui)) about_visible = false;
    show_slot(open_url_dialog, ui);
    show_slot(report_dialog, ui);
    show_slot(message_dialog, ui);
    show_network_access(ui);
    show_filesystem_access(ui);
    show_slot(export_bundle_dialog, ui);
    show_slot(select_path_dialog, ui);
}

void Dialogs::show_network_access(const DialogUi& ui) {
    // Only the front question is drawn; its removal answers it Refuse unless answered.
    if (!network_access_dialogs.empty() && !network_access_dialogs.front().show(ui)) network_access_dialogs.pop_front();
}

void Dialogs::show_filesystem_access(const DialogUi& ui) {
    if (filesystem_access_dialog) {
        // Answered Allow when it was built: removed without ever being drawn.
        if (filesystem_access_dialog->already_allowed()) filesystem_access_dialog.reset();
        else if (!filesystem_access_dialog->show(ui)) filesystem_access_dialog.reset();
        else return;
    }
    // At most one waiting request a frame is built; it is drawn from the next frame on.
    if (filesystem_access_requests.empty()) return;
    filesystem_access_dialog.emplace(std::move(filesystem_access_requests.front()));
    filesystem_access_requests.pop_front();
}

}  // namespace pennon_gui
