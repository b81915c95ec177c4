// The preferences grid: one row per saved choice, a drop-down for most; a
// row the command line fixed shows its value as a label instead.
#include "desktop/gui/dialogs/preference_names.hpp"
#include "desktop/gui/dialogs/preferences_dialog.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace pennon_gui {

namespace {

using namespace pennon_desktop;

// One entry of a drop-down: the value it stands for and the text drawn for it. T needs only
// copying and ==.
template <typename T>
struct PrefsChoice {
    T value;
    std::string text;
};

// Starts a row and leaves the cursor in its second column, so the widget the caller draws next
// lands beside the label. Each call must therefore be followed by that row's value.
void prefs_row_label(const std::string& text, const std::string* tooltip = nullptr) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // Lowers the text to the baseline of framed widgets, so the label lines up with the drop-down
    // or button next to it.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.c_str());
    if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip->c_str());
    ImGui::TableNextColumn();
}

// Stands in for the drop-down of a row fixed on the command line. It takes no reference to the
// held value, so such a row can't be edited; hovering tells why.
void prefs_locked_value(const std::string& text, const std::string& locked) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", locked.c_str());
}

// A drop-down over `choices` whose closed text is `shown`; true when the
// value differs after the frame.
template <typename T>
bool prefs_combo(const char* id, const std::vector<PrefsChoice<T>>& choices, T& value, const std::string& shown) {
    const T before = value;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The box is sized for its widest entry, not only the shown one, so it keeps its width when
    // another entry is chosen. The shown text is measured too, as it may not be among the choices.
    float width = ImGui::CalcTextSize(shown.c_str()).x;
    for (const auto& c : choices) width = std::max(width, ImGui::CalcTextSize(c.text.c_str()).x);
    // Room for the text, the square arrow button and the spacing: text 100, frame height 20,
    // padding 4 and inner spacing 4 give 100 + 20 + 8 + 4 = 132.
    ImGui::SetNextItemWidth(width + ImGui::GetFrameHeight() + style.FramePadding.x * 2 + style.ItemInnerSpacing.x);
    if (ImGui::BeginCombo(id, shown.c_str())) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // The index makes the id, so two entries with the same text, such as two devices of
            // one name, stay distinct.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(choices[i].text.c_str(), choices[i].value == value)) value = choices[i].value;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Picking the entry that is already chosen leaves the value equal and reports no change.
    return !(before == value);
}

// The text of the first choice equal to `value`, or `otherwise`, which is empty unless given, when
// none matches.
template <typename T>
std::string prefs_text_of(const std::vector<PrefsChoice<T>>& choices, const T& value, std::string otherwise = {}) {
    for (const auto& c : choices)
        if (c.value == value) return c.text;
    return otherwise;
}

std::string backend_name(GraphicsBackend b) {
    switch (b) {
        case GraphicsBackend::Vulkan: return "Vulkan";
        case GraphicsBackend::Metal: return "Metal";
        case GraphicsBackend::Dx12: return "DirectX 12";
        case GraphicsBackend::Gl: return "OpenGL";
        // The default has a translated name, which the caller takes from its own list; here it
        // yields an empty string.
        case GraphicsBackend::Default: break;
    }
    return {};
}

}  // namespace

void PreferencesDialog::show_rows(const DialogUi& ui) {
    const std::string locked = ui.t("preference-locked-by-cli");
    // When the table isn't begun, EndTable must not be called, so the rows are skipped for this
    // frame.
    if (!ImGui::BeginTable("##preferences-grid", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    show_graphics_rows(ui, locked);
    show_behaviour_rows(ui, locked);
    show_output_rows(ui, locked);
    show_recent_row(ui);
    ImGui::EndTable();
}

void PreferencesDialog::show_graphics_rows(const DialogUi& ui, const std::string& locked) {
    using pennon_webgpu::Api;
    // The default entry goes in unconditionally and first, which is what makes `backends.front()`
    // below valid on a system with no listed API.
    std::vector<PrefsChoice<GraphicsBackend>> backends{{GraphicsBackend::Default, ui.t("graphics-backend-default")}};
    for (const auto& [api, backend] : {std::pair{Api::Vulkan, GraphicsBackend::Vulkan},
                                       {Api::Metal, GraphicsBackend::Metal},
                                       {Api::Dx12, GraphicsBackend::Dx12},
                                       {Api::Gl, GraphicsBackend::Gl}})
        if (held_.available_apis & pennon_webgpu::api_bit(api)) backends.push_back({backend, backend_name(backend)});
    // Named without searching the list: a saved backend whose API isn't available here still shows
    // its name, though no entry is highlighted.
    const auto backend_text = held_.graphics_backend == GraphicsBackend::Default ? backends.front().text
                                                                                 : backend_name(held_.graphics_backend);
    prefs_row_label(ui.t("graphics-backend"));
    // A locked row never raises its changed flag, so Save leaves the stored key alone and a value
    // given on the command line doesn't end up in the file. In the other branch `|=` matters: the
    // drop-down reports a change only in the frame it happens, and a plain assignment would forget
    // it in the next.
    if (held_.locked.graphics_backend) prefs_locked_value(backend_text, locked);
    else changed_.graphics_backend |= prefs_combo("##graphics-backend", backends, held_.graphics_backend, backend_text);

    const std::vector<PrefsChoice<PowerPreference>> powers{{PowerPreference::Low, ui.t("graphics-power-low")},
                                                           {PowerPreference::High, ui.t("graphics-power-high")}};
    const auto power_text = prefs_text_of(powers, held_.power_preference);
    prefs_row_label(ui.t("graphics-power"));
    if (held_.locked.power_preference) prefs_locked_value(power_text, locked);
    else changed_.power_preference |= prefs_combo("##graphics-power", powers, held_.power_preference, power_text);

    std::vector<PrefsChoice<MaxRenderRate>> rates;
    // The names depend on the GUI's language, so the list is built again each frame and follows a
    // language switch.
    for (const auto r : {MaxRenderRate::Display, MaxRenderRate::Hz60, MaxRenderRate::Hz120, MaxRenderRate::Hz144,
                         MaxRenderRate::Hz240})
        rates.push_back({r, max_render_rate_name(ui.language, r)});
    const auto rate_text = prefs_text_of(rates, held_.max_render_rate);
    prefs_row_label(ui.t("max-render-rate"));
    if (held_.locked.max_render_rate) prefs_locked_value(rate_text, locked);
    else changed_.max_render_rate |= prefs_combo("##max-render-rate", rates, held_.max_render_rate, rate_text);
}

void PreferencesDialog::show_behaviour_rows(const DialogUi& ui, const std::string& locked) {
    const std::vector<PrefsChoice<OpenUrlMode>> modes{{OpenUrlMode::Confirm, ui.t("open-url-mode-confirm")},
                                                      {OpenUrlMode::Allow, ui.t("open-url-mode-allow")},
                                                      {OpenUrlMode::Deny, ui.t("open-url-mode-deny")}};
    const auto mode_text = prefs_text_of(modes, held_.open_url_mode);
    prefs_row_label(ui.t("open-url-mode"));
    if (held_.locked.open_url_mode) prefs_locked_value(mode_text, locked);
    else changed_.open_url_mode |= prefs_combo("##open-url-mode", modes, held_.open_url_mode, mode_text);

    const std::string ime_tooltip = ui.t("ime-enabled-tooltip");
    prefs_row_label(ui.t("ime-enabled") + " " + ui.t("ime-enabled-experimental"), &ime_tooltip);
    // Three states in an optional: unset leaves the choice to the default, and is a different
    // value from an explicit false.
    const std::vector<PrefsChoice<std::optional<bool>>> ime{
        {std::nullopt, ui.t("ime-enabled-default")}, {true, ui.t("enable")}, {false, ui.t("disable")}};
    changed_.ime_enabled |= prefs_combo("##ime-enabled", ime, held_.ime_enabled, prefs_text_of(ime, held_.ime_enabled));

    std::vector<PrefsChoice<LanguageIdentifier>> languages;
    for (auto& l : languages_with_texts()) {
        // The name must be taken before `l` is moved into the entry, since the move may leave the
        // identifier empty.
        auto name = language_name(l);
        languages.push_back({std::move(l), std::move(name)});
    }
    prefs_row_label(ui.t("language"));
    // The closed text comes from the held language itself, so a saved language that has no entry
    // in the list is still named.
    changed_.language |= prefs_combo("##language", languages, held_.language, language_name(held_.language));

    const std::vector<PrefsChoice<ThemePreference>> themes{{ThemePreference::System, ui.t("theme-system")},
                                                           {ThemePreference::Light, ui.t("theme-light")},
                                                           {ThemePreference::Dark, ui.t("theme-dark")}};
    prefs_row_label(ui.t("theme"));
    changed_.theme |= prefs_combo("##theme", themes, held_.theme, prefs_text_of(themes, held_.theme));
}

void PreferencesDialog::show_output_rows(const DialogUi& ui, const std::string& locked) {
    // No device means the system default. It is an unset optional and not an empty name, and as
    // the first entry it also supplies the closed text below.
    std::vector<PrefsChoice<std::optional<std::string>>> devices{{std::nullopt, ui.t("audio-output-device-default")}};
    for (const auto& name : held_.output_devices) devices.push_back({name, name});
    // A saved device that is gone still shows, with no entry highlighted.
    const auto device_text = held_.output_device ? *held_.output_device : devices.front().text;
    prefs_row_label(ui.t("audio-output-device"));
    changed_.output_device |= prefs_combo("##audio-output-device", devices, held_.output_device, device_text);

    prefs_row_label(ui.t("enable-openh264"));
    // The checkbox returns true on each toggle. Ticking it twice restores the value but leaves the
    // flag raised, so Save writes the same value again.
    changed_.openh264 |= ImGui::Checkbox("##enable-openh264", &held_.openh264_enabled);

    prefs_row_label("OpenH264 Video Codec provided by Cisco Systems, Inc.");
    // Only raises the flag; show() draws the licence window once this one has ended.
    if (ImGui::Button(ui.t("show-license").c_str())) license_open_ = true;

    const std::vector<PrefsChoice<FilenamePattern>> patterns{
        {FilenamePattern::SingleFile, ui.t("log-filename-pattern-single-file")},
        {FilenamePattern::WithTimestamp, ui.t("log-filename-pattern-with-timestamp")}};
    prefs_row_label(ui.t("log-filename-pattern"));
    changed_.log_filename_pattern |= prefs_combo("##log-filename-pattern", patterns, held_.log_filename_pattern,
                                                 prefs_text_of(patterns, held_.log_filename_pattern));

    const std::vector<PrefsChoice<StorageBackend>> storages{{StorageBackend::Disk, ui.t("storage-backend-disk")},
                                                            {StorageBackend::Memory, ui.t("storage-backend-memory")}};
    const auto storage_text = prefs_text_of(storages, held_.storage_backend);
    prefs_row_label(ui.t("storage-backend"));
    if (held_.locked.storage_backend) prefs_locked_value(storage_text, locked);
    else changed_.storage_backend |= prefs_combo("##storage-backend", storages, held_.storage_backend, storage_text);
}

void PreferencesDialog::show_recent_row(const DialogUi& ui) {
    prefs_row_label(ui.t("recent-limit"));
    // `before` is compared after the widget has run. `least` gives the drag its lower bound of 0;
    // the null in place of a maximum leaves the top open.
    const std::uint64_t before = held_.recent_limit, least = 0;
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 5);
    // AlwaysClamp applies the bound to numbers typed into the field as well as to dragging.
    ImGui::DragScalar("##recent-limit", ImGuiDataType_U64, &held_.recent_limit, 1.0f, &least, nullptr, "%llu",
                      ImGuiSliderFlags_AlwaysClamp);
    changed_.recent_limit |= held_.recent_limit != before;
    ImGui::SameLine();
    // Acts on the recents at once and doesn't wait for Save, so closing the window afterwards
    // doesn't bring them back.
    if (ImGui::Button(ui.t("recent-clear").c_str())) clear_recents();
}

}  // namespace pennon_gui
