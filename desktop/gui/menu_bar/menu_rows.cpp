/*
 * Wraps the toolkit's menu rows so that a row's identity doesn't depend on its visible text.
 */
#include "desktop/gui/menu_bar/menu_rows.hpp"

#include <imgui.h>

namespace pennon_gui::menu_rows {

std::string label(std::string_view text, std::string_view id) {
    // The toolkit hashes only what follows "###", so "File###file-menu" keeps its id, and an open
    // menu stays open, when the language changes the text.
    std::string out(text);
    out += "###";
    out += id;
    return out;
}

bool item(std::string_view text, std::string_view id, const char* shortcut, bool ticked, bool enabled) {
    return ImGui::MenuItem(label(text, id).c_str(), shortcut, ticked, enabled);
}

bool caption_item(int index, std::string_view caption) {
    ImGui::PushID(index);
    const char* begin = caption.data();
    const char* end = caption.data() + caption.size();
    // The false keeps text after "##" in the measured width, matching what AddText draws over the
    // unlabelled selectable.
    const ImVec2 size = ImGui::CalcTextSize(begin, end, false);
    const bool clicked = ImGui::Selectable("##caption", false, ImGuiSelectableFlags_None, ImVec2(size.x, 0));
    const ImVec2 at = ImGui::GetItemRectMin();
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), begin, end);
    ImGui::PopID();
    return clicked;
}

}  // namespace pennon_gui::menu_rows
