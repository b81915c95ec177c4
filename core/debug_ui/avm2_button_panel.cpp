// The AVM2 button's tab: enabled, shown state, hand cursor and its four
// state objects.
#include <array>

#include <imgui.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/kinds.hpp"
#include "core/timeline/avm2_button.hpp"

namespace pennon_debug_ui {

namespace {

// Indexed by the record's current_state, and the index is also the state handed to the setter: 0
// is Up, 2 is Down.
constexpr std::array<const char*, 3> kButtonStateNames = {"Up", "Over", "Down"};

void button_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

}  // namespace

void show_avm2_button(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& button,
                      pennon_core::UpdateContext& ctx, Messages& messages) {
    // The object comes in const, so the cast is what lets the checkboxes write to the record. The
    // result of as is used unchecked: callers must pass an AVM2 button.
    auto& record = const_cast<pennon_display::Avm2ButtonRecord&>(*button.as<pennon_display::Avm2ButtonRecord>());
    if (!ImGui::BeginTable("##avm2_button", 2, ImGuiTableFlags_SizingFixedFit)) return;
    button_row("Enabled");
    bool enabled = record.enabled;
    if (ImGui::Checkbox("Enabled##enabled", &enabled)) {
        record.enabled = enabled;
        // Disabling also puts the button back to state 0, Up; enabling leaves the state alone.
        if (!enabled) pennon_timeline::avm2_button_set_state(ctx, button, 0);
    }
    button_row("State");
    const std::size_t current = record.current_state;
    // A current_state of 3 or more has no name here and is previewed as Up.
    if (ImGui::BeginCombo("##state", current < kButtonStateNames.size() ? kButtonStateNames[current] : "Up")) {
        // Picking the entry already selected is ignored, so the setter runs just for a real
        // change.
        for (std::size_t i = 0; i < kButtonStateNames.size(); ++i)
            if (ImGui::Selectable(kButtonStateNames[i], i == current) && i != current)
                pennon_timeline::avm2_button_set_state(ctx, button, static_cast<std::uint8_t>(i));
        ImGui::EndCombo();
    }
    button_row("Use Hand Cursor");
    ImGui::Checkbox("Enabled##hand", &record.use_hand_cursor);
    // The records hold up, over, down, hit test.
    const std::array<std::pair<const char*, std::size_t>, 4> rows = {
        {{"Hit Test", 3}, {"Up State", 0}, {"Over State", 1}, {"Down State", 2}}};
    // The rows are not in record order, so each carries its slot: Hit Test is drawn first but
    // reads states[3].
    for (const auto& [name, slot] : rows) {
        button_row(name);
        // Copied: a state object's button may run nothing, but the record stays the movie's.
        const auto state = record.states[slot];
        if (state) open_display_object_button(ctx, messages, *state, window.hovered_object);
        else label("None");
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
