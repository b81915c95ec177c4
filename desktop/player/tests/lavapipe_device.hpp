/*
 * Runs the GPU renderer on a software Vulkan device while its rules see whichever adapter a test
 * describes. Only the description changes: the device underneath stays Vulkan. The renderer draws
 * through a PlainView held in a gpu::ViewTarget, taking its texture and handing the command
 * buffers back to it.
 */
#pragma once
// Test support: a device set on lavapipe, described as another adapter when
// asked (its name, vendor, back end and driver texts), and a plain view for
// the all-GPU renderer to draw into.
#include <memory>
#include <optional>

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/view_target.hpp"
#include "testlib/vulkan/software_driver.hpp"

namespace pennon_player::testing {

namespace gpu = pennon_render_gpu;
namespace wgpu = pennon_webgpu;

// Every field replaces the real adapter's value, even one left at its default: a vendor not given
// becomes 0.
struct Described {
    std::string name;
    std::uint32_t vendor = 0;
    wgpu::Api backend = wgpu::Api::Gl;
    std::string driver_info;
    std::uint32_t device = 0;
};

// Gives null when no device can be had or the set can't be made, so callers check it first.
inline std::shared_ptr<gpu::Descriptors> open_lavapipe(std::optional<Described> as = std::nullopt) {
    // Has to come before the instance, because the Vulkan loader looks for drivers when one is
    // created.
    pennon_testlib::use_software_driver();
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    auto instance = wgpu::Instance::create(desc);
    auto made =
        gpu::request_adapter_and_device_on(desc.backends, instance, nullptr, wgpu::PowerPreference::None, false);
    if (!made) return nullptr;
    gpu::Descriptors::Options options;
    if (as) {
        // Starts from the real info, so what Described doesn't cover keeps its value, except the
        // device type set below.
        wgpu::AdapterInfo info = made->device.adapter_info();
        info.name = as->name;
        info.vendor = as->vendor;
        info.device = as->device;
        info.backend = as->backend;
        info.driver_info = as->driver_info;
        info.device_type = wgpu::DeviceType::IntegratedGpu;
        options.described_as = info;
    }
    auto d = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, options);
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

// A view of its own texture, made at its size when first drawn into.
class PlainView final : public gpu::ViewTarget::Source {
public:
    PlainView(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    wgpu::TextureFormat format() const override { return wgpu::TextureFormat::Rgba8Unorm; }
    void resize(std::uint32_t width, std::uint32_t height) override {
        // The same size keeps the texture and what was drawn in it. Another size drops it, and the
        // next get_next_texture makes a new one.
        if (width == width_ && height == height_) return;
        width_ = width;
        height_ = height;
        texture_.reset();
    }
    wgpu::Texture get_next_texture(const gpu::Descriptors& d) override {
        if (!texture_)
            texture_ = d.device.create_texture(
                {"plain view",
                 {width_, height_, 1},
                 1,
                 1,
                 wgpu::TextureFormat::Rgba8Unorm,
                 wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
        return texture_;
    }
    wgpu::SubmissionIndex submit(const gpu::Descriptors& d, std::optional<wgpu::CommandBuffer> writes,
                                 wgpu::CommandBuffer frame) override {
        // The writes go ahead of the frame in one submission, so the frame sees their results.
        std::vector<wgpu::CommandBuffer> buffers;
        if (writes) buffers.push_back(std::move(*writes));
        buffers.push_back(std::move(frame));
        return d.queue.submit(std::move(buffers));
    }
    // Empty until the first get_next_texture, and again after a resize to another size.
    const wgpu::Texture& texture() const { return texture_; }

private:
    std::uint32_t width_, height_;
    wgpu::Texture texture_;
};

}  // namespace pennon_player::testing
