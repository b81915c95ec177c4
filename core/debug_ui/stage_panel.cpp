// The stage's tab: its focus rectangle flag, the current focus with its
// actions, the highlight state, and the tab order.
#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/focus_change.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"

namespace pennon_debug_ui {

namespace {

// Starts a row with its name and leaves the cursor in the second column, where the caller's next
// widget lands.
void stage_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// Every state other than 0 and 1 reads as inactive.
const char* highlight_text(std::uint8_t state) {
    if (state == 0) return "Active, Visible";
    if (state == 1) return "Active, Hidden";
    return "Inactive";
}

// Lists the objects in the tracker's order, each with a button that opens its window and one that
// gives it the focus.
void show_tab_order(pennon_core::UpdateContext& ctx, pennon_core::DisplayObjectWindow& window, Messages& messages) {
    auto tracker = pennon_display::FocusTracker::of(ctx);
    // Rebuilt every frame: the title tells whether the order is custom.
    const auto order = tracker.tab_order(ctx);
    // The fixed "###tab_order" ID keeps the header open or closed as it was when the title
    // switches between custom and automatic.
    const auto title = fmt::format("Tab Order ({})###tab_order", order.custom ? "custom" : "automatic");
    if (!ImGui::CollapsingHeader(title.c_str())) return;
    // EndTable may only follow a BeginTable that returned true, hence the early return.
    if (!ImGui::BeginTable("##tab_order_rows", 4, ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableSetupColumn("#");
    ImGui::TableSetupColumn("Object");
    ImGui::TableSetupColumn("Actions");
    ImGui::TableSetupColumn("Tab Index");
    ImGui::TableHeadersRow();
    // Read once before the rows, so a click on a Focus button does not move the asterisk within
    // this frame.
    const auto focus = tracker.get();
    for (std::size_t i = 0; i < order.objects.size(); ++i) {
        const auto& object = order.objects[i];
        // The Focus buttons all carry the same label; the row index in the ID scope tells them
        // apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Numbered from 1: the third object reads "3.", or "3.*" when it has the focus.
        label(fmt::format("{}.{}", i + 1, focus && *focus == object ? "*" : ""));
        ImGui::TableNextColumn();
        open_display_object_button(ctx, messages, object.display(), window.hovered_object);
        ImGui::TableNextColumn();
        if (ImGui::Button("Focus")) change_focus(ctx, object);
        ImGui::TableNextColumn();
        const auto index = object.base().tab_index;
        // An index of 0 is shown as "0"; only an unset one reads "(none)".
        label(index ? fmt::format("{}", *index) : std::string("(none)"));
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

// Focus changes made here go straight to the context, while the object buttons are handed the
// message list that is applied after drawing.
void show_stage(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx, Messages& messages) {
    auto stage = pennon_display::stage_record(ctx);
    auto tracker = pennon_display::FocusTracker::of(ctx);
    if (ImGui::BeginTable("##stage", 2, ImGuiTableFlags_SizingFixedFit)) {
        stage_row("Stage Focus Rect");
        // The checkbox edits this copy, and the record is written only when a click leaves the two
        // different.
        bool focus_rect = stage->stage_focus_rect;
        if (ImGui::Checkbox("Enabled##stage_focus_rect", &focus_rect) && focus_rect != stage->stage_focus_rect)
            const_cast<pennon_display::StageRecord&>(*stage).stage_focus_rect = focus_rect;
        stage_row("Current Focus");
        if (const auto focus = tracker.get()) {
            // Taken before the buttons, so Re-focus can still be drawn in the frame where Clear is
            // pressed.
            const auto focused = focus->display();
            open_display_object_button(ctx, messages, focused, window.hovered_object);
            ImGui::SameLine();
            if (ImGui::Button("Clear")) {
                change_focus(ctx, std::nullopt);
            }
            ImGui::SameLine();
            if (ImGui::Button("Re-focus")) refocus(ctx, focused);
        } else {
            label("None");
        }
        stage_row("Focus Highlight");
        label(highlight_text(tracker.highlight()));
        ImGui::EndTable();
    }
    show_tab_order(ctx, window, messages);
}

}  // namespace pennon_debug_ui
