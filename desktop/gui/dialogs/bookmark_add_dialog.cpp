/*
 * Draws the window that adds a bookmark and writes it when Save is pressed. The constructor starts
 * the name and the location field from the content playing, if there is one. `show` edits both in
 * place each frame and hands over to `save`, which adds the pair through the shared preferences.
 * Its return value tells the caller whether to keep the window: false after Save, Cancel or the
 * close button.
 */
#include "desktop/gui/dialogs/bookmark_add_dialog.hpp"

#include "desktop/gui/dialogs/bookmark_edits.hpp"
#include "desktop/gui/dialogs/open_dialog.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace pennon_gui {

BookmarkAddDialog::BookmarkAddDialog(std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
                                     std::optional<pennon_frontend::ContentDescriptor> playing,
                                     std::optional<FilePicker> picker)
    : name(playing ? bookmark_edits::default_name(playing->url) : std::string()),
      url(playing, std::string(), field_picker_of(picker)),
      preferences_(std::move(preferences)) {}

void BookmarkAddDialog::save() {
    const auto content = url.result();
    // The location is asked for again here, so a call without a usable one writes nothing,
    // whatever state the button was in.
    if (!content) return;
    // The outcome of the write isn't passed back to `show`, which closes the window either way.
    bookmark_edits::log_failed_write(preferences_->write_bookmarks(
        [&](bookmark_edits::Holder& holder) { bookmark_edits::add(holder, *content, name); }));
}

bool BookmarkAddDialog::show(const DialogUi& ui) {
    bool open = true;
    bool finished = false;
    if (begin_dialog_window(ui.t("bookmark-dialog-add"), "bookmark-dialog-add", &open)) {
        if (ImGui::BeginTable("##bookmark-add-grid", 2, ImGuiTableFlags_None,
                              ImVec2(ImGui::GetFontSize() * 36.0f, 0.0f))) {
            ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("##field", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(ui.t("bookmarks-dialog-name").c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::SetNextItemWidth(-1.0f);
            // The imgui_stdlib overload resizes `name` as the user types, so no buffer length has
            // to be chosen.
            ImGui::InputText("##bookmark-add-name", &name);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(ui.t("bookmarks-dialog-location").c_str());
            ImGui::TableSetColumnIndex(1);
            url.ui(ImGui::GetCurrentContext(), ui.language);
            ImGui::EndTable();
        }
        ImGui::Separator();

        // From the right edge: Save, then Cancel to its left.
        const ImGuiStyle& style = ImGui::GetStyle();
        // Only the part from ### on makes the id, so the button stays the same one when the
        // language changes its label.
        const std::string save_label = ui.t("save") + "###bookmark-add-save";
        const std::string cancel_label = ui.t("cancel") + "###bookmark-add-cancel";
        // The `true` leaves the hidden id out of the measure. A label 40 wide with a padding of 4
        // makes a button of 48.
        const float save_width = ImGui::CalcTextSize(save_label.c_str(), nullptr, true).x + 2 * style.FramePadding.x;
        const float cancel_width =
            ImGui::CalcTextSize(cancel_label.c_str(), nullptr, true).x + 2 * style.FramePadding.x;
        const float row = save_width + style.ItemSpacing.x + cancel_width;
        // With 500 available and a row of 120 the cursor moves 380; in a narrower window the
        // maximum keeps it from moving left.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - row));
        const bool cancelled = ImGui::Button(cancel_label.c_str());
        ImGui::SameLine();
        ImGui::BeginDisabled(!can_save());
        const bool saved = ImGui::Button(save_label.c_str());
        ImGui::EndDisabled();
        if (saved) {
            save();
            finished = true;
        }
        if (cancelled) finished = true;
    }
    end_dialog_window();
    return open && !finished;
}

}  // namespace pennon_gui
