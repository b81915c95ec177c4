/*
 * Draws the menu rows that suspend, resume and step the player, and the one that shows the volume
 * controls. Clicks write straight to the frame loop's run state and pause or play the audio along
 * with it. Without a player the run controls are greyed out and show "resume".
 */
#include "core/audio/backend.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"
#include "desktop/gui/menu_bar/menu_rows.hpp"

#include <imgui.h>

namespace pennon_gui {

using pennon_core::RunState;

void MenuBar::controls_menu(Dialogs& dialogs, MainPlayer* main) {
    ImGui::BeginDisabled(main == nullptr);
    RunState* state = main ? &main->player.frame_loop().run_state : nullptr;
    // Step once shows "Suspend": the player is not suspended until its frame ran.
    const bool suspended = state == nullptr || *state == RunState::Paused;
    const char* id = suspended ? "controls-menu-resume" : "controls-menu-suspend";
    if (menu_rows::item(t(id), id, "Ctrl+P") && main) {
        if (!suspended) {
            main->player.release_waiting_input(true);
            main->player.audio().pause();
            *state = RunState::Paused;
        } else {
            main->player.audio().play();
            *state = RunState::Playing;
        }
    }
    // Uses the state read before the row above was handled, so a click there affects this row from
    // the next drawing on.
    ImGui::BeginDisabled(!suspended);
    if (menu_rows::item(t("controls-menu-step-once"), "controls-menu-step-once", "Ctrl+Space") && main) {
        main->player.audio().pause();
        *state = RunState::StepOnce;
    }
    // One end for each of the two nested BeginDisabled calls; the volume row comes after both and
    // stays usable without a player.
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    if (menu_rows::item(t("controls-menu-volume"), "controls-menu-volume")) dialogs.volume_controls_visible = true;
}

}  // namespace pennon_gui
