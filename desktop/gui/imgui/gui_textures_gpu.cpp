/*
 * Carries out a texture table's create, refill and release requests on the GuiRenderer last given
 * to bind, using the device and queue stored with it. While no renderer is bound, creating yields
 * 0, refilling yields false and releasing does nothing.
 */
#include "desktop/gui/imgui/gui_textures_gpu.hpp"

#include "desktop/gui/imgui/gui_renderer.hpp"

namespace pennon_gui {

void GpuGuiTextures::bind(GuiRenderer* renderer, pennon_webgpu::Device device, pennon_webgpu::Queue queue) {
    // The textures of the renderer before went with it.
    forget_textures();
    renderer_ = renderer;
    device_ = std::move(device);
    queue_ = std::move(queue);
}

std::uint64_t GpuGuiTextures::create_texture(const pennon_debug_ui::GuiImage& image) {
    if (renderer_ == nullptr) return 0;
    return renderer_->add_image(device_, queue_, image.width, image.height, image.pixels, true);
}

bool GpuGuiTextures::refill_texture(std::uint64_t id, const pennon_debug_ui::GuiImage& image) {
    // An id the renderer doesn't hold is refused, because update_texture would otherwise set a
    // texture under it.
    if (renderer_ == nullptr || !renderer_->has_texture(id)) return false;
    renderer_->update_texture(device_, queue_, id, image.width, image.height, image.pixels, true);
    return true;
}

void GpuGuiTextures::release_texture(std::uint64_t id) {
    if (renderer_ != nullptr) renderer_->free_texture(id);
}

}  // namespace pennon_gui
