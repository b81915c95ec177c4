/*
 * Works out a spinner's geometry from the window size and the time, then paints it over everything
 * else. spinner_at is a pure calculation in points, while show_loading_screen feeds it ImGui's
 * display size, scale and clock and draws the ring and the arc. The animation keeps no state: each
 * frame derives the arc's angle from the time alone.
 */
#include "desktop/gui/loading/loading_screen.hpp"

#include "desktop/gui/imgui/frame_requests.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pennon_gui {

namespace loading {

Spinner spinner_at(Point content_min, Point content_max, double height_offset, float pixels_per_point, float zoom,
                   double time) {
    const float ppp = pixels_per_point > 0 ? pixels_per_point : 1.0f;
    const float z = zoom > 0 ? zoom : 1.0f;
    // The offset is in physical pixels, so it is divided by the scale to get points; a scale that
    // isn't positive counts as 1.
    const float top = content_min.y + static_cast<float>(height_offset / ppp);
    const float free_height = content_max.y - top;
    Spinner s;
    s.centre = {(content_min.x + content_max.x) * 0.5f, (top + content_max.y) * 0.5f};
    // The clamp applies to the zoomed diameter. With 600 points free and zoom 1, the diameter is
    // 48, so the radius is 24, the stroke 4.8 and the ring radius 20.4.
    s.radius = std::clamp(0.08f * free_height * z, 24.0f, 56.0f) / z * 0.5f;
    const float diameter = 2 * s.radius;
    s.stroke = std::max(diameter / 10.0f, 2.0f);
    s.ring_radius = 0.5f * diameter * 0.85f;
    const double turn = time / kTurnSeconds;
    const double p = turn - std::floor(turn);
    for (int i = 0; i < 32; ++i) {
        // The 32 points span 0.7 of a turn, starting at the top when p is 0. With y pointing down
        // the arc runs clockwise: at 0.3 s p is 0.25 and it starts at the right.
        const double theta = 2 * std::numbers::pi * (0.7 * i / 31.0 + p) - std::numbers::pi / 2;
        s.arc[i] = {s.centre.x + s.ring_radius * static_cast<float>(std::cos(theta)),
                    s.centre.y + s.ring_radius * static_cast<float>(std::sin(theta))};
    }
    return s;
}

}  // namespace loading

void show_loading_screen(ImGuiContext* context, double height_offset) {
    ImGui::SetCurrentContext(context);
    const ImGuiIO& io = ImGui::GetIO();
    const auto s = loading::spinner_at({0, 0}, {io.DisplaySize.x, io.DisplaySize.y}, height_offset,
                                       io.DisplayFramebufferScale.y, 1.0f, ImGui::GetTime());
    // The arc moves only if another frame follows, so each frame asks for the next.
    request_repaint();
    // The foreground layer lies above the movie, the panels and the windows,
    // and takes no pointer input.
    ImDrawList* painter = ImGui::GetForegroundDrawList();
    const ImVec2 centre(s.centre.x, s.centre.y);
    painter->AddCircle(centre, s.ring_radius, IM_COL32(255, 255, 255, 40), 0, s.stroke);
    std::array<ImVec2, 32> points;
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = ImVec2(s.arc[i].x, s.arc[i].y);
    const bool visible = s.stroke > 0;
    painter->AddPolyline(points.data(), static_cast<int>(points.size()),
                         visible ? IM_COL32(255, 255, 255, 200) : IM_COL32(0, 0, 0, 0), ImDrawFlags_None,
                         visible ? s.stroke : 0.0f);
}

}  // namespace pennon_gui
