/*
 * Opens a lavapipe device, drives one hybrid backend frame by frame and hands back each picture as
 * rows of four-byte pixels without padding, whichever side drew it. A test opens the descriptors
 * first, gives them to the fixture, registers its bitmaps with the fixture's backend and then
 * sends command lists through it. The backend's own report of who drew the frame decides where the
 * picture is taken from: the bytes its hook caught, or a read-back of the presenter's target.
 */
#pragma once
// Test support: the hybrid renderer over lavapipe described as an integrated
// GPU, with its pictures caught from either side.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "render/gpu/device/described_as.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/readback.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "testlib/vulkan/software_driver.hpp"

namespace pennon_render_software::hybrid::testing {

namespace hy = pennon_render_software::hybrid;
namespace gpu = pennon_render_gpu;
namespace wgpu = pennon_webgpu;
using pennon_render::CommandList;

// Gives null when no adapter or device can be had, so callers check the result before building a
// backend on it.
inline std::shared_ptr<gpu::Descriptors> open_integrated() {
    pennon_testlib::use_software_driver();
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    auto instance = wgpu::Instance::create(desc);
    auto made =
        gpu::request_adapter_and_device_on(desc.backends, instance, nullptr, wgpu::PowerPreference::None, false);
    if (!made) return nullptr;
    gpu::Descriptors::Options options;
    // Left as it is, lavapipe counts as a software adapter and frames stay on the CPU; described
    // as integrated, it lets the tests reach the GPU side.
    options.described_as = gpu::as_integrated(made->device.adapter_info());
    auto d = gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, options);
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

// Copies the texture into a mappable buffer, waits for that submission and strips the row padding.
// It counts four bytes a pixel, and a null texture gives an empty picture.
inline std::vector<std::uint8_t> read_texture(gpu::Descriptors& d, const wgpu::Texture& texture) {
    std::vector<std::uint8_t> out;
    if (!texture) return out;
    const auto size = wgpu::texture_descriptor(texture).size;
    // WebGPU wants the rows of such a copy aligned to 256 bytes: a 32 pixel row holds 128 bytes of
    // picture but takes up 256 in the buffer.
    const auto dims = gpu::BufferDimensions::make(size.width, size.height, 4);
    wgpu::Buffer buffer =
        d.device.create_buffer({"test picture", std::uint64_t{dims.padded_bytes_per_row} * size.height,
                                wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
    auto encoder = d.device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, dims.padded_bytes_per_row, size.height}},
                                   {size.width, size.height, 1});
    std::vector<wgpu::CommandBuffer> work;
    work.push_back(encoder.finish());
    const auto index = d.queue.submit(std::move(work));
    out.resize(std::size_t{size.width} * size.height * 4);
    gpu::utils::capture_image(d, buffer, dims.padded_bytes_per_row, index,
                              [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
                                  // The source steps by the padded row and the target by the
                                  // picture's own width, so one copy of the whole block would
                                  // shear the picture.
                                  for (std::uint32_t y = 0; y < size.height; ++y)
                                      std::memcpy(out.data() + std::size_t{y} * size.width * 4,
                                                  rows.data() + std::size_t{y} * row, std::size_t{size.width} * 4);
                              });
    return out;
}

// The hybrid with its pictures caught: the CPU ones from the hook, the GPU
// ones from the presenter's target.
struct Hybrid {
    std::unique_ptr<hy::HybridRenderBackend> backend;
    std::vector<std::uint8_t> cpu_picture;
    std::uint32_t w, h;

    Hybrid(std::uint32_t width, std::uint32_t height, std::shared_ptr<gpu::Descriptors> d) : w(width), h(height) {
        backend = hy::HybridRenderBackend::with_raster_thread_bench(w, h, std::nullopt);
        backend->attach_device(std::move(d));
        // The hook keeps `this`, so a fixture must stay where it was built: after a move the hook
        // would still write to the old object.
        backend->set_picture_hook([this](std::span<const std::uint32_t> px, std::uint32_t pw, std::uint32_t ph,
                                         std::span<const pennon_render_software::engine::PixelRect>) {
            cpu_picture.resize(std::size_t{pw} * ph * 4);
            std::memcpy(cpu_picture.data(), px.data(), cpu_picture.size());
        });
    }
    std::vector<std::uint8_t> frame(CommandList commands) {
        backend->submit_frame(swf::Color{255, 255, 255, 255}, std::move(commands), {});
        // A raster thread may still be drawing after the submit. Without the finish and the show,
        // the picture read below could be an earlier frame's.
        backend->finish_frame_in_flight();
        backend->show_drawn();
        if (backend->inspect().drew_on_gpu) {
            return read_texture(*backend->presenter()->descriptors(), backend->presenter()->target().current());
        }
        // This is what the hook caught last; a frame that doesn't reach the hook gives the earlier
        // picture again.
        return cpu_picture;
    }
};

inline CommandList bitmap_frame(const pennon_render::BitmapHandle& bitmap) {
    CommandList l;
    pennon_render::Transform t;
    auto& soft = pennon_render_software::soft_bitmap(bitmap);
    l.render_bitmap(bitmap, t, false, pennon_render::PixelSnapping::Never,
                    pennon_render::PixelRegion::for_whole_size(soft.width(), soft.height()));
    return l;
}

inline pennon_render::Bitmap solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    std::vector<std::uint8_t> data;
    // The count is worked out in 32 bits, which is ample for test sizes: 4 x 4 makes 16 pixels, 64
    // bytes.
    for (std::uint32_t i = 0; i < w * h; ++i) data.insert(data.end(), px.begin(), px.end());
    return pennon_render::Bitmap::make(w, h, pennon_render::BitmapFormat::Rgba, std::move(data));
}

}  // namespace pennon_render_software::hybrid::testing
