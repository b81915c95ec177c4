#include "core/loading/tests/harness_gpu.hpp"

#include "base/switches.hpp"
#include "memory/alloc_admission.hpp"
#include "render/gpu/device/described_as.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/env.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/services/gpu_shader_services.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "testlib/vulkan/software_driver.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pennon_loading::testing {

namespace {
using Backend = pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>;
namespace wgpu = pennon_webgpu;

std::shared_ptr<pennon_render_gpu::Descriptors> open_device(bool as_integrated = false) {
    pennon_testlib::use_software_driver();
    wgpu::InstanceDescriptor desc;
    desc.backends = wgpu::api_bit(wgpu::Api::Vulkan);
    auto instance = wgpu::Instance::create(desc);
    auto made = pennon_render_gpu::request_adapter_and_device_on(desc.backends, instance, nullptr,
                                                                 wgpu::PowerPreference::None, false);
    if (!made) return nullptr;
    pennon_render_gpu::Descriptors::Options options;
    if (as_integrated) options.described_as = pennon_render_gpu::as_integrated(made->device.adapter_info());
    auto d = pennon_render_gpu::Descriptors::create(instance, made->adapter, made->device, made->queue, options);
    // The software driver can take seconds per submission on a busy machine.
    if (d) d->wait_limit = std::chrono::seconds(120);
    return d;
}

// A texture's pixels, r, g, b, a per pixel.
std::vector<std::uint8_t> read_texture(pennon_render_gpu::Descriptors& d, const wgpu::Texture& texture) {
    std::vector<std::uint8_t> out;
    if (!texture) return out;
    const auto size = wgpu::texture_descriptor(texture).size;
    const auto dims = pennon_render_gpu::BufferDimensions::make(size.width, size.height, 4);
    wgpu::Buffer buffer =
        d.device.create_buffer({"harness picture", std::uint64_t{dims.padded_bytes_per_row} * size.height,
                                wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
    auto encoder = d.device.create_command_encoder();
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, dims.padded_bytes_per_row, size.height}},
                                   {size.width, size.height, 1});
    std::vector<wgpu::CommandBuffer> work;
    work.push_back(encoder.finish());
    const auto index = d.queue.submit(std::move(work));
    out.resize(std::size_t{size.width} * size.height * 4);
    pennon_render_gpu::utils::capture_image(
        d, buffer, dims.padded_bytes_per_row, index, [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            for (std::uint32_t y = 0; y < size.height; ++y)
                std::memcpy(out.data() + std::size_t{y} * size.width * 4, rows.data() + std::size_t{y} * row,
                            std::size_t{size.width} * 4);
        });
    return out;
}

// What the harness keeps across frames of the GPU renderer: the last picture read, shown again
// while the device is lost, and the frame before which the device is lost on purpose
// (PENNON_HARNESS_LOSE_GPU=N: before frame N is drawn).
struct GpuPictures {
    std::vector<std::uint8_t> last;
    long frames_read = 0;
    long lose_before = 0;
};

// The picture the last frame drew. A lost device drew none: the last picture stays, and the harness,
// as the renderer's owner, gives it a new device for the next frame.
std::vector<std::uint8_t> read_picture(GpuPictures& kept, pennon_render::RenderBackend& any) {
    auto& backend = dynamic_cast<Backend&>(any);
    ++kept.frames_read;
    if (backend.descriptors()->lost->load()) {
        if (auto d = open_device()) {
            backend.replace_device(d,
                                   pennon_render_gpu::PictureTarget(backend.target().width(), backend.target().height(),
                                                                    wgpu::TextureFormat::Rgba8Unorm));
        }
        return kept.last;
    }
    kept.last = read_texture(*backend.descriptors(), backend.target().current());
    if (kept.frames_read + 1 == kept.lose_before)
        backend.descriptors()->device.lose_for_test("Device is lost (harness hook)");
    return kept.last;
}

// PENNON_HARNESS_ALLOC_FAILED: an allocation fails before the first frame, as under memory pressure
// (the admission sheds and the hybrid's memory rules see it); a number N above 1: before frame N.
long alloc_failed_before() {
    const char* value = pennon::read_switch("PENNON_HARNESS_ALLOC_FAILED");
    if (value == nullptr) return 0;
    return std::max(std::strtol(value, nullptr, 10), 1L);
}

// The hybrid's last picture: the presenter's on a GPU frame, else the CPU renderer's.
std::vector<std::uint8_t> read_hybrid_picture(pennon_render::RenderBackend& any) {
    auto& hybrid = dynamic_cast<pennon_render_software::hybrid::HybridRenderBackend&>(any);
    hybrid.finish_frame_in_flight();
    if (hybrid.inspect().drew_on_gpu && hybrid.presenter()) {
        return read_texture(*hybrid.presenter()->descriptors(), hybrid.presenter()->target().current());
    }
    const auto& frame = hybrid.cpu().framebuffer();
    std::lock_guard lock(frame->lock);
    std::vector<std::uint8_t> out(frame->pixels.size() * 4);
    std::memcpy(out.data(), frame->pixels.data(), out.size());
    return out;
}
}  // namespace

bool use_gpu_renderer(HeadlessOptions& options) {
    auto d = open_device();
    if (!d) return false;
    options.renderer = [d](std::uint32_t w, std::uint32_t h) -> std::unique_ptr<pennon_render::RenderBackend> {
        auto made = Backend::create(d, pennon_render_gpu::PictureTarget(w, h, wgpu::TextureFormat::Rgba8Unorm),
                                    pennon_render_gpu::process_env());
        if (!made) return nullptr;
        pennon_render_gpu_services::install_shader_services(**made);
        return std::move(*made);
    };
    auto kept = std::make_shared<GpuPictures>();
    if (const char* lose = pennon::read_switch("PENNON_HARNESS_LOSE_GPU"))
        kept->lose_before = std::strtol(lose, nullptr, 10);
    options.read_pixels = [kept](pennon_render::RenderBackend& any) { return read_picture(*kept, any); };
    return true;
}

bool use_hybrid_renderer(HeadlessOptions& options, bool as_integrated) {
    auto d = open_device(as_integrated);
    if (!d) return false;
    options.renderer = [d](std::uint32_t w, std::uint32_t h) -> std::unique_ptr<pennon_render::RenderBackend> {
        auto hybrid = pennon_render_software::hybrid::HybridRenderBackend::with_raster_thread_bench(w, h, std::nullopt);
        hybrid->set_leave_window(true);
        hybrid->attach_device(d);
        if (alloc_failed_before() == 1) pennon_memory::alloc_admission::note_alloc_failed();
        return hybrid;
    };
    options.read_pixels = [frames_read = std::make_shared<long>(0)](pennon_render::RenderBackend& any) {
        auto picture = read_hybrid_picture(any);
        if (++*frames_read + 1 == alloc_failed_before()) pennon_memory::alloc_admission::note_alloc_failed();
        return picture;
    };
    return true;
}

}  // namespace pennon_loading::testing
