/*
 * Turns the saved preferences into the window's state, and the window's changes into player volume
 * and saved preferences. show draws first and acts once the window is ended: the player follows
 * each change, while the file is written only for a mute switch or a finished edit.
 */
#include "desktop/gui/dialogs/volume_controls.hpp"

#include "core/audio/backend.hpp"
#include "core/player/player.hpp"
#include "desktop/global_preferences.hpp"

#include "base/log.hpp"

#include <imgui.h>

namespace pennon_gui {

namespace {
constexpr std::string_view volume_log_target = "pennon_gui::dialogs::volume";
}

VolumeControls VolumeControls::from_preferences(const pennon_desktop::GlobalPreferences& preferences) {
    return {preferences.mute(), preferences.preferred_volume() * 100.0f};
}

bool VolumeControls::show(const DialogUi& ui, const pennon_desktop::GlobalPreferences* preferences,
                          pennon_core::Player* player) {
    bool open = true, mute_changed = false, volume_changed = false, committed = false;
    if (begin_dialog_window(ui.t("volume-controls"), "volume-controls", &open)) {
        mute_changed = ImGui::Checkbox(ui.t("volume-controls-mute").c_str(), &muted);
        // Muting locks the slider but leaves volume untouched, so unmuting brings the earlier
        // level back.
        ImGui::BeginDisabled(muted);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(ui.t("volume-controls-volume").c_str());
        ImGui::SameLine();
        volume_changed = ImGui::SliderFloat("##volume", &volume, 0.0f, 100.0f, "%.0f");
        // A drag follows every frame but is kept once, when it ends; a click
        // or a typed value ends in the same way.
        committed = ImGui::IsItemDeactivatedAfterEdit();
        ImGui::EndDisabled();
    }
    end_dialog_window();

    if ((mute_changed || volume_changed) && player) player->audio().set_volume(volume_of(*this));
    // With a volume from the command line, changes still reach the player but are not saved.
    if (!(mute_changed || committed) || preferences == nullptr || preferences->cli().volume) return open;
    const float fraction = volume / 100.0f;
    // Only what changed is written: ending a drag at 35 stores 0.35 and leaves the saved mute
    // switch alone. A failed write is logged and the new volume stays in effect.
    auto written = preferences->write_preferences([&](pennon_desktop::PreferencesWriter& w) {
        if (mute_changed) w.set_mute(muted);
        if (committed) w.set_volume(fraction);
    });
    if (!written) PENNON_WARN(volume_log_target, "Couldn't update volume preferences: {}", written.error().message());
    return open;
}

}  // namespace pennon_gui
