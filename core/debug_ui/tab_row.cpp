/*
 * Works out which tabs an object has and draws them as a row. The list depends only on kind and
 * child count and is rebuilt every frame, while the choice itself lives in the window's state.
 */
#include "core/debug_ui/tab_row.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"

namespace pennon_debug_ui {

using pennon_core::Panel;
using pennon_display::Kind;

std::vector<Tab> tabs_for_kind(Kind kind, std::size_t children) {
    std::vector<Tab> tabs = {{"Position", Panel::Position}, {"Display", Panel::Display}};
    if (pennon_display::is_interactive_kind(kind)) tabs.push_back({"Interactive", Panel::Interactive});
    // These five kinds share one panel value; the label is the kind's own name.
    if (kind == Kind::Stage || kind == Kind::Bitmap || kind == Kind::Avm2Button || kind == Kind::EditText ||
        kind == Kind::MovieClip)
        tabs.push_back({pennon_display::kind_name(kind), Panel::KindSpecific});
    // A container with 3 children gets "Children (3)", an empty one no such tab.
    if (pennon_display::is_container_kind(kind) && children > 0)
        tabs.push_back({fmt::format("Children ({})", children), Panel::Children});
    tabs.push_back({"Preview", Panel::Preview});
    return tabs;
}

std::vector<Tab> tabs_for(const pennon_display::DisplayObject& object) {
    const auto* children = pennon_display::container_of(object);
    // An object that is no container gives null here and counts as having no children.
    return tabs_for_kind(object.kind(), children ? children->num_children() : 0);
}

void show_tab_row(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object) {
    bool first = true;
    for (const Tab& tab : tabs_for(object)) {
        if (!first) ImGui::SameLine();
        first = false;
        // The labels are the window's own texts, never the movie's.
        ImGui::PushID(static_cast<int>(tab.panel));
        // Without a size of its own a selectable fills the rest of the line, leaving no room for
        // the next tab.
        const ImVec2 size = ImGui::CalcTextSize(tab.label.c_str());
        if (ImGui::Selectable(tab.label.c_str(), window.panel == tab.panel, ImGuiSelectableFlags_None, size))
            window.panel = tab.panel;
        ImGui::PopID();
    }
    ImGui::Separator();
}

}  // namespace pennon_debug_ui
