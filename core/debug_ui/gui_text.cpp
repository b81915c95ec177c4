/*
 * Draws strings of arbitrary content without ImGui reading ids or formats out of them. Plain
 * labels go out unformatted, buttons get a fixed hidden label with the real text painted on top,
 * and window titles have their hash signs split apart. The last part lets an ImGui text field edit
 * a std::string in place.
 */
#include "core/debug_ui/gui_text.hpp"

#include <string>

#include <imgui_internal.h>

namespace pennon_debug_ui {

void label(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

void dimmed_label(std::string_view text) {
    // The colour stack is shared by the whole frame, so each push here needs its pop before
    // returning.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    label(text);
    ImGui::PopStyleColor();
}

void error_label(std::string_view text) {
    // The theme's error colour: the toolkit has none of its own, so a plain red.
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.3f, 0.3f, 1.0f));
    label(text);
    ImGui::PopStyleColor();
}

bool text_button(std::string_view text, const void* id) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The false turns off hiding after "##", so the whole text is measured, just as it is painted
    // below.
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false);
    const ImVec2 button(size.x + 2 * style.FramePadding.x, size.y + 2 * style.FramePadding.y);
    // Each button has the same label "##object", so the pushed address is what tells them apart.
    // Two buttons with one id in the same scope would clash.
    ImGui::PushID(id);
    const bool clicked = ImGui::Button("##object", button);
    ImGui::PopID();
    // Asks for the rectangle of the last item, so no other widget may come between the button and
    // this call.
    const ImVec2 at = ImGui::GetItemRectMin();
    const ImVec2 text_at(at.x + style.FramePadding.x, at.y + style.FramePadding.y);
    ImGui::GetWindowDrawList()->AddText(text_at, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                                        text.data() + text.size());
    // Drawn by hand, so the toolkit's log (copying a window's text) is told too.
    ImGui::LogRenderedText(&text_at, text.data(), text.data() + text.size());
    return clicked;
}

std::string window_name(std::string_view title, std::string_view identity) {
    std::string out;
    out.reserve(title.size() + identity.size() + 4);
    for (const char c : title) {
        // A space goes between two neighbouring hashes: "a##b" becomes "a# #b", and "###" becomes
        // "# # #".
        if (c == '#' && !out.empty() && out.back() == '#') out += ' ';
        out += c;
    }
    // A title ending in a hash would run into the separator. "C#" gives "C# ###id"; without the
    // space, "C####id" would lose its own hash from the shown title.
    if (!out.empty() && out.back() == '#') out += ' ';
    out += "###";
    out += identity;
    return out;
}

}  // namespace pennon_debug_ui

namespace pennon_debug_ui {

namespace {
int grow_string_for_input(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        // Resizing may move the string's storage, so ImGui's buffer pointer has to be set again
        // right after it.
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

bool string_input(const char* id, const char* hint, std::string& text) {
    // The size passed counts the terminating null, which std::string stores beyond its capacity,
    // hence the plus one. The callback receives the string through the last argument.
    return ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                    grow_string_for_input, &text);
}

}  // namespace pennon_debug_ui
