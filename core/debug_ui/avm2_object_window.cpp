#include "core/debug_ui/avm2_object_window.hpp"

#include <imgui.h>

#include "core/avm2/class_object.hpp"
#include "core/avm2/flash/text/style_sheet_object.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/avm2_object_name.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/style_sheet_view.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace a2 = pennon_core::avm2;
using Avm2Panel = pennon_core::Avm2ObjectWindow::Panel;

std::vector<Avm2Tab> avm2_tabs_for(a2::Object object) {
    std::vector<Avm2Tab> tabs = {{"Information", Avm2Panel::Information}, {"Properties", Avm2Panel::Properties}};
    switch (object.kind) {
        case a2::ObjectKind::StyleSheetObject: tabs.push_back({"Style Sheet", Avm2Panel::StyleSheet}); break;
        case a2::ObjectKind::ClassObject: tabs.push_back({"Class Info", Avm2Panel::ClassInfo}); break;
        case a2::ObjectKind::ArrayObject: tabs.push_back({"Elements", Avm2Panel::Elements}); break;
        default: break;
    }
    return tabs;
}

std::string avm2_window_name(pennon_gc::Mutation& mc, a2::Object object) {
    return window_name(avm2::object_name(mc, object), pennon_core::identity_text(object.ptr.get()));
}

namespace {

void show_avm2_tab_row(pennon_core::Avm2ObjectWindow& window, a2::Object object) {
    bool first = true;
    for (const Avm2Tab& tab : avm2_tabs_for(object)) {
        if (!first) ImGui::SameLine();
        first = false;
        ImGui::PushID(static_cast<int>(tab.panel));
        if (ImGui::Selectable(tab.label, window.open_panel == tab.panel, ImGuiSelectableFlags_None,
                              ImGui::CalcTextSize(tab.label)))
            window.open_panel = tab.panel;
        ImGui::PopID();
    }
    ImGui::Separator();
}

}  // namespace

bool show_avm2_object_window(pennon_core::Avm2ObjectWindow& window, Avm2DebugActivation& activation, a2::Object object,
                             Avm2Messages& messages) {
    window.hovered_display_object.reset();
    auto& ctx = activation.context();
    bool keep_open = true;
    if (ImGui::Begin(avm2_window_name(ctx.mc, object).c_str(), &keep_open, ImGuiWindowFlags_HorizontalScrollbar)) {
        show_avm2_tab_row(window, object);
        // A panel whose tab the kind lacks (never chosen by a click) shows nothing.
        switch (window.open_panel) {
            case Avm2Panel::Information:
                show_avm2_information(ctx, object, messages, window.hovered_display_object);
                break;
            case Avm2Panel::Properties: show_avm2_properties(window, activation, object, messages); break;
            case Avm2Panel::Elements:
                if (object.kind == a2::ObjectKind::ArrayObject) show_avm2_elements(ctx, object, messages);
                break;
            case Avm2Panel::ClassInfo:
                if (object.kind == a2::ObjectKind::ClassObject) show_avm2_class_info(ctx, object, messages);
                break;
            case Avm2Panel::StyleSheet:
                if (const auto sheet = pennon_avm2_flash::style_sheet_of(a2::Value::object(object)))
                    show_style_sheet(*sheet);
                break;
        }
    }
    ImGui::End();
    return keep_open;
}

}  // namespace pennon_debug_ui
