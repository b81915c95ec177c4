#pragma once
// What draws movie views into a window: one pipeline for the surface's
// format, the sampler and bind group layout every view shares, and the
// vertex buffer of the main and beside movie triangles. Made once per device.
#include "desktop/gui/movie/movie_vertices.hpp"
#include "render/webgpu/webgpu.hpp"

#include <memory>

namespace pennon_gui {

class MovieView;

enum class MovieSlot : std::uint8_t { Main, Beside };

class MovieViewRenderer {
public:
    // `view_format`: the format of the views drawn by it; the surface's own
    // lets a view drawn texel for pixel be copied into the surface.
    static std::shared_ptr<MovieViewRenderer> new_(
        const pennon_webgpu::Device& device, pennon_webgpu::TextureFormat surface_format, std::uint32_t top_band,
        std::uint32_t surface_height, double scale_factor,
        pennon_webgpu::TextureFormat view_format = pennon_webgpu::TextureFormat::Rgba8Unorm);

    // The same with the fragment stage named rather than chosen by the format:
    // the sRGB variant drawn into a linear target shows what it outputs.
    static std::shared_ptr<MovieViewRenderer> with_fragment(const pennon_webgpu::Device& device,
                                                            pennon_webgpu::TextureFormat color_format,
                                                            bool srgb_fragment, std::uint32_t top_band,
                                                            std::uint32_t surface_height, double scale_factor);

    const pennon_webgpu::BindGroupLayout& bind_group_layout() const { return bind_group_layout_; }
    const pennon_webgpu::Sampler& sampler() const { return sampler_; }
    // For a view drawn texel for pixel: the same picture, without the
    // filtering's work (a software adapter's largest share of a frame).
    const pennon_webgpu::Sampler& nearest_sampler() const { return nearest_sampler_; }
    const pennon_webgpu::RenderPipeline& pipeline() const { return pipeline_; }
    const pennon_webgpu::Buffer& vertex_buffer() const { return vertex_buffer_; }
    pennon_webgpu::TextureFormat surface_format() const { return surface_format_; }
    pennon_webgpu::TextureFormat view_format() const { return view_format_; }

    // All six vertices rewritten at offset 0 through the queue.
    void write_vertices(const pennon_webgpu::Queue& queue, const MovieVertices& vertices) const;
    // Inside the window's pass: the movie's column as viewport, then its
    // triangle; `texel_for_pixel` when the drawn part is the column's size.
    void draw(pennon_webgpu::RenderPass& pass, const MovieView& view, MovieSlot slot, std::uint32_t x, std::uint32_t y,
              std::uint32_t width, std::uint32_t height, bool texel_for_pixel = false) const;

    // The triangle drawn texel for pixel (the nearest sampler, a window made
    // for the movie's size) from a view of the views' format, not a power of
    // two in size as a movie's seldom is: a driver compiling at a pipeline's
    // first draw does it before the first frame. The filtered draw, for a
    // scaled window, is left to its first use: one compile less ahead of a
    // quickly loaded movie's first picture.
    void warm(const pennon_webgpu::Device& device, pennon_webgpu::RenderPass& pass) const;

private:
    MovieViewRenderer() = default;
    pennon_webgpu::BindGroupLayout bind_group_layout_;
    pennon_webgpu::RenderPipeline pipeline_;
    pennon_webgpu::Sampler sampler_, nearest_sampler_;
    pennon_webgpu::Buffer vertex_buffer_;
    pennon_webgpu::TextureFormat surface_format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
    pennon_webgpu::TextureFormat view_format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
};

// The view format that lets a texel-for-pixel view be copied into the
// surface instead of drawn: on a software adapter, where drawing the
// window's triangle costs more CPU than the movie's own frame, and only for
// a plain 8-bit surface that takes copies. Otherwise Rgba8Unorm.
pennon_webgpu::TextureFormat copied_view_format(pennon_webgpu::TextureFormat surface_format, bool software_adapter,
                                                std::uint32_t surface_usages);

}  // namespace pennon_gui
