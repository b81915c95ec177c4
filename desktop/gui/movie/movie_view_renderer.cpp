// The pipeline, sampler and vertex buffer that draw movie views into a window.
#include "desktop/gui/movie/movie_view_renderer.hpp"

#include "base/log.hpp"
#include "desktop/gui/movie/movie_view.hpp"
#include "fs_main_linear_framebuffer_frag.spv.h"
#include "fs_main_srgb_framebuffer_frag.spv.h"
#include "movie_view_vert.spv.h"

#include <cstring>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {

// Taking the array by reference lets N be deduced, so the span covers the whole embedded shader; a
// plain pointer would lose its length.
template <std::size_t N>
ShaderModule movie_shader_module(const Device& device, const std::uint32_t (&words)[N]) {
    return device.create_shader_module(std::span<const std::uint32_t>(words, N));
}

}  // namespace

// All three conditions must hold. A software adapter with a Bgra8Unorm surface that has
// TextureCopyDst gets Bgra8Unorm; drop that usage bit, or use an sRGB surface, and the result is
// Rgba8Unorm.
TextureFormat copied_view_format(TextureFormat surface_format, bool software_adapter, std::uint32_t surface_usages) {
    const bool plain = surface_format == TextureFormat::Bgra8Unorm || surface_format == TextureFormat::Rgba8Unorm;
    return software_adapter && plain && (surface_usages & TextureCopyDst) != 0 ? surface_format
                                                                               : TextureFormat::Rgba8Unorm;
}

std::shared_ptr<MovieViewRenderer> MovieViewRenderer::new_(const Device& device, TextureFormat surface_format,
                                                           std::uint32_t top_band, std::uint32_t surface_height,
                                                           double scale_factor, TextureFormat view_format) {
    // The pipeline depends on the surface's format and not on the view's, so view_format_ can be
    // set after everything is built. A renderer made through with_fragment directly keeps the
    // Rgba8Unorm default.
    auto r = with_fragment(device, surface_format, is_srgb(surface_format), top_band, surface_height, scale_factor);
    r->view_format_ = view_format;
    return r;
}

std::shared_ptr<MovieViewRenderer> MovieViewRenderer::with_fragment(const Device& device, TextureFormat surface_format,
                                                                    bool srgb_fragment, std::uint32_t top_band,
                                                                    std::uint32_t surface_height, double scale_factor) {
    PENNON_INFO("pennon_gui::movie",
                "The window's picture is one triangle, with no edge inside it; layers, masks and filters over a "
                "whole target are one triangle too; the window, copies and masks are sampled at level 0, out of "
                "reach of a driver-forced anisotropic filter (blind fix KX-122)");
    // The constructor is private, which std::make_shared can't reach, so the object is allocated
    // here.
    std::shared_ptr<MovieViewRenderer> r(new MovieViewRenderer());
    r->surface_format_ = surface_format;
    // Each bind group made with this layout must put its texture at 0 and its sampler at 1, as
    // warm() does.
    const BindGroupLayoutEntry entries[2] = {
        {.binding = 0, .visibility = StageFragment, .type = BindingType::SampledTexture},
        {.binding = 1, .visibility = StageFragment, .type = BindingType::Sampler},
    };
    r->bind_group_layout_ = device.create_bind_group_layout(entries);
    // One descriptor serves both samplers: after the first is created just the filter changes, so
    // clamping, level range and anisotropy stay equal between them.
    SamplerDescriptor sampler;
    sampler.address = AddressMode::ClampToEdge;
    sampler.filter = FilterMode::Linear;
    sampler.mipmap = FilterMode::Nearest;
    sampler.lod_max = 32.0f;
    sampler.max_anisotropy = 1;
    r->sampler_ = device.create_sampler(sampler);
    sampler.filter = FilterMode::Nearest;
    r->nearest_sampler_ = device.create_sampler(sampler);

    RenderPipelineDescriptor desc;
    desc.layout = device.create_pipeline_layout(std::span(&r->bind_group_layout_, 1));
    desc.vertex = movie_shader_module(device, movie_view_vert);
    desc.fragment = srgb_fragment ? movie_shader_module(device, fs_main_srgb_framebuffer_frag)
                                  : movie_shader_module(device, fs_main_linear_framebuffer_frag);
    // Each vertex is three pairs of floats, 3 x 8 = 24 bytes, at offsets 0, 8 and 16 for shader
    // locations 0, 1 and 2. A change to MovieVertices or the vertex shader has to be matched here.
    desc.buffers = {VertexBufferLayout{
        24, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}, {VertexFormat::Float32x2, 16, 2}}}};
    desc.topology = Topology::TriangleList;
    desc.cull = CullMode::None;
    desc.color_format = surface_format;
    // The view's pixels overwrite the target, alpha included, rather than blending with what the
    // pass drew before.
    desc.blend = BlendMode::Replace;
    desc.write_mask = 0xF;
    r->pipeline_ = device.create_render_pipeline(desc);

    // Created already mapped, so the first vertices go in without a queue. It must be unmapped
    // before a submitted pass may use it; BufferCopyDst is what allows write_vertices later.
    r->vertex_buffer_ = device.create_buffer({"", kMovieVertexBytes, BufferVertex | BufferCopyDst, true});
    const MovieVertices vertices = movie_vertices(top_band, surface_height, scale_factor, {}, {});
    auto mapped = buffer_mapped_range(r->vertex_buffer_, 0, kMovieVertexBytes);
    if (mapped.size() == kMovieVertexBytes) std::memcpy(mapped.data(), vertices.data(), kMovieVertexBytes);
    buffer_unmap(r->vertex_buffer_);
    return r;
}

// The queue carries out this write before command buffers submitted after it, so a pass that is
// recorded but not yet submitted draws with the new vertices.
void MovieViewRenderer::write_vertices(const Queue& queue, const MovieVertices& vertices) const {
    queue.write_buffer(vertex_buffer_, 0,
                       std::span(reinterpret_cast<const std::uint8_t*>(vertices.data()), kMovieVertexBytes));
}

// The viewport, pipeline, bind group and vertex buffer set here stay in force on the pass, so
// whatever is drawn next must set its own.
void MovieViewRenderer::draw(RenderPass& pass, const MovieView& view, MovieSlot slot, std::uint32_t x, std::uint32_t y,
                             std::uint32_t width, std::uint32_t height, bool texel_for_pixel) const {
    pass.set_viewport(x, y, width, height);
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, view.bind_group(texel_for_pixel));
    pass.set_vertex_buffer(0, vertex_buffer_);
    // Main draws vertices 0 to 2 and Beside vertices 3 to 5 of the same buffer.
    pass.draw(3, 1, slot == MovieSlot::Main ? 0 : 3);
}

// The pass needs a colour target of the surface's format, as the pipeline was built for it. The
// draw can overwrite pixels in the target's top left 3 by 3 corner, and the small viewport remains
// set afterwards.
void MovieViewRenderer::warm(const Device& device, RenderPass& pass) const {
    auto texture = device.create_texture({"movie view warm texture",
                                          {3, 3, 1},
                                          1,
                                          1,
                                          view_format_,
                                          TextureCopySrc | TextureCopyDst | TextureBinding | TextureRenderAttachment});
    pass.set_viewport(0, 0, 3, 3);
    pass.set_pipeline(pipeline_);
    pass.set_vertex_buffer(0, vertex_buffer_);
    // The same sampler that a texel-for-pixel view is drawn with, so the warmed state matches that
    // draw.
    const BindGroupEntry entries[2] = {{.binding = 0, .texture = texture}, {.binding = 1, .sampler = nearest_sampler_}};
    pass.set_bind_group(0, device.create_bind_group(bind_group_layout_, entries));
    pass.draw(3, 1, 0);
}

}  // namespace pennon_gui
