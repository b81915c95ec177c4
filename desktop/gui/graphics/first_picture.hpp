#pragma once
// A window surface on a device: configured by the system's rules, a first
// picture that proves the device draws, the handlers that catch a device's
// errors while an API is tried, and the present mode the environment asks for.
#include "base/error.hpp"
#include "render/gpu/env.hpp"
#include "render/webgpu/webgpu.hpp"

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui {

// The first error a device reported while an API was tried.
struct ErrorSlot {
    std::mutex lock;
    std::optional<std::string> text;
    // Keeps the first text only.
    void record(std::string t);
    std::optional<std::string> take();
    void clear();
};

// `extra_usage`: usages beside the render attachment (copies into the
// surface's textures), ones the surface offers.
std::expected<void, pennon::Error> configure_surface(const pennon_webgpu::Device& device,
                                                     const pennon_webgpu::Surface& surface,
                                                     pennon_webgpu::TextureFormat format,
                                                     pennon_webgpu::PresentMode present_mode, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t extra_usage = 0);

std::expected<void, pennon::Error> show_first_picture(const pennon_webgpu::Device& device,
                                                      const pennon_webgpu::Queue& queue,
                                                      const pennon_webgpu::Surface& surface,
                                                      pennon_webgpu::TextureFormat format,
                                                      pennon_webgpu::PresentMode present_mode, std::uint32_t width,
                                                      std::uint32_t height);

// The uncaptured-error and device-lost handlers of a try, both writing into `slot`.
void install_try_handlers(const pennon_webgpu::Device& device, const std::shared_ptr<ErrorSlot>& slot);
// "Out of Memory" for an out-of-memory error, else its message.
std::string try_error_text(const pennon_webgpu::GpuError& error);

// Fifo unless PENNON_PRESENT_MODE names a mode (any case) that the surface offers.
pennon_webgpu::PresentMode present_mode(const std::vector<pennon_webgpu::PresentMode>& supported,
                                        const pennon_render_gpu::EnvLookup& env = pennon_render_gpu::process_env());

}  // namespace pennon_gui
