/*
 * Supplies the texture a frame is drawn into and sends the recorded commands to the queue. A
 * handed-in texture wins over the target's own one, which is created on first need at the current
 * size and format.
 */
#include "render/gpu/picture_target.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

PictureTarget::PictureTarget(std::uint32_t width, std::uint32_t height, TextureFormat format)
    : width_(width), height_(height), format_(format) {}

void PictureTarget::resize(std::uint32_t width, std::uint32_t height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Dropping the texture is enough: get_next_texture makes one at the new size when it finds
    // none.
    own_.reset();
}

void PictureTarget::draw_into(Texture texture) { handed_in_ = std::move(texture); }

Texture PictureTarget::get_next_texture(const Descriptors& d) {
    if (handed_in_) return handed_in_;
    if (!own_)
        own_ = d.device.create_texture(
            {"picture target",
             {width_, height_, 1},
             1,
             1,
             format_,
             TextureRenderAttachment | TextureBinding | TextureCopySrc | TextureCopyDst | fetch_usage(d)});
    return own_;
}

SubmissionIndex PictureTarget::submit(const Descriptors& d, std::optional<CommandBuffer> writes, CommandBuffer frame) {
    std::vector<CommandBuffer> buffers;
    // The writes go in ahead of the frame, so the frame's commands read the data they put in
    // place.
    if (writes) buffers.push_back(std::move(*writes));
    buffers.push_back(std::move(frame));
    // Mappings and callbacks asked for on the encoders are carried out by the submission itself.
    return d.queue.submit(std::move(buffers));
}

}  // namespace pennon_render_gpu
