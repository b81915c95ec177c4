#pragma once
// The offscreen picture target the GPU side of the hybrid renderer draws into:
// its own texture (made on first need, made again after a resize) or a texture
// handed in with `draw_into`.
#include "render/webgpu/webgpu.hpp"

#include <optional>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

class PictureTarget {
public:
    PictureTarget(std::uint32_t width, std::uint32_t height, pennon_webgpu::TextureFormat format);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    pennon_webgpu::TextureFormat format() const { return format_; }

    // A new size: the own texture is made again at it when next needed.
    void resize(std::uint32_t width, std::uint32_t height);
    // Draw the next frames into this texture, replacing any earlier one.
    void draw_into(pennon_webgpu::Texture texture);
    // The texture to draw this frame into (its descriptor gives its size, format and usage).
    pennon_webgpu::Texture get_next_texture(const Descriptors& descriptors);
    // The texture the last frame was drawn into, if any.
    const pennon_webgpu::Texture& current() const { return handed_in_ ? handed_in_ : own_; }
    // Submits the optional writes, then the frame, in one submission; answers its index.
    pennon_webgpu::SubmissionIndex submit(const Descriptors& descriptors,
                                          std::optional<pennon_webgpu::CommandBuffer> writes,
                                          pennon_webgpu::CommandBuffer frame);

private:
    std::uint32_t width_, height_;
    pennon_webgpu::TextureFormat format_;
    pennon_webgpu::Texture own_;
    pennon_webgpu::Texture handed_in_;
};

}  // namespace pennon_render_gpu
