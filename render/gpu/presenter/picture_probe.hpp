#pragma once
// Reads a shown picture back cheaply: a 16 x 9 pass averages it into cells,
// copied into a small buffer that is mapped without blocking.
#include "render/gpu/presenter/picture_cells.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

class PictureProbe {
public:
    static constexpr std::uint64_t kRowBytes = 256;
    static constexpr std::uint64_t kBufferBytes = kRowBytes * picture_probe::kRows;

    struct NotReady {};
    struct Failed {};
    using Reading = std::variant<NotReady, Failed, std::vector<Cell>>;

    explicit PictureProbe(const pennon_webgpu::Device& device);
    // None when the GPU ran out of memory making it.
    static std::unique_ptr<PictureProbe> try_new(Descriptors& descriptors);

    // Starts one reading of the picture just shown.
    void start(const pennon_webgpu::Device& device, const pennon_webgpu::Queue& queue,
               const pennon_webgpu::Texture& picture);
    // Never blocks.
    Reading take(const pennon_webgpu::Device& device);
    void give_up(const pennon_webgpu::Device& device);

    bool pending() const { return pending_ != nullptr; }
    const pennon_webgpu::Buffer& buffer() const { return buffer_; }

private:
    static pennon_webgpu::Buffer new_buffer(const pennon_webgpu::Device& device);
    pennon_webgpu::Buffer buffer_;
    // 0 pending, 1 mapped, 2 failed.
    std::shared_ptr<std::atomic<std::uint8_t>> pending_;
    pennon_webgpu::BindGroupLayout layout_;
    pennon_webgpu::RenderPipeline pipeline_;
    pennon_webgpu::Texture target_;
};

}  // namespace pennon_render_gpu
