#pragma once
// The debug windows' textures on the GUI renderer: each named image a
// premultiplied texture of the renderer's, drawn by the window's GUI pass.
// Bound to the renderer of the current device; a new one (device
// replacement) starts with no textures, made again as the windows ask.
#include "core/debug_ui/texture_table.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_gui {

class GuiRenderer;

class GpuGuiTextures final : public pennon_debug_ui::TextureTable {
public:
    void bind(GuiRenderer* renderer, pennon_webgpu::Device device, pennon_webgpu::Queue queue);

private:
    std::uint64_t create_texture(const pennon_debug_ui::GuiImage& image) override;
    bool refill_texture(std::uint64_t id, const pennon_debug_ui::GuiImage& image) override;
    void release_texture(std::uint64_t id) override;

    GuiRenderer* renderer_ = nullptr;
    pennon_webgpu::Device device_;
    pennon_webgpu::Queue queue_;
};

}  // namespace pennon_gui
