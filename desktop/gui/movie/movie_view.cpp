/*
 * Creates the texture a movie is drawn into, with the bind groups for sampling it, and submits the
 * command buffers that fill it. The format, layout and samplers come from the renderer, so a view
 * fits the renderer it was made with and keeps a shared hold on it.
 */
#include "desktop/gui/movie/movie_view.hpp"

#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

MovieView MovieView::new_(std::shared_ptr<MovieViewRenderer> renderer, const Device& device, std::uint32_t width,
                          std::uint32_t height) {
    MovieView view;
    view.width_ = width;
    view.height_ = height;
    view.format_ = renderer->view_format();
    view.texture_ = device.create_texture({"",
                                           {width, height, 1},
                                           1,
                                           1,
                                           view.format_,
                                           TextureCopySrc | TextureCopyDst | TextureBinding | TextureRenderAttachment});
    const BindGroupEntry entries[2] = {
        {.binding = 0, .texture = view.texture_},
        {.binding = 1, .sampler = renderer->sampler()},
    };
    view.bind_group_ = device.create_bind_group(renderer->bind_group_layout(), entries);
    // Same texture and layout as the first group, so switching groups changes only the sampler.
    const BindGroupEntry nearest[2] = {
        {.binding = 0, .texture = view.texture_},
        {.binding = 1, .sampler = renderer->nearest_sampler()},
    };
    view.nearest_bind_group_ = device.create_bind_group(renderer->bind_group_layout(), nearest);
    // Moved last, because the lines above still read from the renderer.
    view.renderer_ = std::move(renderer);
    return view;
}

SubmissionIndex MovieView::submit(const Device&, const Queue& queue, std::vector<CommandBuffer> buffers,
                                  std::optional<Texture> frame) const {
    const SubmissionIndex index = queue.submit(std::move(buffers));
    // The frame texture, if given, is held until its commands have been submitted.
    frame.reset();
    return index;
}

SubmissionIndex MovieView::submit(const pennon_render_gpu::Descriptors& descriptors,
                                  std::optional<CommandBuffer> writes, CommandBuffer frame) const {
    std::vector<CommandBuffer> buffers;
    // The writes go ahead of the frame, since buffers run in submission order and the frame may
    // read what they upload.
    if (writes) buffers.push_back(std::move(*writes));
    buffers.push_back(std::move(frame));
    return submit(descriptors.device, descriptors.queue, std::move(buffers), std::nullopt);
}

}  // namespace pennon_gui
