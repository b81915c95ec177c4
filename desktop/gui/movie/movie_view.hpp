#pragma once
// A player's offscreen picture on the window's device: an Rgba8Unorm (or the
// surface's Bgra8Unorm) texture (holding the sRGB-encoded colours the player draws) that its renderer draws
// into as its target, and the bind group the window samples it through.
#include "render/webgpu/webgpu.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_gui {

class MovieViewRenderer;

class MovieView {
public:
    static MovieView new_(std::shared_ptr<MovieViewRenderer> renderer, const pennon_webgpu::Device& device,
                          std::uint32_t width, std::uint32_t height);

    const std::shared_ptr<MovieViewRenderer>& renderer() const { return renderer_; }
    const pennon_webgpu::BindGroup& bind_group(bool nearest = false) const {
        return nearest ? nearest_bind_group_ : bind_group_;
    }
    const pennon_webgpu::Texture& texture() const { return texture_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Rgba8Unorm, or the surface's 8-bit format where the view is copied into it.
    pennon_webgpu::TextureFormat format() const { return format_; }

    // As a renderer's target: the frame is the texture itself; submitting hands
    // the work to the queue and presents nothing (the window samples it later).
    pennon_webgpu::Texture get_next_texture(const pennon_render_gpu::Descriptors&) const { return texture_; }
    pennon_webgpu::SubmissionIndex submit(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
                                          std::vector<pennon_webgpu::CommandBuffer> buffers,
                                          std::optional<pennon_webgpu::Texture> frame) const;
    pennon_webgpu::SubmissionIndex submit(const pennon_render_gpu::Descriptors& descriptors,
                                          std::optional<pennon_webgpu::CommandBuffer> writes,
                                          pennon_webgpu::CommandBuffer frame) const;

private:
    std::shared_ptr<MovieViewRenderer> renderer_;
    pennon_webgpu::BindGroup bind_group_, nearest_bind_group_;
    pennon_webgpu::Texture texture_;
    std::uint32_t width_ = 0, height_ = 0;
    pennon_webgpu::TextureFormat format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
};

}  // namespace pennon_gui
