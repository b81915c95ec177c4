#pragma once
// What a GUI frame wrote, as the toolkit's log records it: its text items
// line by line, items on one line joined by a blank. Sections are not
// opened for the log, so a closed one logs its header alone.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pennon_debug_ui::testing {

// The log writes table rows as "| a | b |" and section headers as
// "### name ###": both become their items joined by a blank.
inline std::string plain_log_line(std::string line) {
    if (line.starts_with("### ") && line.ends_with(" ###")) return line.substr(4, line.size() - 8);
    if (!line.starts_with("| ") || !line.ends_with(" |")) return line;
    std::string out;
    std::string_view rest = std::string_view(line).substr(2, line.size() - 4);
    for (;;) {
        const auto bar = rest.find(" | ");
        out += rest.substr(0, bar);
        if (bar == std::string_view::npos) break;
        out += ' ';
        rest.remove_prefix(bar + 3);
    }
    return out;
}

// Runs `content` inside a frame of the current context; the log's lines
// (window titles among them). The log is read through the clipboard hook:
// the toolkit's buffer is not part of its stable interface.
inline std::vector<std::string> logged_frame(const std::function<void()>& content) {
    static std::string logged;
    ImGuiIO& io = ImGui::GetIO();
    io.SetClipboardTextFn = [](void*, const char* text) { logged = text; };
    logged.clear();
    ImGui::NewFrame();
    ImGui::LogToClipboard(0);
    content();
    ImGui::LogFinish();
    ImGui::Render();
    const std::string text = logged;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        lines.push_back(plain_log_line(line.substr(first)));
    }
    return lines;
}

// Flatter still: the bars of a cell of several lines (opened on its first
// line, closed on its last) and the "[ a ]" of buttons go too; text fields
// keep their "{ a }".
inline std::vector<std::string> flat_log_lines(std::vector<std::string> lines) {
    for (auto& line : lines) {
        if (line.starts_with("| ")) line.erase(0, 2);
        if (line.ends_with(" |")) line.erase(line.size() - 2);
        line = std::regex_replace(line, std::regex(" \\| "), " ");
        line = std::regex_replace(line, std::regex("\\[ (.*?) \\]"), "$1");
    }
    return lines;
}

}  // namespace pennon_debug_ui::testing
