#pragma once
// The inner fields of the open dialog's rows: each draws its widget and gives
// its current value, or none while the input is no valid value (only a URL
// field's text can be that).
#include "desktop/gui/dialogs/dialog_ui.hpp"
#include "url/url.hpp"

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pennon_gui {

// A drop-down's id: random, so two drop-downs never share the toolkit's state.
std::uint64_t random_field_id();

struct UrlField {
    using Value = pennon_url::Url;
    std::string text, hint;

    void ui(const DialogUi& ui, bool error);
    std::optional<Value> value() const;
};

struct CookieField {
    using Value = std::string;
    std::string text, hint;

    void ui(const DialogUi& ui, bool error);
    std::optional<Value> value() const { return text; }
};

struct NumberFieldU8 {
    using Value = std::uint8_t;
    std::uint8_t value_ = 0, min = 0, max = 0;

    void ui(const DialogUi& ui, bool error);
    std::optional<Value> value() const { return value_; }
};

struct DurationField {
    using Value = std::chrono::nanoseconds;
    double seconds = 0, min = 0, max = 0;

    void ui(const DialogUi& ui, bool error);
    std::optional<Value> value() const;
};

template <typename T>
struct EnumDropdownField {
    using Value = T;
    using Name = std::function<std::string(const T&, const DialogUi&)>;
    using Tooltip = std::function<std::optional<std::string>(const T&, const DialogUi&)>;

    std::vector<T> values;
    std::uint64_t id = random_field_id();
    Name name;
    Tooltip tooltip = [](const T&, const DialogUi&) { return std::optional<std::string>(); };
    T current;

    EnumDropdownField(std::vector<T> values, T initial, Name name)
        : values(std::move(values)), name(std::move(name)), current(std::move(initial)) {}

    void ui(const DialogUi& ui, bool) {
        ImGui::PushID(static_cast<int>(id));
        ImGui::PushID(static_cast<int>(id >> 32));
        // The width is the row's: what is left beside a check box that follows.
        if (ImGui::BeginCombo("##dropdown", name(current, ui).c_str())) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(name(values[i], ui).c_str(), values[i] == current)) current = values[i];
                if (auto tip = tooltip(values[i], ui); tip && ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", tip->c_str());
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        ImGui::PopID();
        ImGui::PopID();
    }
    std::optional<Value> value() const { return current; }
};

struct BooleanDropdownField {
    using Value = bool;
    using Name = std::function<std::string(bool, const DialogUi&)>;
    std::uint64_t id = random_field_id();
    Name name;
    bool current = false;

    void ui(const DialogUi& ui, bool error);
    std::optional<Value> value() const { return current; }
};

// A drop-down followed by a labelled check box; its value is both.
template <typename Inner>
struct FieldWithCheckbox {
    using Value = std::pair<typename Inner::Value, bool>;
    Inner inner;
    std::string label;                   // a message id
    std::optional<std::string> tooltip;  // a message id
    bool checked = false;

    void ui(const DialogUi& ui, bool error) {
        const std::string text = ui.t(label);
        const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                          ImGui::CalcTextSize(text.c_str()).x + ImGui::GetStyle().ItemSpacing.x;
        ImGui::PushID(this);
        ImGui::BeginGroup();
        ImGui::PushItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - box));
        inner.ui(ui, error);
        ImGui::PopItemWidth();
        ImGui::SameLine();
        ImGui::Checkbox(text.c_str(), &checked);
        if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", ui.t(*tooltip).c_str());
        ImGui::EndGroup();
        ImGui::PopID();
    }
    std::optional<Value> value() const {
        auto v = inner.value();
        if (!v) return std::nullopt;
        return Value{std::move(*v), checked};
    }
};

}  // namespace pennon_gui
