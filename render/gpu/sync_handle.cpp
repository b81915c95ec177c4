/*
 * Pixels leave the texture in two stages: a copy recorded on the frame's encoder and submitted,
 * then a mapping of the buffer that hands them to the callback. The handle's state moves one way,
 * from not copied to copied, and changes only once the submission is made, so a refused copy
 * leaves it as it was.
 */
#include "render/gpu/sync_handle.hpp"

#include "base/panic.hpp"

#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_texture.hpp"

namespace pennon_render_gpu {

using namespace pennon_webgpu;

bool QueueSyncHandle::capture(const pennon_render::PixelReadback& readback, ActiveFrame& frame, Descriptors& d) {
    if (!start_copy(frame, d)) return false;
    // A true result from start_copy guarantees this alternative, so the get cannot throw.
    auto& copied = std::get<AlreadyCopied>(state_);
    return utils::capture_image(d, copied.buffer->item().buffer, copied.copy_dimensions.padded_bytes_per_row,
                                copied.index, readback);
}

bool QueueSyncHandle::capture_copied(const pennon_render::PixelReadback& readback) {
    auto* copied = std::get_if<AlreadyCopied>(&state_);
    if (copied == nullptr || !copied->descriptors) return false;
    return utils::capture_image_unscoped(*copied->descriptors, copied->buffer->item().buffer,
                                         copied->copy_dimensions.padded_bytes_per_row, copied->index, readback);
}

bool QueueSyncHandle::start_copy(ActiveFrame& frame, Descriptors& d) {
    if (std::holds_alternative<AlreadyCopied>(state_)) return true;
    auto& area = std::get<NotCopied>(state_);
    auto* texture = dynamic_cast<Texture*>(area.handle.get());
    if (!texture) pennon::panic("A sync handle names a bitmap of another renderer");
    // These checks come before a buffer is taken or anything is encoded.
    if (texture->needs_remaking() || d.lost->load() || area.descriptors.get() != &d) return false;
    std::uint32_t width = area.copy_area.width(), height = area.copy_area.height();
    auto dimensions = BufferDimensions::make(width, height, 4);
    auto buffer = area.pool->take(d, dimensions);
    // The product is widened to 64 bits before multiplying. A 1024 by 1024 area gives 4096 * 1024
    // = 4194304, exactly the limit, and stays pooled; one more row detaches it.
    if (std::uint64_t{dimensions.padded_bytes_per_row} * height > kPooledReadbackLimit) buffer->detach();
    frame.encoder.copy_texture_to_buffer({texture->texture, 0, {area.copy_area.x_min, area.copy_area.y_min, 0}},
                                         {buffer->item().buffer, {0, dimensions.padded_bytes_per_row, std::nullopt}},
                                         {width, height, 1});
    auto index = frame.submit_direct(d);
    if (texture->copy_count < 255) ++texture->copy_count;
    // `area` refers into state_, so it must not be used after the assignment below.
    auto descriptors = std::move(area.descriptors);
    state_ = AlreadyCopied{index, std::move(buffer), dimensions, std::move(descriptors)};
    return true;
}

}  // namespace pennon_render_gpu
