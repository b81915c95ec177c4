/*
 * Decodes the built-in PNG to RGBA once and uploads it to a GUI renderer, so a renderer made later
 * gets the same pixels without a second decode.
 */
#include "desktop/gui/dialogs/about_logo.hpp"

#include "desktop/gui/imgui/gui_renderer.hpp"

#include <stb/stb_image.h>

#include <memory>

namespace pennon_gui {

const AboutLogo* about_logo() {
    // A failed decode is kept as well, as a null pointer, and isn't tried again.
    static const std::unique_ptr<AboutLogo> decoded = [] {
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(about_logo_png.data(), static_cast<int>(about_logo_png.size()), &w, &h, &channels, 4);
        if (pixels == nullptr) return std::unique_ptr<AboutLogo>();
        auto logo = std::make_unique<AboutLogo>();
        logo->width = static_cast<std::uint32_t>(w);
        logo->height = static_cast<std::uint32_t>(h);
        // The 4 passed to stb forces four channels, so the size doesn't use `channels`, which
        // reports what the file itself has.
        logo->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(pixels);
        return logo;
    }();
    return decoded.get();
}

void upload_about_logo(GuiRenderer& renderer, const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue) {
    if (const AboutLogo* logo = about_logo())
        renderer.update_texture(device, queue, about_logo_texture, logo->width, logo->height, logo->rgba);
}

}  // namespace pennon_gui
