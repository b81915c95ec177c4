#pragma once
// Offscreen textures a picture needs only while it is drawn (multisampled
// frame buffers, stencil buffers, layers, backdrops), pooled by description:
// an idle budget trimmed at requests, window-sized and steady sizes kept past
// it while memory has room, requests past the memory ceiling lent for one
// frame, and one retry after letting go of everything idle when the device
// runs out. Also the view uniforms of each target size.
#include "render/gpu/device/memory_count.hpp"
#include "render/gpu/returned_textures.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// The view matrix of a target of this size (column-major): pixels to clip space, y down.
std::array<float, 16> view_matrix(std::uint32_t width, std::uint32_t height);

// The uniform buffer of a target size's view matrix and its bind group (group 0 of every draw).
struct Globals {
    pennon_webgpu::Buffer buffer;
    pennon_webgpu::BindGroup bind_group;
};

struct TextureKey {
    std::uint32_t width = 0, height = 0, depth = 1;
    std::uint32_t usage = 0;
    pennon_webgpu::TextureFormat format = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::uint32_t sample_count = 1;
    std::uint64_t bytes() const;
    auto operator<=>(const TextureKey&) const = default;
};

class TexturePool {
public:
    struct Settings {
        std::uint64_t max_idle_frames = 0;
        std::uint64_t idle_budget = 0;
        // Bytes of window-sized targets kept for the next frame past the budget.
        std::uint64_t window_keep = 0;
        // Bytes of steady sizes (asked for in consecutive frames) kept past it; 0 turns tracking off.
        std::uint64_t steady_budget = 0;
    };
    // `failed_requests` rises for each request that failed even after every idle texture went.
    explicit TexturePool(Settings settings, std::shared_ptr<std::atomic<std::uint32_t>> failed_requests = nullptr);
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    // An idle texture of the description, or a new one (an invalid texture when the device ran out of memory).
    pennon_webgpu::Texture take(Descriptors& descriptors, const pennon_webgpu::TextureDescriptor& descriptor);
    // Gives a texture taken from this pool back.
    void give(pennon_webgpu::Texture texture);
    // A texture taken from this pool that stays with its taker: no longer counted here, and a later
    // `give` of it is ignored. False for a texture not made here.
    bool take_out(const pennon_webgpu::Texture& texture);
    // Where a keeper of textures taken out hands them back: they become idle here again.
    std::weak_ptr<ReturnedTextures> returns() const { return returns_; }
    const Globals& get_globals(Descriptors& descriptors, std::uint32_t width, std::uint32_t height);

    // The window's drawing size: textures at least this large are window-sized.
    void set_window(std::uint32_t width, std::uint32_t height) { window_ = std::pair{width, height}; }
    bool steady(const TextureKey& key) const;
    // The frame's end, after its work was submitted.
    void end_frame(Descriptors& descriptors);
    void release_refused(Descriptors& descriptors);
    void release_kept();
    // Lets go of idle textures, the oldest first (the larger of equals), until the pool's bytes are at most
    // `cap` above `allowance`; answers the bytes let go of.
    std::uint64_t release_idle_to(std::uint64_t allowance, std::uint64_t cap = kIdleCap);
    // Lets go of every idle texture.
    void release_idle();
    // Lets go of the oldest idle texture; false when none is left.
    bool release_oldest();

    std::uint64_t bytes() const;  // every live texture's, idle or handed out
    std::size_t idle_count() const;
    std::uint64_t idle_bytes() const;
    const Settings& settings() const { return settings_; }
    std::uint64_t transient_limit() const { return settings_.idle_budget; }
    std::uint64_t ceiling_refusals() const { return ceiling_refusals_; }
    std::uint64_t steady_keeps() const { return steady_keeps_; }
    std::uint64_t steady_kept_bytes() const { return steady_kept_bytes_; }
    const std::array<std::uint64_t, 4>& short_counts() const { return short_counts_; }
    bool window_failed() const { return window_failed_; }
    std::uint64_t frame() const { return frame_; }
    const std::vector<TextureKey>& refused() const { return refused_; }
    std::shared_ptr<std::atomic<std::uint64_t>> gpu_done() const { return gpu_done_; }

    static constexpr std::uint64_t kIdleCap = 60ull << 20;

private:
    struct Idle {
        pennon_webgpu::Texture texture;
        std::uint64_t stamp;
    };
    struct KeyPool {
        std::vector<Idle> idle;
        std::uint64_t out = 0;  // handed out
    };
    bool window_sized(const TextureKey& key) const;
    void trim_idle(Descriptors& d, std::uint64_t idle, std::uint64_t need, const TextureKey& asked,
                   std::optional<bool>& admitted);
    // Lets go of one idle texture (its bytes count as released while the GPU may still use it).
    void drop(KeyPool& pool, std::size_t at, const TextureKey& key, std::uint64_t& released);
    pennon_webgpu::Texture make(Descriptors& d, const TextureKey& key, const pennon_webgpu::TextureDescriptor& desc);
    // Takes the textures handed back in again as idle ones.
    void take_returned();

    Settings settings_;
    std::shared_ptr<std::atomic<std::uint32_t>> failed_requests_;
    std::shared_ptr<std::atomic<std::uint64_t>> gpu_done_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<MemoryCount> count_;
    std::shared_ptr<ReturnedTextures> returns_ = std::make_shared<ReturnedTextures>();
    std::vector<TextureKey> refused_;
    std::map<TextureKey, KeyPool> pools_;
    struct Made {
        TextureKey key;
        CountedMemory memory;
        std::weak_ptr<pennon_webgpu::TextureImpl> texture;  // a texture dropped by its taker expires
    };
    std::map<const pennon_webgpu::TextureImpl*, Made> made_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Globals> globals_;
    std::map<TextureKey, std::pair<std::uint64_t, std::uint32_t>> steady_;  // last frame asked, run
    std::uint64_t frame_ = 0;
    std::uint64_t ceiling_refusals_ = 0, steady_keeps_ = 0, steady_kept_bytes_ = 0;
    std::array<std::uint64_t, 4> short_counts_{};
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window_;
    bool window_failed_ = false;
};

}  // namespace pennon_render_gpu
