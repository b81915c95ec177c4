/*
 * Draws one frame of the about window: a two-column table of build facts, then centred notices and
 * a clickable licence line. `show_about_dialog` runs the whole sequence, and the helpers above it
 * fill rows, centre text, choose the link colour and space out the feature list. Nothing is kept
 * between calls, so the close button's effect reaches the caller only through the return value.
 */
#include "desktop/gui/dialogs/about_dialog.hpp"

#include "desktop/gui/dialogs/about_build_info.hpp"
#include "desktop/gui/dialogs/about_time.hpp"
#include "desktop/startup.hpp"

#include <imgui.h>

#include <algorithm>

namespace pennon_gui {

namespace {

void about_row(const std::string& label, const std::string& value) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(label.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(value.c_str());
}

void about_centred(const std::string& text) {
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    const float room = ImGui::GetContentRegionAvail().x;
    // Text wider than the room stays at the cursor, as a negative shift would push its start out
    // of view. With 300 of room and 100 of text the shift is 100.
    if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) / 2);
    ImGui::TextUnformatted(text.c_str());
}

// Blue that reads on the theme's window colour: lighter on a dark window.
ImVec4 about_link_colour() {
    const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    // The weights add up to 1, so a grey of 0.1 gives 0.1 and gets the light blue, while a grey of
    // 0.9 gets the dark one.
    const float luminance = bg.x * 0.3f + bg.y * 0.59f + bg.z * 0.11f;
    return luminance < 0.5f ? ImVec4(0.55f, 0.75f, 1.0f, 1.0f) : ImVec4(0.0f, 0.3f, 0.8f, 1.0f);
}

std::string about_features() {
    std::string out;
    for (const char c : about_build::features) {
        out.push_back(c);
        // The added blank gives the wrapped text a place to break: "a,b" becomes "a, b".
        if (c == ',') out.push_back(' ');
    }
    return out;
}

}  // namespace

bool show_about_dialog(const DialogUi& ui, const OpenAddress& open_address) {
    bool open = true;
    if (begin_dialog_window(ui.t("about-pennon"), "about", &open)) {
        if (ImGui::BeginTable("##about-build", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            about_row(ui.t("about-pennon-version"), std::string(about_build::version));
            about_row(ui.t("about-pennon-channel"), std::string(about_build::channel));
            about_row(ui.t("about-pennon-build-time"), format_build_time(about_build::build_time));
            about_row(ui.t("about-pennon-commit-ref"), std::string(about_build::commit_ref));
            about_row(ui.t("about-pennon-commit-time"), format_build_time(about_build::commit_time));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(ui.t("about-pennon-build-features").c_str());
            ImGui::TableNextColumn();
            // The list wraps at the width of the grid's widest row, never widening it.
            const float wrap = std::max(ImGui::CalcTextSize(std::string(about_build::commit_ref).c_str()).x,
                                        ImGui::GetFontSize() * 16);
            // The wrap position is an x within the window, not a width, so the column's own start
            // is added.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
            ImGui::TextUnformatted(about_features().c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndTable();
        }
        about_centred(ui.t("about-pennon-copyright"));
        about_centred(ui.t("about-pennon-trademark"));
        const std::string licenses = ui.t("about-pennon-licenses");
        const float width = ImGui::CalcTextSize(licenses.c_str()).x;
        const float room = ImGui::GetContentRegionAvail().x;
        // Centred here because `about_centred` draws in the plain text colour. The link must also
        // stay the last item drawn, since the hover and click tests below ask about that one.
        if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) / 2);
        // TextColored takes a format, so the label goes through "%s" to keep a percent sign in a
        // translation from being read as one.
        ImGui::TextColored(about_link_colour(), "%s", licenses.c_str());
        if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (ImGui::IsItemClicked() && !about_build::licenses_url.empty()) {
            const std::string url(about_build::licenses_url);
            if (open_address) open_address(url);
            else pennon_desktop::startup::open_url(url);
        }
    }
    end_dialog_window();
    return open;
}

}  // namespace pennon_gui
