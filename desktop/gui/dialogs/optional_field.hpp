#pragma once
// One row of the open dialog: an on/off box in front of an inner field. The
// box on writes the inner value into the option; off leaves it unset. A URL
// that doesn't parse never reaches the option: the field keeps what it held
// and raises `error`, which keeps the dialog's Start disabled.
#include "desktop/gui/dialogs/dialog_ui.hpp"

#include <imgui.h>

#include <optional>
#include <utility>

namespace pennon_gui {

template <typename Inner>
struct OptionalField {
    Inner inner;
    bool enabled = false;
    bool error = false;

    OptionalField(Inner inner, bool enabled) : inner(std::move(inner)), enabled(enabled) {}

    void ui(const DialogUi& ui, std::optional<typename Inner::Value>& target) {
        ImGui::PushID(this);
        ImGui::Checkbox("##enabled", &enabled);
        ImGui::SameLine();
        ImGui::BeginDisabled(!enabled);
        ImGui::PushItemWidth(-FLT_MIN);
        inner.ui(ui, error);
        ImGui::PopItemWidth();
        ImGui::EndDisabled();
        ImGui::PopID();
        if (!enabled) {
            target.reset();
            error = false;
            return;
        }
        if (auto v = inner.value()) {
            target = std::move(*v);
            error = false;
        } else {
            error = true;
        }
    }
};

}  // namespace pennon_gui
