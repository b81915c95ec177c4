// The AVM2 object window's Properties panel: every slot, constant and
// readable accessor the object's class declares, sorted by name, filtered
// by namespace and name. Slots are read as stored; getters run only when
// asked (once per "Call Getter" click, or every frame with "Call Getters").
#include <imgui.h>

#include <cstdint>

#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/debug/avm2_value_widget.hpp"
#include "core/debug_ui/avm2_object_window.hpp"
#include "core/debug_ui/avm2_property_rows.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

namespace {

namespace a2 = pennon_core::avm2;
using pennon_core::ValueResultWidget;

ValueResultWidget call_getter(Avm2DebugActivation& activation, a2::Object object, std::uint32_t disp) {
    auto result = a2::call_method_disp(activation.machine(), a2::Value::object(object), disp, {});
    if (!result) return ValueResultWidget::make_error(std::move(result.error()));
    return ValueResultWidget::make(activation.context(), *result);
}

void show_property_name(const PropertyRow& row) {
    label(row.name);
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        label(row.ns.debug());
        ImGui::EndTooltip();
    }
}

void show_properties_filter_row(pennon_core::Avm2ObjectWindow& window) {
    ImGui::Checkbox("Show Private Items", &window.show_private_items);
    ImGui::SameLine();
    ImGui::Checkbox("Call Getters", &window.call_getters);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    string_input("##search", "Search...", window.search);
}

}  // namespace

void show_avm2_properties(pennon_core::Avm2ObjectWindow& window, Avm2DebugActivation& activation, a2::Object object,
                          Avm2Messages& messages) {
    auto& ctx = activation.context();
    auto& cached = property_rows_of(ctx, window.property_rows, object.ptr->vtable);
    const auto& rows = cached.rows.rows;
    const auto& order = sort_property_order(cached.rows, cached.order);
    show_properties_filter_row(window);
    const std::string needle = property_needle(window.search);
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Resizable | ImGuiTableFlags_ScrollY;
    if (!ImGui::BeginTable("##avm2_properties", 3, flags)) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, 100.0f);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Controls", ImGuiTableColumnFlags_WidthFixed | ImGuiTableColumnFlags_NoResize, 75.0f);
    ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 20.0f);
    for (const char* header : {"Name", "Value", "Controls"}) {
        ImGui::TableNextColumn();
        label(header);
    }
    using K = a2::Property::Kind;
    int index = 0;
    for (const std::uint32_t at : order) {
        const PropertyRow& row = rows[at];
        if (!property_row_listed(row, window.show_private_items, needle)) continue;
        ImGui::PushID(index++);
        ImGui::TableNextRow(ImGuiTableRowFlags_None, 18.0f);
        ImGui::TableNextColumn();
        show_property_name(row);
        ImGui::TableNextColumn();
        if (row.property.kind == K::Slot || row.property.kind == K::ConstSlot) {
            const auto& slots = object.ptr->slots;
            if (row.property.id < slots.size()) ValueResultWidget::make(ctx, slots[row.property.id]).show(messages);
            else dimmed_label("Invalid");
            ImGui::TableNextColumn();
        } else {
            const std::uint32_t getter = *row.property.get;
            const auto key = [&] {
                return pennon_core::Avm2ObjectWindow::GetterKey{namespace_uri_text(row.ns), std::string(row.name)};
            };
            if (window.call_getters) {
                call_getter(activation, object, getter).show(messages);
            } else if (!window.getter_values.empty()) {
                if (auto it = window.getter_values.find(key()); it != window.getter_values.end()) {
                    if (!it->second) it->second = call_getter(activation, object, getter);
                    it->second->show(messages);
                }
            }
            ImGui::TableNextColumn();
            if (ImGui::Button("Call Getter")) window.getter_values.insert_or_assign(key(), std::nullopt);
        }
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui
