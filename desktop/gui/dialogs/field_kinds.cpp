#include "desktop/gui/dialogs/field_kinds.hpp"

#include <imgui_stdlib.h>

#include <cmath>
#include <limits>
#include <random>

namespace pennon_gui {

namespace {

// egui's error red, as the path field shows it.
const ImVec4 kOpenFieldErrorColour(1.0f, 0.0f, 0.0f, 1.0f);

void hinted_text_box(std::string& text, const std::string& hint, bool error) {
    if (error) ImGui::PushStyleColor(ImGuiCol_Text, kOpenFieldErrorColour);
    ImGui::InputTextWithHint("##text", hint.c_str(), &text);
    if (error) ImGui::PopStyleColor();
}

}  // namespace

std::uint64_t random_field_id() {
    static thread_local std::mt19937_64 ids{std::random_device{}()};
    return ids();
}

void UrlField::ui(const DialogUi&, bool error) { hinted_text_box(text, hint, error); }

std::optional<pennon_url::Url> UrlField::value() const {
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::nullopt;
    return std::move(*url);
}

void CookieField::ui(const DialogUi&, bool error) { hinted_text_box(text, hint, error); }

void NumberFieldU8::ui(const DialogUi&, bool) {
    ImGui::SliderScalar("##number", ImGuiDataType_U8, &value_, &min, &max, "%u", ImGuiSliderFlags_AlwaysClamp);
}

void DurationField::ui(const DialogUi& ui, bool) {
    const std::string suffix = ui.t("max-execution-duration-suffix");
    ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(suffix.c_str()).x -
                                                ImGui::GetStyle().ItemSpacing.x));
    ImGui::SliderScalar("##duration", ImGuiDataType_Double, &seconds, &min, &max, "%.2f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    ImGui::TextUnformatted(suffix.c_str());
}

std::optional<std::chrono::nanoseconds> DurationField::value() const {
    const double ns = seconds * 1e9;
    if (!std::isfinite(ns) || ns >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ns)));
}

void BooleanDropdownField::ui(const DialogUi& ui, bool) {
    ImGui::PushID(static_cast<int>(id));
    ImGui::PushID(static_cast<int>(id >> 32));
    if (ImGui::BeginCombo("##dropdown", name(current, ui).c_str())) {
        for (const bool v : {false, true})
            if (ImGui::Selectable(name(v, ui).c_str(), v == current)) current = v;
        ImGui::EndCombo();
    }
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace pennon_gui
