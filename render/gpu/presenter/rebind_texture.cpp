#include "render/gpu/presenter/rebind_texture.hpp"

#include <array>

namespace pennon_render_gpu::presenter {

pennon_webgpu::Texture rebind_texture(const pennon_webgpu::Device& device) {
    return device.create_texture(
        {"", {1, 1, 1}, 1, 1, pennon_webgpu::TextureFormat::Rgba8Unorm, pennon_webgpu::TextureCopyDst});
}

std::function<void()> rebind_job(pennon_webgpu::Queue queue, pennon_webgpu::Texture texture) {
    return [queue = std::move(queue), texture = std::move(texture)] {
        static constexpr std::array<std::uint8_t, 4> kZero{};
        // A refused write is raised to the device's error handler by the layer.
        queue.write_texture({texture, 0, {0, 0, 0}}, kZero, {0, 4, 1}, {1, 1, 1});
    };
}

}  // namespace pennon_render_gpu::presenter
