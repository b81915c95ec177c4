#include "desktop/gui/dialogs/openh264_license.hpp"

#include <imgui.h>

#include <string>

namespace pennon_gui {

void show_openh264_license(const char* title, bool* open) {
    const ImVec2 area = ImGui::GetMainViewport()->WorkSize;
    ImGui::SetNextWindowSizeConstraints(ImVec2(area.x * 0.8f, area.y * 0.8f), ImVec2(area.x * 0.9f, area.y * 0.9f));
    const std::string name = std::string(title) + "###openh264-license";
    if (ImGui::Begin(name.c_str(), open)) {
        // The GUI's atlas bakes one family, so the text takes the GUI's font.
        ImGui::TextUnformatted(openh264_license_text.data(),
                               openh264_license_text.data() + openh264_license_text.size());
    }
    ImGui::End();
}

}  // namespace pennon_gui
