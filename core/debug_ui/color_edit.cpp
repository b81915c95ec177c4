/*
 * Converts a colour to premultiplied bytes, lets the ImGui picker edit them as floats, and
 * converts back only if the rounded bytes changed. The comparison is made on premultiplied bytes
 * because the two conversions are not exact inverses.
 */
#include "core/debug_ui/color_edit.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace pennon_debug_ui {

namespace {
// Rounds to nearest, then clamps, so a channel larger than its alpha cannot wrap past 255 in the
// cast.
std::uint8_t color_edit_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

PremultipliedColor premultiplied_color(const swf::Color& color) {
    if (color.a == 255) return {color.r, color.g, color.b, 255};
    if (color.a == 0) return {0, 0, 0, 0};
    const double k = color.a / 255.0;
    return {color_edit_byte(color.r * k), color_edit_byte(color.g * k), color_edit_byte(color.b * k), color.a};
}

swf::Color straight_color(const PremultipliedColor& c) {
    if (c[3] == 0 || c[3] == 255) return {c[0], c[1], c[2], c[3]};
    // For example 64 at alpha 128 gives 64 * 255 / 128 = 127.5, stored as 128.
    const double k = 255.0 / c[3];
    return {color_edit_byte(c[0] * k), color_edit_byte(c[1] * k), color_edit_byte(c[2] * k), c[3]};
}

bool color_edit_button(const char* id, swf::Color& color) {
    const PremultipliedColor shown = premultiplied_color(color);
    float values[4] = {shown[0] / 255.0f, shown[1] / 255.0f, shown[2] / 255.0f, shown[3] / 255.0f};
    ImGui::ColorEdit4(
        id, values, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf);
    const PremultipliedColor picked = {color_edit_byte(values[0] * 255.0), color_edit_byte(values[1] * 255.0),
                                       color_edit_byte(values[2] * 255.0), color_edit_byte(values[3] * 255.0)};
    // Straight 100 at alpha 3 is shown as 1, which would convert back to 85; returning here keeps
    // the 100 until something is picked.
    if (picked == shown) return false;
    color = straight_color(picked);
    return true;
}

}  // namespace pennon_debug_ui
