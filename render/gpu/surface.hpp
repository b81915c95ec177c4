#pragma once
// Drawing one picture from a command list: the commands become draws (each
// with its transform record), the records are uploaded per group of
// kMaxTransforms, and the draws are encoded into one render pass on the
// target (multisampled and resolved when the quality asks for it, with a
// stencil attachment when the list masks).
#include "render/backend.hpp"
#include "render/gpu/pipelines.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace pennon_render_gpu {

class ActiveFrame;
class Descriptors;

// Textures a picture needs only while it is drawn (multisampled frame
// buffers, stencil buffers, drawing targets), kept by description and let go
// of after a number of frames unused.
class TexturePool {
public:
    // Idle textures stay `idle_frames` frames, and at most `idle_budget` bytes of them.
    TexturePool(std::uint32_t idle_frames, std::uint64_t idle_budget)
        : idle_frames_(idle_frames), idle_budget_(idle_budget) {}
    pennon_webgpu::Texture take(const Descriptors& descriptors, const pennon_webgpu::TextureDescriptor& descriptor);
    void give(pennon_webgpu::Texture texture);
    // Ages the idle textures; those idle longer than the pool's frames go.
    void end_frame();
    // Lets go of every idle texture.
    void release_idle();
    std::size_t idle_count() const;
    std::uint64_t idle_bytes() const;
    std::uint32_t idle_frames() const { return idle_frames_; }
    std::uint64_t idle_budget() const { return idle_budget_; }

private:
    using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, pennon_webgpu::TextureFormat, std::uint32_t>;
    struct Idle {
        pennon_webgpu::Texture texture;
        std::uint64_t since;
    };
    std::uint32_t idle_frames_;
    std::uint64_t idle_budget_;
    std::uint64_t frame_ = 0;
    std::multimap<Key, Idle> idle_;
};

// The number of samples a quality draws with (the layer offers 1 and 4).
std::uint32_t quality_sample_count(pennon_render::StageQuality quality);

// The thin-line rule code of a quality, with pixel snapping on.
float thin_line_code(pennon_render::StageQuality quality);

class Surface {
public:
    Surface(std::uint32_t width, std::uint32_t height, pennon_webgpu::TextureFormat format, std::uint32_t sample_count,
            pennon_render::StageQuality quality);

    // Draws `commands` into `target` (single-sampled, the surface's size and
    // format): cleared to `clear` first, or over its pixels when none.
    void draw_commands(Descriptors& descriptors, ActiveFrame& frame, TexturePool& pool,
                       pennon_render::CommandList commands, const pennon_webgpu::Texture& target,
                       std::optional<pennon_webgpu::Color> clear);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t sample_count() const { return sample_count_; }

private:
    std::uint32_t width_, height_;
    pennon_webgpu::TextureFormat format_;
    std::uint32_t sample_count_;
    pennon_render::StageQuality quality_;
    std::shared_ptr<Pipelines> pipelines_;
    pennon_webgpu::Buffer globals_;
    pennon_webgpu::BindGroup globals_group_;
};

}  // namespace pennon_render_gpu
