/*
 * Keeps the timing of a short notice and draws it. A raise starts it, `settle` after presented
 * frames marks when it may end, and `opacity` works out from those two times alone whether it
 * still shows and how strongly. `show` asks for another frame each time, so the fade goes on
 * without any input.
 */
#include "desktop/gui/composition/renderer_notice.hpp"

#include "base/log.hpp"
#include "desktop/gui/imgui/frame_requests.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>

namespace pennon_gui::renderer_notice {

using namespace std::chrono_literals;

void Notice::raise(pennon_platform::Instant now) {
    notice_raised_at = now;
    // Raising again starts over: a settle time left from before would end the new notice at its
    // minimum.
    notice_settled_at.reset();
    notice_raised_now = true;
}

void Notice::see_change(std::uint32_t generation, std::string_view describe, pennon_platform::Instant now) {
    if (generation > last_renderer_change) {
        raise(now);
        PENNON_INFO("pennon_gui::composition", "Notice: Adjusting renderer ({})", describe);
    }
    // Stored even when it is lower, so if the count starts again at 0, the next 1 is seen as
    // newer.
    last_renderer_change = generation;
}

void Notice::settle(pennon_platform::Instant now) {
    if (!notice_raised_at || notice_settled_at) return;
    // The first call after a raise belongs to the raising frame and only clears the flag; the
    // second sets the time. Later calls return above, so that time stays put.
    if (notice_raised_now) notice_raised_now = false;
    else notice_settled_at = now;
}

std::optional<float> Notice::opacity(pennon_platform::Instant now) const {
    if (!notice_raised_at) return std::nullopt;
    // Raised at 0 s, the notice ends at 1.5 s when settled at 0.4 s, at 4 s when settled at 4 s,
    // and at 10 s when settled at 12 s or not at all.
    auto end = *notice_raised_at + 10s;
    if (notice_settled_at)
        end = std::min(end, std::max(*notice_raised_at + std::chrono::milliseconds(1500), *notice_settled_at));
    if (now < end) return 1.0f;
    const auto fade = std::chrono::duration<double>(now - end).count();
    // Half way through the fade, at 0.15 s, the opacity is 0.5; from 0.3 s on there is none,
    // rather than 0.
    if (fade >= 0.3) return std::nullopt;
    return static_cast<float>(1.0 - fade / 0.3);
}

void show(ImGuiContext* context, float area_right, float area_top, float opacity) {
    ImGui::SetCurrentContext(context);
    request_repaint();
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Tooltip;
    // The pivot (1, 0) pins the window's top right corner here, so a longer text grows to the
    // left.
    ImGui::SetNextWindowPos(ImVec2(area_right - 12.0f, area_top + 12.0f), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(150.0f / 255.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, opacity);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 8.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    if (ImGui::Begin("##pennon_renderer_notice", nullptr, flags)) {
        // 15 points where the font is of another size.
        const float font = ImGui::GetFontSize();
        // The scale is relative to the current font: at 20 points it is 0.75.
        if (font > 0) ImGui::SetWindowFontScale(15.0f / font);
        ImGui::TextUnformatted("Adjusting renderer\xE2\x80\xA6");
    }
    // ImGui needs End even when Begin returned false. The pops must match the two colours and four
    // variables pushed above.
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
}

}  // namespace pennon_gui::renderer_notice
