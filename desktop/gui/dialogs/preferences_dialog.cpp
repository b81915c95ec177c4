/*
 * Draws the preferences window each frame over a held copy of the settings and writes that copy
 * back on Save. The row code edits the held values and raises a flag for each row touched; save()
 * turns the flags into writer calls inside one write. The stored preferences stay the reference:
 * the restart notice compares against them, and a new theme is sent on only once it was written.
 */
#include "desktop/gui/dialogs/preferences_dialog.hpp"

#include "desktop/gui/dialogs/openh264_license.hpp"

#include "base/log.hpp"

#include <imgui.h>

#include <algorithm>

namespace pennon_gui {

namespace {

constexpr std::string_view prefs_log_target = "pennon_gui::dialogs::preferences";

// Red that reads on the theme's window colour: lighter on a dark window.
ImVec4 prefs_error_colour() {
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    // The weights add up to 1, so a grey keeps its own level: a window of 0.1 gives 0.1 and the
    // light red, one of 0.9 gives the dark red.
    const float luminance = bg.x * 0.3f + bg.y * 0.59f + bg.z * 0.11f;
    return luminance < 0.5f ? ImVec4(1.0f, 0.45f, 0.45f, 1.0f) : ImVec4(0.8f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

PreferencesDialog::PreferencesDialog(PreferencesDialogState state) : held_(std::move(state)) {}

bool PreferencesDialog::show(const DialogUi& ui) {
    bool open = true, saved = false;
    if (begin_dialog_window(ui.t("preferences-dialog"), "preferences", &open)) {
        show_rows(ui);
        if (restart_needed())
            ImGui::TextColored(prefs_error_colour(), "A restart is required to apply the selected changes");
        // The text goes through "%s" because an error message may hold percent signs of its own.
        if (save_error_) ImGui::TextColored(prefs_error_colour(), "%s", save_error_->c_str());
        // Save sits at the right edge, below the grid.
        const std::string save_text = ui.t("save");
        const float button = ImGui::CalcTextSize(save_text.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
        // With the content edge at 400 and a button 50 wide, Save starts at 350. The max keeps it
        // from moving left of the cursor in a narrow window.
        ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - button));
        if (ImGui::Button(save_text.c_str())) saved = save();
    }
    end_dialog_window();
    // Drawn after the preferences window has ended, so it is a window beside it and not nested in
    // it.
    if (license_open_) show_openh264_license(ui.t("openh264-license").c_str(), &license_open_);
    return open && !saved;
}

bool PreferencesDialog::restart_needed() const {
    const auto* p = held_.preferences.get();
    if (p == nullptr) return false;
    // Compares values, not the changed flags: choosing the stored value again takes the notice
    // away.
    return held_.graphics_backend != p->graphics_backends() ||
           held_.power_preference != p->graphics_power_preference() || held_.output_device != p->output_device_name() ||
           held_.openh264_enabled != p->openh264_enabled() || held_.log_filename_pattern != p->log_filename_pattern() ||
           held_.storage_backend != p->storage_backend();
}

bool PreferencesDialog::save() {
    const auto* p = held_.preferences.get();
    // With nothing to write to, Save counts as done and the window closes.
    if (p == nullptr) return true;
    const auto& c = changed_;
    const auto& v = held_;
    // A write that fails keeps the file's values in force and the dialog open
    // with its choices, so nothing chosen is lost behind the user's back.
    auto written = p->write_preferences_or_keep([&](pennon_desktop::PreferencesWriter& w) {
        if (c.graphics_backend) w.set_graphics_backend(v.graphics_backend);
        if (c.power_preference) w.set_graphics_power_preference(v.power_preference);
        if (c.max_render_rate) w.set_max_render_rate(v.max_render_rate);
        if (c.language) w.set_language(v.language);
        if (c.output_device) w.set_output_device(v.output_device);
        if (c.openh264) w.set_enable_openh264(v.openh264_enabled);
        if (c.log_filename_pattern) w.set_log_filename_pattern(v.log_filename_pattern);
        if (c.storage_backend) w.set_storage_backend(v.storage_backend);
        if (c.recent_limit) w.set_recent_limit(v.recent_limit);
        if (c.theme) w.set_theme(v.theme);
        if (c.open_url_mode) w.set_open_url_mode(v.open_url_mode);
        if (c.ime_enabled) w.set_ime_enabled(v.ime_enabled);
    });
    if (!written) {
        PENNON_ERROR(prefs_log_target, "Could not save preferences: {}", written.error().message());
        save_error_ = "Could not save preferences: " + written.error().message();
        return false;
    }
    save_error_.reset();
    // Sent only after the write succeeded, so a failed Save leaves the running theme alone.
    if (c.theme) p->theme_sender().send(v.theme);
    return true;
}

void PreferencesDialog::clear_recents() {
    const auto* p = held_.preferences.get();
    if (p == nullptr) return;
    // Empties the document's tables and the parsed values together, so the two keep agreeing.
    // Removing index 0 shifts the rest down until none is left.
    auto written = p->write_recents([](pennon_desktop::DocumentHolder<pennon_desktop::BookmarkList>& holder) {
        while (holder.document.tables_in("recent") > 0) holder.document.remove_table_at("recent", 0);
        holder.values.clear();
    });
    if (!written) PENNON_WARN(prefs_log_target, "Couldn't update recents: {}", written.error().message());
}

}  // namespace pennon_gui
