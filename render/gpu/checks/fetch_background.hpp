#pragma once
// Making the framebuffer-fetch self-check's objects on a thread of its own, so
// that no frame waits for their shaders and pipelines.
#include "base/channel.hpp"
#include "render/gpu/checks/fetch_objects.hpp"

#include <memory>
#include <optional>

namespace pennon_render_gpu::fetch_check {

// Carries the made objects, or none when they could not be made.
using ObjectsSender = pennon::ChannelSender<std::optional<CheckObjects>>;
using ObjectsReceiver = pennon::ChannelReceiver<std::optional<CheckObjects>>;

// Starts the thread, which sends exactly one value; false when it could not be
// started (the check is then not available).
bool make_in_background(std::shared_ptr<Descriptors> descriptors, pennon_webgpu::TextureFormat frames,
                        std::uint32_t samples, ObjectsSender sender);

}  // namespace pennon_render_gpu::fetch_check
