#pragma once
// Draws the GUI's triangles into a render pass of the window: one pipeline,
// textures looked up by id, each draw clipped by its scissor rectangle.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <span>
#include <unordered_map>

struct ImDrawData;
struct ImFontAtlas;

namespace pennon_gui {

class GuiRenderer {
public:
    // The font atlas's id; textures added later get ids from 2 on.
    static constexpr std::uint64_t kFontTexture = 1;

    GuiRenderer(const pennon_webgpu::Device& device, pennon_webgpu::TextureFormat target_format);

    // Uploads the atlas's RGBA pixels as the font texture and gives the atlas its id.
    void update_font_texture(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
                             ImFontAtlas& atlas);
    // Sets (or replaces) the texture of an id; RGBA rows, tightly packed,
    // with straight alpha or, when `premultiplied`, premultiplied.
    void update_texture(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue, std::uint64_t id,
                        std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                        bool premultiplied = false);
    // A texture of an image under a new id; 0 when the image is empty or short.
    std::uint64_t add_image(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue, std::uint32_t width,
                            std::uint32_t height, std::span<const std::uint8_t> rgba, bool premultiplied);
    // A texture made elsewhere (a movie picture), drawn under the id.
    void set_texture(const pennon_webgpu::Device& device, std::uint64_t id, const pennon_webgpu::Texture& texture);
    std::uint64_t add_texture(const pennon_webgpu::Device& device, const pennon_webgpu::Texture& texture);
    void free_texture(std::uint64_t id);
    bool has_texture(std::uint64_t id) const { return textures_.contains(id); }

    // Writes the frame's vertices, indices and screen transform; before the pass.
    void update_buffers(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
                        const ImDrawData& draw_data);
    // Draws the frame written by update_buffers into a pass over a target of
    // the draw data's framebuffer size. Draws naming an unknown texture are skipped.
    void render(pennon_webgpu::RenderPass& pass, const ImDrawData& draw_data) const;

    // One triangle with the straight-alpha pipeline (a power-of-two texture
    // like the font atlas's), so that a driver compiling at a pipeline's first
    // draw does it before the first frame.
    void warm(const pennon_webgpu::Device& device, pennon_webgpu::RenderPass& pass) const;

    // Draws skipped in the last render for an unknown texture id.
    std::uint32_t unknown_texture_draws() const { return unknown_texture_draws_; }

private:
    struct Entry {
        pennon_webgpu::Texture texture;
        pennon_webgpu::BindGroup group;
        bool premultiplied = false;
    };
    void bind(const pennon_webgpu::Device& device, std::uint64_t id, pennon_webgpu::Texture texture);
    static pennon_webgpu::Buffer grown(const pennon_webgpu::Device& device, pennon_webgpu::Buffer buffer,
                                       std::uint64_t size, std::uint32_t usage, const char* label);

    // Straight alpha (the toolkit's colours and fonts), and premultiplied images.
    pennon_webgpu::RenderPipeline pipeline_, premultiplied_pipeline_;
    pennon_webgpu::BindGroupLayout screen_layout_, texture_layout_;
    pennon_webgpu::Buffer uniforms_, vertices_, indices_;
    pennon_webgpu::BindGroup screen_group_;
    pennon_webgpu::Sampler sampler_;
    std::unordered_map<std::uint64_t, Entry> textures_;
    std::uint64_t next_id_ = 2;
    mutable std::uint32_t unknown_texture_draws_ = 0;
};

}  // namespace pennon_gui
