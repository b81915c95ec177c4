#pragma once
// A shared pool of GPU textures kept by exact size under a byte cap, for the
// textures that come and go every frame.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

class SpareTextures {
public:
    explicit SpareTextures(std::uint64_t max) : max_(max) {}
    // One kept texture of exactly this size, or none.
    pennon_webgpu::Texture take(std::uint32_t width, std::uint32_t height);
    // Keeps the texture when it fits under the cap, else lets it go.
    void give_back(pennon_webgpu::Texture texture);
    // Raises the cap to at least `bytes`.
    void raise_max(std::uint64_t bytes);
    // Counts a frame; drops what wasn't used in the last `frames` frames (0: this
    // one), then keeps the rest up to `cap` (none: no cap), most recently used first.
    void end_frame_keeping(std::uint32_t frames, std::optional<std::uint64_t> cap);
    std::uint64_t bytes() const;
    std::uint64_t max() const;
    std::size_t count() const;
    void release();

private:
    struct Kept {
        pennon_webgpu::Texture texture;
        std::uint64_t bytes;
        std::uint64_t used_at;
    };
    mutable std::mutex lock_;
    std::vector<Kept> kept_;
    std::uint64_t bytes_ = 0;
    std::uint64_t max_;
    std::uint64_t frame_ = 0;
};

}  // namespace pennon_render_gpu
