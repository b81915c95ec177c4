#include "core/debug_ui/avm1_value_cells.hpp"

#include <fmt/format.h>

#include <array>
#include <string>

#include <imgui.h>

#include "core/avm1/display_access.hpp"
#include "core/avm1/object_data.hpp"
#include "core/debug_ui/avm1_number_text.hpp"
#include "core/debug_ui/avm1_object_button.hpp"
#include "core/debug_ui/avm1_object_name.hpp"
#include "core/debug_ui/display_cut.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/object_button.hpp"
#include "wstr/ops.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_common::avm_string::AvmString;
using pennon_core::avm1::Value;

constexpr std::array<const char*, 7> kAvm1TypeNames = {"Undefined", "Null",   "Bool",     "Number",
                                                       "String",    "Object", "MovieClip"};

std::string avm1_cell_utf8(pennon_wstr::WStr text) {
    return pennon_wstr::WStrToUtf8(text).to_utf8_lossy().into_string();
}

bool is_edited(const pennon_core::Avm1ObjectWindow& window, pennon_wstr::WStr key) {
    return window.edited_key && window.edited_key->as_wstr() == key;
}

void hover_text(const char* text) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// The label of a value not being edited and its "Edit" button, which puts the
// key in edit mode; true then, for the caller to fill the edit buffer.
bool shown_for_edit(pennon_core::Avm1ObjectWindow& window, pennon_wstr::WStr key, std::string_view shown) {
    label(shown);
    ImGui::SameLine();
    const bool clicked = ImGui::Button("\u270F");
    if (clicked) {
        window.edited_key = pennon_wstr::WString::from_wstr(key);
        window.focus_edit_field = true;
    }
    hover_text("Edit");
    return clicked;
}

void edit_field(pennon_core::Avm1ObjectWindow& window) {
    ImGui::SetNextItemWidth(96.0f);
    if (window.focus_edit_field) {
        ImGui::SetKeyboardFocusHere();
        window.focus_edit_field = false;
    }
    string_input("##edit", "", window.edit_buffer);
}

void cancel_button(pennon_core::Avm1ObjectWindow& window) {
    ImGui::SameLine();
    if (ImGui::Button("\U0001F5D9")) window.edited_key.reset();
    hover_text("Cancel");
}

bool enter_pressed() {
    const int enter = ImGui::GetKeyIndex(ImGuiKey_Enter);
    return enter >= 0 && ImGui::IsKeyPressed(enter, false);
}

std::optional<Value> number_editor(pennon_core::Avm1ObjectWindow& window, pennon_wstr::WStr key, double number) {
    if (!is_edited(window, key)) {
        std::string text = avm1_number_text(number);
        if (shown_for_edit(window, key, text)) window.edit_buffer = std::move(text);
        return std::nullopt;
    }
    edit_field(window);
    ImGui::SameLine();
    std::optional<Value> accepted;
    const auto parsed = parse_float_literal(window.edit_buffer);
    if (parsed && enter_pressed()) {
        accepted = Value::number(*parsed);
    } else if (parsed) {
        if (ImGui::Button("\u2714")) accepted = Value::number(*parsed);
        hover_text("Set");
    } else {
        ImGui::BeginDisabled();
        ImGui::Button("\u2714");
        ImGui::EndDisabled();
        hover_text(fmt::format("{}", parsed.error()).c_str());
    }
    cancel_button(window);
    if (accepted) window.edited_key.reset();
    return accepted;
}

std::optional<Value> string_editor(pennon_core::Avm1ObjectWindow& window, pennon_wstr::WStr key, AvmString text,
                                   pennon_core::avm1::Activation& activation) {
    if (!is_edited(window, key)) {
        // The row shows the start of a long string; the editor gets all of it.
        if (shown_for_edit(window, key, display_cut_utf8(text.as_wstr())))
            window.edit_buffer = avm1_cell_utf8(text.as_wstr());
        return std::nullopt;
    }
    edit_field(window);
    ImGui::SameLine();
    std::optional<Value> accepted;
    if (ImGui::Button("\u2714")) {
        std::string typed;
        typed.swap(window.edit_buffer);
        accepted = Value::string(AvmString::new_utf8(activation.gc(), typed));
    }
    hover_text("Set");
    cancel_button(window);
    if (accepted) window.edited_key.reset();
    return accepted;
}

void clip_cell(pennon_core::Avm1ObjectWindow& window, const Value& value, pennon_core::avm1::Activation& activation,
               pennon_core::UpdateContext& ctx, std::vector<pennon_core::Message>& messages) {
    const auto reference = value.get_movie_clip();
    // Looking never makes the level or script object a script's resolution would.
    if (const auto clip = pennon_core::avm1::peek_reference(activation, reference))
        open_display_object_button(ctx, messages, *clip, window.hovered_display_object);
    else error_label("Unknown movieclip " + avm1_cell_utf8(reference.path().as_wstr()));
}

}  // namespace

std::optional<Value> show_avm1_value_cell(pennon_core::Avm1ObjectWindow& window, pennon_wstr::WStr key,
                                          const Value& value, pennon_core::avm1::Activation& activation,
                                          pennon_core::UpdateContext& ctx,
                                          std::vector<pennon_core::Message>& messages) {
    switch (value.kind()) {
        case Value::Kind::Undefined:
        case Value::Kind::Null: return std::nullopt;
        case Value::Kind::Bool: {
            bool shown = value.get_bool();
            if (ImGui::Checkbox("##toggle", &shown)) return Value::boolean(!value.get_bool());
            return std::nullopt;
        }
        case Value::Kind::Number: return number_editor(window, key, value.get_number());
        case Value::Kind::String: return string_editor(window, key, value.get_string(), activation);
        case Value::Kind::Object: {
            const auto object = value.get_object();
            if (object.ptr()->native.kind == pennon_core::avm1::NativeObject::Kind::Function) label("Function");
            else open_avm1_object_button(ctx, messages, object, avm1::object_name(object));
            return std::nullopt;
        }
        case Value::Kind::MovieClip: clip_cell(window, value, activation, ctx, messages); return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Value> show_avm1_type_selector(const Value& value, pennon_core::avm1::Activation& activation) {
    const auto current = static_cast<std::size_t>(value.kind());
    std::optional<Value> chosen;
    if (!ImGui::BeginCombo("Type", kAvm1TypeNames[current])) return chosen;
    for (std::size_t i = 0; i < kAvm1TypeNames.size(); ++i) {
        // Objects and clips have no default to make.
        const bool made = i <= static_cast<std::size_t>(Value::Kind::String);
        if (!made) ImGui::BeginDisabled();
        if (ImGui::Selectable(kAvm1TypeNames[i], i == current)) {
            switch (static_cast<Value::Kind>(i)) {
                case Value::Kind::Undefined: chosen = Value::undefined(); break;
                case Value::Kind::Null: chosen = Value::null(); break;
                case Value::Kind::Bool: chosen = Value::boolean(false); break;
                case Value::Kind::Number: chosen = Value::number(0.0); break;
                case Value::Kind::String: chosen = Value::string(AvmString::new_utf8(activation.gc(), "")); break;
                default: break;
            }
        }
        if (!made) ImGui::EndDisabled();
    }
    ImGui::EndCombo();
    return chosen;
}

}  // namespace pennon_debug_ui
