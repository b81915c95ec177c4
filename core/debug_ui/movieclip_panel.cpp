// The movie clip's tab: its frame and label, flags and play controls, then
// the "Frame List" with a row per frame, the scene and label menus, and the
// buttons that send the clip to a frame.
#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movieclip_text.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_display::DisplayObject;

// ImGui draws UTF-8. The conversion is lossy, so a name with unpaired surrogates still gives a
// text.
std::string clip_name_text(pennon_wstr::WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// Starts a row and leaves the cursor in its second column, so whatever the caller draws next
// becomes the value.
void clip_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

void flags_row(const pennon_timeline::ClipData& data) {
    // Copies: nothing is ever written back.
    bool initialized = data.has(pennon_timeline::clip_flag::INITIALIZED);
    bool playing = data.has(pennon_timeline::clip_flag::PLAYING);
    bool played = data.has(pennon_timeline::clip_flag::PLAY_REQUESTED);
    ImGui::BeginDisabled();
    ImGui::Checkbox("Initialized", &initialized);
    ImGui::Checkbox("Playing", &playing);
    ImGui::Checkbox("Programmatically Played", &played);
    ImGui::EndDisabled();
}

// The buttons act on the clip at once, while the tab is still being drawn, so parts drawn later in
// the frame come after the change.
void controls_row(pennon_core::UpdateContext& ctx, const DisplayObject& clip) {
    if (ImGui::Button("Play")) pennon_timeline::play(ctx, clip);
    ImGui::SameLine();
    if (ImGui::Button("Stop")) pennon_timeline::stop(ctx, clip);
    ImGui::SameLine();
    if (ImGui::Button("Prev")) pennon_timeline::prev_frame(ctx, clip);
    ImGui::SameLine();
    if (ImGui::Button("Next")) pennon_timeline::next_frame(ctx, clip);
}

// Returns true while the popup is open, and only then must the caller call EndPopup. Opening and
// beginning happen at the same id level, so that both mean the same popup.
bool menu_button(const char* text, const char* popup) {
    if (ImGui::SmallButton(text)) ImGui::OpenPopup(popup);
    return ImGui::BeginPopup(popup);
}

// `target` is written only on a click, so a frame without one leaves it as it was.
void scene_menu_items(const std::vector<pennon_timeline::Scene>& scenes, std::optional<std::uint16_t>& target) {
    if (scenes.empty()) {
        label("<no scenes>");
        return;
    }
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // The index names the entry: the list is made anew every frame, so
        // its addresses would give a press and its release different ids.
        if (text_button(clip_name_text(scenes[i].name.as_wstr()), nullptr)) {
            // A frame number as the first column shows it, counted from 1.
            target = scenes[i].start;
            ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
    }
}

void label_menu_items(const DisplayObject& clip, std::optional<std::uint16_t>& target) {
    // Asks for the labels of the whole clip, where frame_row asks for those of one frame.
    const auto labels = pennon_timeline::labels_in_range(clip, 0, 0xFFFF);
    if (labels.empty()) {
        label("<no labels>");
        return;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (text_button(clip_name_text(labels[i].first.as_wstr()), nullptr)) {  // named by the index
            target = labels[i].second;
            ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
    }
}

// Fills the five columns in order. Each TableNextColumn call must run even when its cell stays
// empty, or the later cells would move to the left.
void frame_row(pennon_core::UpdateContext& ctx, const DisplayObject& clip, const pennon_timeline::ClipData& data,
               const std::vector<pennon_timeline::Scene>& scenes, std::uint16_t frame, float row_height) {
    ImGui::TableNextRow(ImGuiTableRowFlags_None, row_height);
    const bool current = frame == data.current_frame;
    // RowBg1 is painted over the alternating row colours, which use RowBg0.
    if (current) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, ImGui::GetColorU32(ImGuiCol_Header));
    ImGui::TableNextColumn();
    label(fmt::format("{}", frame));
    ImGui::TableNextColumn();
    for (const auto& scene : scenes) {
        // A scene with start 11 and length 10 covers frames 11 to 20. The first test keeps the
        // difference from going negative, and the first scene that fits wins.
        if (frame >= scene.start && frame - scene.start < scene.length) {
            label(clip_name_text(scene.name.as_wstr()));
            break;
        }
    }
    ImGui::TableNextColumn();
    const auto labels = pennon_timeline::labels_in_range(clip, frame, static_cast<std::uint16_t>(frame + 1));
    // Only the first of several labels on a frame is shown.
    if (!labels.empty()) label(clip_name_text(labels.front().first.as_wstr()));
    ImGui::TableNextColumn();
    // The list may be shorter than the clip and may have empty slots, so the index, the slot and
    // its content are tested in that order. The slot's index is the frame number itself.
    if (frame < data.frame_scripts.size() && data.frame_scripts[frame] && *data.frame_scripts[frame]) {
        ImGui::BeginDisabled();
        ImGui::SmallButton("AVM2 Script");
        ImGui::EndDisabled();
    }
    ImGui::TableNextColumn();
    // The current frame gets no buttons. Returning before PushID keeps the id stack balanced.
    if (current) {
        label("(current)");
        return;
    }
    // "Stop" and "Play" repeat in every row, so the frame number makes their ids unique.
    ImGui::PushID(frame);
    if (ImGui::SmallButton("Stop")) pennon_timeline::goto_frame(ctx, clip, frame, false);
    ImGui::SameLine();
    if (ImGui::SmallButton("Play")) pennon_timeline::goto_frame(ctx, clip, frame, true);
    ImGui::PopID();
}

void frame_list(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                const pennon_timeline::ClipData& data) {
    ImGui::Checkbox("Track current", &window.track_current_frame);
    // One fixed height serves the header, the rows, the clipper and the scroll position; they must
    // agree, or scrolling would miss the wanted row.
    const float row_height = ImGui::GetTextLineHeight() + 2.0f;
    const auto scenes = pennon_timeline::scenes(clip);
    std::optional<std::uint16_t> target;
    // A frame picked in a menu wins over tracking and is used once; without the reset the table
    // would jump back to it every frame. The menus are drawn further down, so a pick takes effect
    // in the next frame.
    if (window.frame_scroll_target) {
        target = window.frame_scroll_target;
        window.frame_scroll_target.reset();
    } else if (window.track_current_frame) {
        target = data.current_frame;
    }
    const int total = data.shared->total_frames;
    const ImGuiTableFlags flags =
        ImGuiTableFlags_ScrollY | ImGuiTableFlags_ScrollX | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit;
    // The table takes the space left, within 4 to 21 rows: at a row height of 15 that is 60 to
    // 315. The lower bound is applied in the call below.
    const float height = std::min(ImGui::GetContentRegionAvail().y, row_height * 21.0f);
    if (!ImGui::BeginTable("##frames", 5, flags, ImVec2(0.0f, std::max(height, row_height * 4.0f)))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    // The columns have no names because the header cells are filled by hand, two of them with menu
    // buttons.
    for (int i = 0; i < 4; ++i) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, row_height);
    ImGui::TableNextColumn();
    label("#");
    ImGui::TableNextColumn();
    if (menu_button("Scene", "##scene_menu")) {
        scene_menu_items(scenes, window.frame_scroll_target);
        ImGui::EndPopup();
    }
    ImGui::TableNextColumn();
    if (menu_button("Label", "##label_menu")) {
        label_menu_items(clip, window.frame_scroll_target);
        ImGui::EndPopup();
    }
    ImGui::TableNextColumn();
    label("Has Script");
    ImGui::TableNextColumn();
    label("Goto-and-");
    if (target && total > 0) {
        // Frame numbers count from 1 and rows from 0. The clamp sends a target of 0 to the first
        // row and one past the end to the last.
        const int row = std::clamp(static_cast<int>(*target) - 1, 0, total - 1);
        // Inside a scrolling table the current window is the table's own, so this is its height
        // less the frozen header.
        const float visible = ImGui::GetWindowHeight() - row_height;
        // Puts the middle of the row in the middle of the view. For row 50, a row height of 15 and
        // 300 visible, that is 757.5 - 150 = 607.5; rows near the top would give a negative value
        // and stay at 0.
        ImGui::SetScrollY(std::max(0.0f, (static_cast<float>(row) + 0.5f) * row_height - visible * 0.5f));
    }
    // Only the rows in sight are drawn; the others keep their height.
    ImGuiListClipper clipper;
    clipper.Begin(total, row_height);
    while (clipper.Step())
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r)
            frame_row(ctx, clip, data, scenes, static_cast<std::uint16_t>(r + 1), row_height);
    ImGui::EndTable();
}

}  // namespace

void show_movieclip(pennon_core::DisplayObjectWindow& window, const DisplayObject& clip,
                    pennon_core::UpdateContext& ctx) {
    const auto* data = pennon_timeline::clip_data(clip);
    // frame_list reads `data->shared` without a check of its own and relies on this one.
    if (!data || !data->shared) return;
    if (ImGui::BeginTable("##movieclip", 2, ImGuiTableFlags_SizingFixedFit)) {
        clip_row("Current Frame");
        label(current_frame_text(*data));
        clip_row("Total Frames");
        label(fmt::format("{}", data->shared->total_frames));
        clip_row("Flags");
        flags_row(*data);
        clip_row("Controls");
        controls_row(ctx, clip);
        ImGui::EndTable();
    }
    if (ImGui::CollapsingHeader("Frame List")) frame_list(window, ctx, clip, *data);
}

}  // namespace pennon_debug_ui
