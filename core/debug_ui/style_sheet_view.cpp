#include "core/debug_ui/style_sheet_view.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/debug_ui/text_format_view.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace {

// The name's bytes hashed under the current scope (an empty string id is
// the scope's own), with no "##" or "###" read into them.
ImGuiID style_section_id(std::string_view name) { return ImHashData(name.data(), name.size(), ImGui::GetID("")); }

// A closed-at-first section whose header shows the style name as text and
// whose id is the name's bytes under the enclosing scope; the toolkit would
// read "##" in a label as the start of an id, so the name is drawn by hand.
bool style_section(std::string_view name) {
    const ImGuiID id = style_section_id(name);
    const bool open = ImGui::TreeNodeBehavior(id, ImGuiTreeNodeFlags_CollapsingHeader, "", "");
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImVec2 text_at(at.x + ImGui::GetFontSize() + style.FramePadding.x * 3, at.y + style.FramePadding.y);
    ImGui::GetWindowDrawList()->AddText(text_at, ImGui::GetColorU32(ImGuiCol_Text), name.data(),
                                        name.data() + name.size());
    ImGui::LogRenderedText(&text_at, name.data(), name.data() + name.size());
    return open;
}

}  // namespace

void show_style_sheet(const pennon_text::StyleSheet& sheet) {
    if (sheet.size() == 0) return;
    std::vector<pennon_wstr::WString> names = sheet.selectors();
    std::stable_sort(names.begin(), names.end(), [](const pennon_wstr::WString& a, const pennon_wstr::WString& b) {
        return pennon_wstr::ops::str_cmp(a.as_wstr(), b.as_wstr()) < 0;
    });
    for (const auto& name : names) {
        const std::string text = pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy().into_string();
        if (!style_section(text)) continue;
        // Looked up again: the format is copied only for an open section.
        const auto format = sheet.get_style(name.as_wstr());
        if (!format) continue;
        ImGui::PushOverrideID(style_section_id(text));
        show_text_format(*format, true);
        ImGui::PopID();
    }
}

}  // namespace pennon_debug_ui
