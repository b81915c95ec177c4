#include "desktop/gui/dialogs/dialog_rows.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace pennon_gui::dialog_rows {

namespace {
// A window sized to its contents is as wide as its widest line: lines wrap
// at a width of their own, never at the window's.
float dialog_wrap_width() {
    return ImGui::GetMainViewport()->WorkSize.x * 0.8f - 2 * ImGui::GetStyle().WindowPadding.x;
}
}  // namespace

void empty_line() { ImGui::TextUnformatted(""); }

void wrapped_text(std::string_view text) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + dialog_wrap_width());
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

void centred_text(std::string_view text) {
    // Lines wider than most of the screen wrap; the window then scrolls
    // when the lines are more than it has room for.
    const float wrap = dialog_wrap_width();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const char* b = text.data() + start;
        const char* e = text.data() + end;
        const float width = ImGui::CalcTextSize(b, e).x;
        if (width > wrap) {
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
            ImGui::TextUnformatted(b, e);
            ImGui::PopTextWrapPos();
        } else {
            const float room = ImGui::GetContentRegionAvail().x;
            if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (room - width) * 0.5f);
            ImGui::TextUnformatted(b, e);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
}

std::string without_isolates(std::string text) {
    for (const std::string_view mark : {"\u2066", "\u2067", "\u2068", "\u2069"})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, mark.size());
    return text;
}

int right_to_left_buttons(const std::vector<Button>& buttons) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float total = 0.0f;
    std::vector<float> widths;
    for (const auto& b : buttons) {
        const float w = ImGui::CalcTextSize(b.caption.c_str()).x + 2 * style.FramePadding.x;
        widths.push_back(w);
        total += w;
    }
    if (!buttons.empty()) total += style.ItemSpacing.x * static_cast<float>(buttons.size() - 1);
    // Right-aligned in the window; a window narrower than the row keeps it at the left.
    const float start = ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - total);
    int pressed = -1;
    float x = start;
    // Drawn left to right: the last button given is the leftmost.
    for (std::size_t k = buttons.size(); k-- > 0;) {
        if (k + 1 != buttons.size()) ImGui::SameLine();
        ImGui::SetCursorPosX(x);
        const std::string label = buttons[k].caption + "###" + buttons[k].id;
        if (ImGui::Button(label.c_str())) pressed = static_cast<int>(k);
        x += widths[k] + style.ItemSpacing.x;
    }
    return pressed;
}

}  // namespace pennon_gui::dialog_rows
