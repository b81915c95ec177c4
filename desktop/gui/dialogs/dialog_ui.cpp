#include "desktop/gui/dialogs/dialog_ui.hpp"

#include <imgui.h>

namespace pennon_gui {

bool begin_dialog_window(std::string_view title, std::string_view id, bool* open, DialogWindowSize first_size) {
    // "###" makes the id alone name the window, so a caption with "#" or a
    // new language never makes it another window.
    std::string name;
    name.reserve(title.size() + id.size() + 3);
    name.append(title).append("###").append(id);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (first_size.width > 0.0f || first_size.height > 0.0f)
        ImGui::SetNextWindowSize(ImVec2(first_size.width, first_size.height), ImGuiCond_Appearing);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize;
    if (first_size.width == 0.0f && first_size.height == 0.0f) flags |= ImGuiWindowFlags_AlwaysAutoResize;
    return ImGui::Begin(name.c_str(), open, flags);
}

void end_dialog_window() { ImGui::End(); }

}  // namespace pennon_gui
