// The "Interactive" tab: mouse and tab settings, the focus rectangle, the
// highlight bounds, the derived focus properties and the focus action.
#include <array>
#include <cstdint>

#include <imgui.h>

#include "core/debug_ui/focus_change.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/interactive_rules.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/focus_tracker.hpp"
#include "core/display/interactive.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/button_mode.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_display::InteractiveObject;
using pennon_display::Kind;
namespace iflag = pennon_display::interactive_flag;

// Leaves the cursor in the second column, so the next widget the caller draws becomes the row's
// value. It has to be called inside the open table.
void interactive_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// The checkbox works on a local copy, and the object is written only in the frame in which the
// user toggles it.
void flag_checkbox(const char* id, const InteractiveObject& object, std::uint8_t flag) {
    bool on = object.base().has_interactive(flag);
    if (ImGui::Checkbox(id, &on)) object.base_mut().set_interactive(flag, on);
}

void tab_enabled_row(pennon_core::UpdateContext& ctx, const InteractiveObject& object) {
    // Reads the effective value, which may come from the kind's default, and compares it with the
    // box again after drawing.
    bool shown = pennon_display::tab_enabled(ctx, object);
    ImGui::Checkbox("Enabled##tab_enabled", &shown);
    // Only a change by the user writes: the kind's default is never stored.
    if (shown == pennon_display::tab_enabled(ctx, object)) return;
    const auto& display = object.display();
    // ActionScript 3 objects take the value directly in their native field. For others it goes
    // through the script property "tabEnabled", and without a script object there is nothing to
    // set, so the box shows the old value again next frame.
    if (display.base().is_action_script_3()) {
        object.base_mut().tab_enabled = shown;
    } else if (const auto script = display.base().avm1_object) {
        (void)ctx.avm1.set_property(ctx, script, "tabEnabled", pennon_core::ScriptValue(shown));
    }
}

void tab_index_row(const InteractiveObject& object) {
    // The index is copied before the checkbox can change it, so the rest of the row still shows
    // the old state in the frame of the click.
    const auto index = object.base().tab_index;
    bool has = index.has_value();
    // Ticking the box starts the index at 0; clearing it removes the index altogether, which is
    // not the same as 0.
    if (ImGui::Checkbox("##has_tab_index", &has))
        object.base_mut().tab_index = has ? std::optional<std::int32_t>(0) : std::nullopt;
    ImGui::SameLine();
    if (!index) {
        label("None");
        return;
    }
    // Going through 32 unsigned bits shows a stored -2 as 4294967294 instead of a sign-extended
    // 64-bit number. store_tab_index undoes this when the field is edited.
    std::uint64_t value = static_cast<std::uint32_t>(*index);
    const std::uint64_t lowest = 0;
    if (ImGui::DragScalar("##tab_index", ImGuiDataType_U64, &value, 0.25f, &lowest, nullptr)) {
        store_tab_index(object, value);
    }
}

// The setting has three states: an empty optional means the object has no choice of its own.
const char* focus_rect_name(std::optional<bool> setting) {
    if (!setting) return "Default";
    return *setting ? "Enabled" : "Disabled";
}

void focus_rect_row(const InteractiveObject& object) {
    const auto current = object.base().focus_rect;
    // A closed combo returns false and must not reach EndCombo.
    if (!ImGui::BeginCombo("##focus_rect", focus_rect_name(current))) return;
    const std::array<std::optional<bool>, 3> choices = {std::nullopt, true, false};
    for (const auto& choice : choices)
        if (ImGui::Selectable(focus_rect_name(choice), choice == current) && choice != current)
            object.base_mut().focus_rect = choice;
    ImGui::EndCombo();
}

// Only movie clips are put to the timeline's test; other interactive kinds are reported as
// focusable outright.
bool focusable(pennon_core::UpdateContext& ctx, const InteractiveObject& object) {
    if (object.display().kind() != Kind::MovieClip) return true;
    return pennon_timeline::is_focusable(ctx, object.display());
}

// The flag is taken by value because Checkbox needs something to point at; the disabled scope
// blocks clicks, so the state shown is the one passed in.
void read_only_checkbox(const char* name, bool on) {
    ImGui::BeginDisabled();
    ImGui::Checkbox(name, &on);
    ImGui::EndDisabled();
}

}  // namespace

void show_interactive(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& display,
                      pennon_core::UpdateContext& ctx) {
    const auto object = InteractiveObject::from(display);
    // Objects that are not interactive leave the tab empty.
    if (!object) return;
    if (!ImGui::BeginTable("##interactive", 2, ImGuiTableFlags_SizingFixedFit)) return;
    interactive_row("Mouse Enabled");
    // Three boxes read "Enabled", so each carries its own suffix after "##" to keep their ids
    // apart.
    flag_checkbox("Enabled##mouse", *object, iflag::MOUSE_ENABLED);
    interactive_row("Double-click Enabled");
    flag_checkbox("Enabled##double_click", *object, iflag::DOUBLE_CLICK_ENABLED);
    interactive_row("Tab Enabled");
    tab_enabled_row(ctx, *object);
    interactive_row("Tab Index");
    tab_index_row(*object);
    interactive_row("Focus Rect");
    focus_rect_row(*object);
    interactive_row("Highlight Bounds");
    // Passes the window's hovered_bounds along; whatever rectangle is there when
    // draw_debug_highlights runs is outlined in red over the stage.
    bounds_label(pennon_display::highlight_bounds(*object), window.hovered_bounds);
    interactive_row("Derived Properties");
    read_only_checkbox("Has Focus", object->base().has_interactive(iflag::HAS_FOCUS));
    read_only_checkbox("Focusable", focusable(ctx, *object));
    read_only_checkbox("Tabbable", pennon_display::is_tabbable(ctx, *object));
    read_only_checkbox("Highlightable", highlightable(ctx, *object));
    interactive_row("Actions");
    // The action comes last, so the rows above it in this frame were drawn from the state before
    // the focus change.
    if (ImGui::Button("Focus")) refocus(ctx, display);
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
