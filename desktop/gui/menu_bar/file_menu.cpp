/*
 * Draws the File menu and its Recents submenu. Most rows only post an event or request through the
 * poster; Preferences instead builds its dialog's starting state on the spot. Reload and close
 * also drop the record of the current movie, which the Add bookmark row reads for its proposal.
 * The Recents list is kept in shown_recents between frames, so that it is filtered once per
 * opening and not on every redraw.
 */
#include "desktop/gui/locale/text.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/menu_bar/menu_rows.hpp"
#include "desktop/gui/menu_bar/recents_filter.hpp"

#include <imgui.h>

#include <cfloat>

namespace pennon_gui {

using pennon_desktop::PennonEvent;

void MenuBar::file_menu(Dialogs& dialogs, bool has_player) {
    if (menu_rows::item(t("file-menu-open-file"), "file-menu-open-file", "Ctrl+O")) browse_and_open(false);
    if (menu_rows::item(t("file-menu-open-directory"), "file-menu-open-directory")) browse_and_open(true);
    ImGui::Separator();
    if (menu_rows::item(t("file-menu-reload"), "file-menu-reload", nullptr, false, has_player)) {
        // Close first: the old players are gone before the movie is made
        // again with the options it was made with.
        (void)poster_.post(PennonEvent::CloseMovie);
        // Moving from an optional leaves it engaged with an emptied value, so the reset below is
        // what really clears it. With no record, reload amounts to a close.
        auto record = std::move(current_movie);
        current_movie.reset();
        if (record)
            (void)poster_.post(OpenContent{std::move(record->content),
                                           std::make_unique<pennon_player::LaunchOptions>(std::move(record->options))});
    }
    if (menu_rows::item(t("file-menu-close"), "file-menu-close", nullptr, false, has_player)) {
        (void)poster_.post(PennonEvent::CloseMovie);
        current_movie.reset();
    }
    ImGui::Separator();
    recents_submenu();
    ImGui::Separator();
    if (menu_rows::item(t("file-menu-export"), "file-menu-export", nullptr, false, has_player))
        (void)poster_.post(PennonEvent::ExportBundle);
    ImGui::Separator();
    if (menu_rows::item(t("file-menu-preferences"), "file-menu-preferences"))
        dialogs.preferences_dialog = preferences_dialog_state(dialogs);
    ImGui::Separator();
    if (menu_rows::item(t("file-menu-exit"), "file-menu-exit", "Ctrl+Q"))
        (void)poster_.post(PennonEvent::ExitRequested);
}

void MenuBar::recents_submenu() {
    ImGui::SetNextWindowSizeConstraints(ImVec2(250, 0), ImVec2(FLT_MAX, FLT_MAX));
    const bool open = ImGui::BeginMenu(menu_rows::label(t("file-menu-recents"), "file-menu-recents").c_str());
    if (open) {
        // In the first frame of an opening the list has not been taken yet, so this row appears
        // briefly even when there are recents.
        if (!shown_recents || shown_recents->empty()) {
            ImGui::TextUnformatted(t("file-menu-recents-empty").c_str());
        } else {
            for (std::size_t i = 0; i < shown_recents->size(); ++i) {
                const auto& entry = (*shown_recents)[i];
                if (menu_rows::caption_item(static_cast<int>(i), entry.name)) open_content(entry.url, entry.dir);
            }
        }
        ImGui::EndMenu();
    }
    // The list is taken once per opening, after the frame that opened the
    // submenu drew it, and dropped once it is closed.
    if (open && !shown_recents && preferences_) {
        preferences_->with_recents(
            [&](const pennon_desktop::BookmarkList& stored) { shown_recents = shown_recents_of(stored); });
    } else if (!open && shown_recents) {
        // This function runs only while File is open. A list left over when the whole menu closes
        // is therefore dropped in the next frame that draws File with the submenu shut.
        shown_recents.reset();
    }
}

}  // namespace pennon_gui
