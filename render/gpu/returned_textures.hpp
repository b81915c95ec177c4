#pragma once
// Textures taken out of a texture pool by a keeper that outlives the frame
// (a shared cache page), handed back when the keeper is done with them. The
// pool takes them in again at its next request or frame end; once the pool
// is gone, a texture handed back is simply dropped.
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class ReturnedTextures {
public:
    // Any thread: the texture goes back to the pool that made this box.
    void give(pennon_webgpu::Texture texture) {
        if (!texture) return;
        std::lock_guard guard(lock_);
        textures_.push_back(std::move(texture));
        waiting_.store(true, std::memory_order_release);
    }
    // The textures handed back since the last call.
    std::vector<pennon_webgpu::Texture> take() {
        if (!waiting_.load(std::memory_order_acquire)) return {};
        std::lock_guard guard(lock_);
        waiting_.store(false, std::memory_order_relaxed);
        return std::exchange(textures_, {});
    }

private:
    std::mutex lock_;
    std::vector<pennon_webgpu::Texture> textures_;
    std::atomic<bool> waiting_{false};
};

// Hands a texture back to the box when the box still exists.
inline void hand_back(const std::weak_ptr<ReturnedTextures>& box, pennon_webgpu::Texture texture) {
    if (auto b = box.lock()) b->give(std::move(texture));
}

}  // namespace pennon_render_gpu
