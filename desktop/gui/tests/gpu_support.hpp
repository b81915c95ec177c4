/*
 * Opens a Vulkan device for a test and copies a texture's pixels back to the CPU. A test calls
 * `open_gpu` once, draws with the device and queue it returns, then passes the same `Gpu` to
 * `read_texture`, which submits its own copy and waits for it.
 */
#pragma once
// Test support: a device on Mesa's software Vulkan driver and reading a
// texture back.
#include "render/webgpu/webgpu.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pennon_gui::testing {

struct Gpu {
    pennon_webgpu::Instance instance;
    pennon_webgpu::Adapter adapter;
    pennon_webgpu::Device device;
    pennon_webgpu::Queue queue;
};

// When no adapter or device is to be had, the struct comes back partly filled, so a caller has to
// check `device` before using it.
inline Gpu open_gpu() {
    namespace wgpu = pennon_webgpu;
    // Has to come before the instance is created, which is when the Vulkan drivers are looked up.
    pennon_testlib::use_software_driver();
    Gpu gpu;
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    desc.flags.validation = true;
    gpu.instance = wgpu::Instance::create(desc);
    gpu.adapter = gpu.instance.request_adapter({});
    if (!gpu.adapter) return gpu;
    wgpu::DeviceDescriptor device;
    device.required_limits = gpu.adapter.limits();
    auto made = gpu.adapter.request_device(device);
    if (!made) return gpu;
    gpu.device = made->first;
    gpu.queue = made->second;
    return gpu;
}

// The texture's RGBA bytes, tightly packed rows.
inline std::vector<std::uint8_t> read_texture(const Gpu& gpu, const pennon_webgpu::Texture& texture) {
    namespace wgpu = pennon_webgpu;
    const auto& desc = wgpu::texture_descriptor(texture);
    const std::uint32_t w = desc.size.width, h = desc.size.height;
    // WebGPU wants each row of a texture copy to start at a multiple of 256 bytes. A width of 100
    // gives 400 bytes, padded to 512; a width of 320 gives 1280, already a multiple.
    const std::uint32_t padded = (w * 4 + 255) / 256 * 256;
    auto buffer =
        gpu.device.create_buffer({"read back", std::uint64_t{padded} * h, wgpu::BufferMapRead | wgpu::BufferCopyDst});
    auto encoder = gpu.device.create_command_encoder("read back");
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, padded, h}}, {w, h, 1});
    gpu.queue.submit({encoder.finish()});
    bool mapped = false;
    wgpu::buffer_map_async(buffer, wgpu::MapMode::Read, 0, std::uint64_t{padded} * h,
                           [&](wgpu::MapResult r) { mapped = r == wgpu::MapResult::Success; });
    // The mapping callback runs while the device is polled, so `mapped` means nothing before this
    // returns.
    EXPECT_EQ(gpu.device.poll(true, std::nullopt, 5'000'000'000), wgpu::PollStatus::Complete);
    std::vector<std::uint8_t> out;
    if (!mapped) return out;
    auto bytes = wgpu::buffer_mapped_range(buffer, 0, std::uint64_t{padded} * h);
    // Takes the first w * 4 bytes of each padded row, which assumes four bytes per texel.
    for (std::uint32_t y = 0; y < h; ++y)
        out.insert(out.end(), bytes.begin() + std::size_t{y} * padded, bytes.begin() + std::size_t{y} * padded + w * 4);
    wgpu::buffer_unmap(buffer);
    return out;
}

}  // namespace pennon_gui::testing
