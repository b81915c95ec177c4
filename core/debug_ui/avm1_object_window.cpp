#include "core/debug_ui/avm1_object_window.hpp"

#include <string>

#include <imgui.h>

#include "base/log.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/value.hpp"
#include "core/debug_ui/avm1_keys.hpp"
#include "core/debug_ui/avm1_style_sheet_panel.hpp"
#include "core/debug_ui/avm1_value_cells.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_core::Avm1Panel;
using pennon_core::avm1::Value;

std::string avm1_key_utf8(pennon_wstr::WStr key) { return pennon_wstr::WStrToUtf8(key).to_utf8_lossy().into_string(); }

bool panel_label(const char* text, bool selected) {
    return ImGui::Selectable(text, selected, 0, ImGui::CalcTextSize(text));
}

void show_object_panel(pennon_core::Avm1ObjectWindow& window, pennon_core::avm1::Object object,
                       pennon_core::avm1::Activation& activation, pennon_core::UpdateContext& ctx,
                       std::vector<pennon_core::Message>& messages) {
    auto keys = object.get_keys(activation, true);
    if (keys.size() >= 2) sort_keys_by_units(keys);
    if (!ImGui::BeginTable("##avm1_object", 3, ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(160.0f);
    string_input("##search", "\U0001F50D Filter", window.search);
    for (const auto& key : keys) {
        if (!key_matches_filter(key.as_wstr(), window.search)) continue;
        ImGui::PushID(avm1_key_id(key.as_wstr()));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        label(avm1_key_utf8(key.as_wstr()));
        ImGui::TableNextColumn();
        const auto read = object.get_opt(key, activation, false);
        if (!read) {
            error_label(read.error().to_string());
            ImGui::PopID();
            continue;
        }
        const Value value = read->value_or(Value());
        // Undefined and null have no value cell: the selector takes its place.
        const bool has_cell = !value.is_nullish();
        if (const auto written = show_avm1_value_cell(window, key.as_wstr(), value, activation, ctx, messages)) {
            write_avm1_value(object, key, *written, activation);
            ImGui::PopID();
            continue;
        }
        if (has_cell) ImGui::TableNextColumn();
        if (const auto chosen = show_avm1_type_selector(value, activation))
            write_avm1_value(object, key, *chosen, activation);
        ImGui::PopID();
    }
    ImGui::EndTable();
}

}  // namespace

void write_avm1_value(pennon_core::avm1::Object object, pennon_common::avm_string::AvmString key, const Value& value,
                      pennon_core::avm1::Activation& activation) {
    if (auto r = object.set_internal(key, value, activation); !r)
        PENNON_ERROR("pennon_debug_ui", "Failed to set key {}: {}", avm1_key_utf8(key.as_wstr()),
                     r.error().to_string());
}

void show_avm1_object_window(pennon_core::Avm1ObjectWindow& window, pennon_core::avm1::Object object,
                             pennon_core::avm1::Activation& activation, pennon_core::UpdateContext& ctx,
                             std::vector<pennon_core::Message>& messages) {
    window.hovered_display_object.reset();
    const bool is_style_sheet = object.native().kind == pennon_core::avm1::NativeObject::Kind::StyleSheet;
    if (panel_label("Object", window.open_panel == Avm1Panel::Object)) window.open_panel = Avm1Panel::Object;
    if (is_style_sheet) {
        ImGui::SameLine();
        if (panel_label("Style Sheet", window.open_panel == Avm1Panel::StyleSheet))
            window.open_panel = Avm1Panel::StyleSheet;
    }
    ImGui::Separator();
    if (window.open_panel == Avm1Panel::StyleSheet) {
        if (is_style_sheet) show_avm1_style_sheet_panel(object);
        return;
    }
    show_object_panel(window, object, activation, ctx, messages);
}

}  // namespace pennon_debug_ui
