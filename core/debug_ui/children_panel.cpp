// The "Children" tab: a search field and the tree of the container's
// children, filtered by name.
#include <imgui.h>
#include <imgui_internal.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/matches_search.hpp"
#include "core/debug_ui/object_button.hpp"
#include "core/debug_ui/panels.hpp"
#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"

namespace pennon_debug_ui {

void show_children(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                   pennon_core::UpdateContext& ctx, Messages& messages) {
    string_input("##search", "Search", window.search);
    const auto query = search_query(window.search);
    const auto* children = pennon_display::container_of(object);
    if (!children) return;
    // Taken once: scripts run by getters may change the list while it is drawn.
    const auto list = children->render_list();
    ImGui::PushOverrideID(kTreeSeed);
    for (const auto& child : *list) show_display_tree(window, ctx, child, messages, query.as_wstr());
    ImGui::PopID();
}

void show_display_tree(pennon_core::DisplayObjectWindow& window, pennon_core::UpdateContext& ctx,
                       const pennon_display::DisplayObject& object, Messages& messages, pennon_wstr::WStr query) {
    if (!matches_search(object, query)) return;
    const void* address = object.erase().header();
    const auto* children = pennon_display::container_of(object);
    if (children && children->num_children() > 0) {
        // Rows keep their open state under the tree's seed and the address,
        // however deep they sit.
        const bool open = ImGui::TreeNodeEx(
            address, ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_AllowItemOverlap, "%s", "");
        ImGui::SameLine(0.0f, 0.0f);
        open_display_object_button(ctx, messages, object, window.hovered_object);
        if (!open) return;
        ImGui::Indent();
        const auto list = children->render_list();
        for (const auto& child : *list) show_display_tree(window, ctx, child, messages, query);
        ImGui::Unindent();
        return;
    }
    ImGui::Indent();
    open_display_object_button(ctx, messages, object, window.hovered_object);
    ImGui::Unindent();
}

}  // namespace pennon_debug_ui
