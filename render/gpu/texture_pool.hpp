#pragma once
// Offscreen textures a picture needs only while it is drawn (multisampled
// frame buffers, stencil buffers, layers, backdrops), kept by description and
// let go of after a number of frames unused.
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;
struct MemoryCount;

// The view matrix of a target of this size (column-major): pixels to clip space, y down.
std::array<float, 16> view_matrix(std::uint32_t width, std::uint32_t height);

// The uniform buffer of a target size's view matrix and its bind group (group 0 of every draw).
struct Globals {
    pennon_webgpu::Buffer buffer;
    pennon_webgpu::BindGroup bind_group;
};

// Textures a picture needs only while it is drawn (multisampled frame
// buffers, stencil buffers, drawing targets), kept by description and let go
// of after a number of frames unused.
class TexturePool {
public:
    struct Settings {
        std::uint32_t idle_frames = 0;
        std::uint64_t idle_budget = 0;
        // Bytes of frame-sized textures used in the frame before that a trim spares while memory has room.
        std::uint64_t recent_allowance = 0;
        // Bytes of textures of sizes asked for in each of the last 2 frames kept
        // outside the idle budget while memory has room (and let go of last within it).
        std::uint64_t steady_allowance = 0;
    };
    // `oom_count` rises each time the device runs out of memory making one of the pool's textures.
    TexturePool(Settings settings, std::shared_ptr<std::atomic<std::uint32_t>> oom_count = nullptr)
        : settings_(settings), oom_count_(std::move(oom_count)) {}
    TexturePool(std::uint32_t idle_frames, std::uint64_t idle_budget) : settings_{idle_frames, idle_budget, 0, 0} {}
    // An idle texture of the description, or a new one (an invalid texture when the device ran out of memory).
    pennon_webgpu::Texture take(Descriptors& descriptors, const pennon_webgpu::TextureDescriptor& descriptor);
    void give(pennon_webgpu::Texture texture);
    // The view uniforms of a target size, made once per size.
    const Globals& get_globals(Descriptors& descriptors, std::uint32_t width, std::uint32_t height);
    // The frame's size: textures at least this large count as frame-sized.
    void set_frame_size(std::uint32_t width, std::uint32_t height) { frame_size_ = {width, height}; }
    // Ages the idle textures; those idle longer than the pool's frames go, then
    // the oldest past the idle budget (`room`: memory has room for the allowances).
    void end_frame(bool room = true);
    // Lets go of every idle texture.
    void release_idle();
    // Lets go of the oldest idle texture; false when none is left.
    bool release_oldest();
    // While the pool's bytes less `allowance` exceed `cap`, lets go of idle textures,
    // the longest unused first and, among those, the biggest first; answers the bytes let go of.
    std::uint64_t release_idle_to(std::uint64_t allowance, std::uint64_t cap);
    std::size_t idle_count() const;
    std::uint64_t idle_bytes() const;
    const Settings& settings() const { return settings_; }
    std::uint32_t idle_frames() const { return settings_.idle_frames; }
    std::uint64_t idle_budget() const { return settings_.idle_budget; }
    // Bytes of layers that recorded, undrawn chunks may hold before recording draws them early.
    std::uint64_t transient_limit() const { return settings_.idle_budget; }

private:
    using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, pennon_webgpu::TextureFormat, std::uint32_t>;
    struct Idle {
        pennon_webgpu::Texture texture;
        std::uint64_t since;
    };
    // Bytes let go of count as released on the device until its work is done (`note_submitted`).
    void let_go(std::uint64_t bytes);
    std::shared_ptr<MemoryCount> count_;
    Settings settings_;
    std::shared_ptr<std::atomic<std::uint32_t>> oom_count_;
    std::pair<std::uint32_t, std::uint32_t> frame_size_{UINT32_MAX, UINT32_MAX};
    std::uint64_t frame_ = 0;
    std::multimap<Key, Idle> idle_;
    std::set<Key> asked_now_, asked_before_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Globals> globals_;
};

}  // namespace pennon_render_gpu
