/*
 * Draws the open AS3 class windows from the map in DebugUi, one pass per frame. Each handle is
 * resolved to its class, the window shows one of two panels as rows of a shared two-column grid,
 * and the panel choice lives in the window state so that it lasts between frames. Clicking a class
 * button queues a message instead of adding to the map, which therefore does not grow while it is
 * being walked.
 */
#include "core/debug_ui/avm2_class_window.hpp"

#include <imgui.h>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_class_button.hpp"
#include "core/debug_ui/class_name_text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/movie_button.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_core::Avm2ClassWindow;
using pennon_core::avm2::Class;

// Selectable and copyable, never changed.
void class_read_only_text(const char* id, std::string text) {
    // The text is taken by value because InputText wants a writable buffer. The size counts the
    // terminator that std::string keeps after its characters: "true" passes 5.
    ImGui::InputText(id, text.data(), text.size() + 1, ImGuiInputTextFlags_ReadOnly);
}

// Leaves the cursor in the second column, so whatever the caller draws next becomes the row's
// value; several widgets stack in that one cell.
void class_grid_row(const char* name) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    label(name);
    ImGui::TableNextColumn();
}

void class_flag_row(const char* name, const char* id, bool value) {
    class_grid_row(name);
    class_read_only_text(id, value ? "true" : "false");
}

void class_panel_tab(Avm2ClassWindow& window, Avm2ClassWindow::Panel panel, const char* name) {
    // Without a size of its own a Selectable fills the line, leaving no room for the second tab
    // beside the first.
    const ImVec2 size = ImGui::CalcTextSize(name);
    if (ImGui::Selectable(name, window.open_panel == panel, 0, size)) window.open_panel = panel;
}

// The movie whose code holds the class's instance initialiser; the builtin
// library's classes come from no movie.
void class_movie_value(pennon_core::UpdateContext& ctx, Class cls, std::vector<pennon_core::Message>& messages) {
    // Read without a check: show_class_information calls this just for classes that have an
    // instance_init.
    const auto unit = cls->instance_init->unit;
    auto* machine = pennon_avm2_flash::machine_of(ctx);
    // No unit, no machine and a domain without a movie all end in the same "None".
    const auto movie = unit && machine ? machine->movie_of_domain(unit->domain) : std::nullopt;
    if (!movie) {
        dimmed_label("None");
        return;
    }
    open_movie_button(ctx, *movie, messages);
}

}  // namespace

std::string class_window_name(pennon_gc::Mutation& mc, Class cls) {
    return window_name(class_display_name(mc, cls), pennon_core::identity_text(cls.get()));
}

void show_class_information(pennon_core::UpdateContext& ctx, Class cls, std::vector<pennon_core::Message>& messages) {
    const auto& ns = cls->name.ns;
    class_grid_row("Namespace");
    // The any namespace is not asked for its URI; its field is left blank.
    class_read_only_text("##namespace", ns.is_any() ? std::string() : class_text_utf8(ns.uri().as_wstr()));
    class_grid_row("Name");
    class_read_only_text("##name", class_text_utf8(cls->name.name.as_wstr()));
    // A class without an initialiser gets no Movie row at all, unlike one whose movie is not
    // found.
    if (cls->instance_init) {
        class_grid_row("Movie");
        class_movie_value(ctx, cls, messages);
    }
    class_flag_row("Sealed?", "##sealed", cls->is_sealed());
    class_flag_row("Final?", "##final", cls->is_final());
    class_flag_row("Interface?", "##interface", cls->is_interface());
    class_flag_row("Generic?", "##generic", cls->is_generic());
}

void show_class_superclasses(pennon_core::UpdateContext& ctx, Class cls, std::vector<pennon_core::Message>& messages) {
    class_grid_row("Super Chain");
    // Starts at the class itself, so the first button leads back to this window's own class, and
    // stops after the class that has no superclass.
    for (Class c = cls; c; c = c->super_class) show_avm2_class(ctx, c, messages);
    class_grid_row("Interfaces");
    // Filled when the class's vtable is built; until then the cell stays empty.
    if (cls->all_interfaces)
        for (const Class& iface : *cls->all_interfaces) show_avm2_class(ctx, iface, messages);
}

bool show_avm2_class_window(Avm2ClassWindow& window, pennon_core::UpdateContext& ctx, Class cls,
                            std::vector<pennon_core::Message>& messages) {
    bool keep_open = true;
    if (ImGui::Begin(class_window_name(ctx.mc, cls).c_str(), &keep_open, ImGuiWindowFlags_HorizontalScrollbar)) {
        class_panel_tab(window, Avm2ClassWindow::Panel::ClassInfo, "Class Info");
        ImGui::SameLine();
        class_panel_tab(window, Avm2ClassWindow::Panel::Superclasses, "Superclasses and Interfaces");
        ImGui::Separator();
        // Eight points between columns and between rows.
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 4));
        if (ImGui::BeginTable("##class", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            if (window.open_panel == Avm2ClassWindow::Panel::ClassInfo) show_class_information(ctx, cls, messages);
            else show_class_superclasses(ctx, cls, messages);
            ImGui::EndTable();
        }
        // Outside the table's branch because the push came before it: the two must balance even
        // when BeginTable returns false.
        ImGui::PopStyleVar();
    }
    // Called for a collapsed window too, since each Begin needs its End.
    ImGui::End();
    return keep_open;
}

void show_class_windows(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                        std::vector<pennon_core::Message>& messages) {
    for (auto it = ui.classes.begin(); it != ui.classes.end();) {
        const Class cls = it->first.fetch(ctx.root.dynamic_roots);
        // The entry is erased only after its window has been drawn to the end, and erase supplies
        // the next iterator.
        if (show_avm2_class_window(it->second, ctx, cls, messages)) ++it;
        else it = ui.classes.erase(it);
    }
}

}  // namespace pennon_debug_ui
