#pragma once
// The framebuffer-fetch self-check's GPU objects: made once on a background
// thread, then submitted and read back on the caller's thread as often as it
// runs the check, and let go of after the verdict.
#include "render/gpu/checks/fetch_outcome.hpp"
#include "render/gpu/checks/pending_readback.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_render_gpu::fetch_check {

// One check target: 1 sample, or the frames' count resolved into a single-sample texture.
struct Target {
    pennon_webgpu::Texture render;   // "Fetch self-check (samples)" when multisampled, else "Fetch self-check"
    pennon_webgpu::Texture resolve;  // "Fetch self-check", only when `render` is multisampled
    // By draw kind: plain, fetch with Multiply, fetch with Overlay.
    std::array<pennon_webgpu::RenderPipeline, 3> pipelines;
    // The render texture read by fetch draws; none where fetch is not usable.
    pennon_webgpu::BindGroup under;
    std::uint32_t samples = 1;
};

struct CheckObjects {
    std::vector<Target> targets;
    pennon_webgpu::Buffer texel;     // "Fetch self-check source texel": FF FF FF FF
    pennon_webgpu::Texture source;   // "Fetch self-check source": 1 x 1
    pennon_webgpu::Buffer vertices;  // "Fetch self-check vertices"
    std::uint64_t vertex_bytes = 0;
    pennon_webgpu::BindGroup bind_group;  // group 0: the source and its sampler
    pennon_webgpu::BindGroup empty;       // groups 1 and 2, which the fetch program leaves unused
    CheckReadback readback;               // "Fetch self-check readback": one block per target
    bool bgra = false;
    std::chrono::nanoseconds making{0};

    // Draws the test picture into every target, copies each into its readback
    // block, submits and asks for the mapping.
    PendingReadback submit(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue) const;
    // Each target's count from the mapped readback, in order; none when a
    // target's image came back unwritten.
    std::optional<std::vector<Count>> take(std::span<const std::uint8_t> mapped) const;
    // GPU memory held: the targets' textures, the readback and the vertices.
    std::uint64_t bytes() const;
};

// The check's texture format for frames of this format.
pennon_webgpu::TextureFormat check_format(pennon_webgpu::TextureFormat frames);

// Makes the objects on the calling thread under the device's error scopes;
// the error caught (the validation one first) when something could not be made.
std::expected<CheckObjects, pennon_webgpu::GpuError> make_objects(Descriptors& descriptors,
                                                                  pennon_webgpu::TextureFormat frames,
                                                                  std::uint32_t samples);

}  // namespace pennon_render_gpu::fetch_check
