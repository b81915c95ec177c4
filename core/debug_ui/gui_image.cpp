/*
 * Draws an image through the texture source of the current debug frame, so it must be called while
 * a FrameTexturesScope is alive.
 */
#include "core/debug_ui/gui_image.hpp"

namespace pennon_debug_ui {

void show_gui_image(std::string_view name, const GuiImage& image, std::uint64_t version, std::optional<ImVec2> size) {
    ImVec2 shown = size.value_or(ImVec2(static_cast<float>(image.width), static_cast<float>(image.height)));
    if (!size) {
        // Pixels to points.
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        // On a display with scale 2, a 200 by 100 pixel image takes 100 by 50 points. A scale of
        // zero skips the division and keeps the pixel numbers.
        if (scale.x > 0 && scale.y > 0) shown = ImVec2(shown.x / scale.x, shown.y / scale.y);
    }
    const ImTextureID texture = frame_textures().texture(name, image, version);
    if (texture == nullptr) ImGui::Dummy(shown);
    else ImGui::Image(texture, shown);
}

}  // namespace pennon_debug_ui
