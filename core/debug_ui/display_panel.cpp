// The "Display" tab: the object's links in the tree, masks, bitmap caching,
// the debug rectangle, visibility, blend mode, colour transform and the
// container flags; then its filters.
#include <array>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "core/debug_ui/color_transform_summary.hpp"
#include "core/debug_ui/display_edits.hpp"
#include "core/debug_ui/filter_description.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_display::DisplayObject;

// Indexed by the blend mode's number, so the order must follow that numbering: mode 2 is
// "Multiply". show_blend_mode_row writes the chosen index straight back as the mode.
constexpr std::array<const char*, 15> kBlendModeNames = {"Normal", "Layer",      "Multiply", "Screen",    "Lighten",
                                                         "Darken", "Difference", "Add",      "Subtract",  "Invert",
                                                         "Alpha",  "Erase",      "Overlay",  "HardLight", "Shader"};

// Starts a row and stops in its second column, so the next widget drawn becomes the value. Needs
// the two-column table of show_display to be open.
void display_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

// The first ancestor (or the object) with the root flag, or the first whose
// parent is not of an ActionScript 3 movie; none off the end.
std::optional<DisplayObject> avm2_root_of(const DisplayObject& object) {
    DisplayObject at = object;
    for (;;) {
        if (at.base().has(pennon_display::flag::IS_ROOT)) return at;
        const auto parent = at.base().parent;
        // The top was reached without meeting a root flag, as can happen for an orphaned object;
        // show_display then shows "None".
        if (!parent) return std::nullopt;
        // Only the parent's movie is tested, not the object's own, so an object directly below a
        // parent that is not ActionScript 3 is its own answer.
        if (!parent->base().is_action_script_3()) return at;
        at = *parent;
    }
}

void show_cache_row(const DisplayObject& object) {
    const auto& base = object.base();
    // Filters need the object rendered to a bitmap whatever the flag says, so no checkbox is
    // offered while there are some.
    if (!base.filters.empty()) {
        label("Forced due to filters");
    } else {
        bool on = base.has(pennon_display::flag::CACHE_AS_BITMAP);
        // The text after ## belongs to the id and is not drawn; it keeps this box apart from the
        // other "Enabled" boxes of the table.
        if (ImGui::Checkbox("Enabled##cache", &on)) edit_cache_as_bitmap(object, on);
    }
    ImGui::SameLine();
    if (ImGui::Button("Invalidate")) pennon_display::invalidate_cached_bitmap(object);
}

void show_blend_mode_row(const DisplayObject& object) {
    const std::size_t current = object.base().blend_mode;
    // A mode of 15 or more shows as "Normal" rather than reading past the array, and no entry of
    // the list is then marked as current.
    const char* shown = current < kBlendModeNames.size() ? kBlendModeNames[current] : "Normal";
    // EndCombo may be called only after a BeginCombo that returned true.
    if (!ImGui::BeginCombo("##blend", shown)) return;
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        if (ImGui::Selectable(kBlendModeNames[i], i == current)) edit_blend_mode(object, static_cast<std::uint8_t>(i));
    }
    ImGui::EndCombo();
}

}  // namespace

// Each edit is written as soon as its widget reports a change, so rows further down can already
// show its effect in the same frame.
void show_display(pennon_core::DisplayObjectWindow& window, const DisplayObject& object,
                  pennon_core::UpdateContext& ctx, Messages& messages) {
    const auto& base = object.base();
    auto& hovered = window.hovered_object;
    // False when the table is clipped; EndTable must then be skipped, while the filters below are
    // handled either way.
    if (ImGui::BeginTable("##display", 2, ImGuiTableFlags_SizingFixedFit)) {
        display_row("Parent");
        if (base.parent) open_display_object_button(ctx, messages, *base.parent, hovered);
        else error_label("Orphaned");
        display_row("AVM1 Root");
        const DisplayObject avm1_root = pennon_display::avm1_root(object);
        if (avm1_root == object) label("Self");
        else open_display_object_button(ctx, messages, avm1_root, hovered);
        display_row("AVM2 Root");
        if (const auto root = avm2_root_of(object); !root) error_label("None");
        else if (*root == object) label("Self");
        else open_display_object_button(ctx, messages, *root, hovered);
        display_row("Is Root");
        label(base.has(pennon_display::flag::IS_ROOT) ? "Yes" : "No");
        display_row("Mask");
        if (!base.masker) {
            dimmed_label("None");
        } else {
            open_display_object_button(ctx, messages, *base.masker, hovered);
            ImGui::SameLine();
            // Both the object and its masker need a bitmap cache for masking by alpha; if either
            // lacks one, the mask is a stencil.
            const bool alpha = base.bitmap_cache && base.masker->base().bitmap_cache;
            dimmed_label(alpha ? "(alpha)" : "(stencil)");
        }
        display_row("Maskee");
        if (base.maskee) open_display_object_button(ctx, messages, *base.maskee, hovered);
        else dimmed_label("None");
        display_row("Cache as Bitmap");
        show_cache_row(object);
        display_row("Debug Rect");
        // The rectangle's switch and colour belong to this window, not to the object, so the
        // widgets change them in place.
        ImGui::Checkbox("##debug_rect", &window.debug_rect_visible);
        ImGui::SameLine();
        ImGui::ColorEdit3("##debug_rect_color", window.debug_rect_color.data(), ImGuiColorEditFlags_NoInputs);
        display_row("Visibility");
        // The checkbox flips a local copy; the object itself changes only through set_visible.
        bool visible = base.has(pennon_display::flag::VISIBLE);
        if (ImGui::Checkbox("Visible", &visible)) pennon_display::set_visible(ctx, object, visible);
        display_row("Blend mode");
        show_blend_mode_row(object);
        display_row("Color Transform");
        label(summary_color_transform(base.color_transform));
        // Null for an object that cannot hold children, which then gets neither of the two rows.
        if (const auto* children = pennon_display::container_of(object)) {
            display_row("Mouse children enabled");
            bool mouse = children->mouse_children;
            if (ImGui::Checkbox("Enabled##mouse_children", &mouse)) edit_mouse_children(ctx, object, mouse);
            display_row("Tab children enabled");
            // Not read from `children` like the mouse flag, since outside ActionScript 3 the value
            // is a script property.
            bool tab = shown_tab_children(ctx, object);
            if (ImGui::Checkbox("Enabled##tab_children", &tab)) edit_tab_children(ctx, object, tab);
        }
        ImGui::EndTable();
    }
    const auto& filters = pennon_display::filters(object);
    // Only the part from ### on makes the id, so the section stays open when "Filters (1)" becomes
    // "Filters (2)".
    if (!filters.empty() && ImGui::CollapsingHeader(fmt::format("Filters ({})###filters", filters.size()).c_str()))
        for (const auto& filter : filters) label(filter_description(filter));
}

}  // namespace pennon_debug_ui
