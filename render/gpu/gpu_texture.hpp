#pragma once
// The GPU backend's bitmap handle: a texture with its counted memory, its
// change count and the marks the texture operations keep.
#include "render/bitmap_handle.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/memory_count.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

namespace pennon_render_gpu {

// Who may change a texture's pixels.
enum class Written : std::uint8_t { Freely = 0, Never = 1, ByCaches = 2 };

class Texture final : public pennon_render::BitmapHandleImpl {
public:
    Texture(pennon_webgpu::Texture texture, CountedMemory memory, std::shared_ptr<std::atomic<bool>> lost,
            std::pair<std::uint32_t, std::uint32_t> size, Written written, bool whole_uploads)
        : texture(std::move(texture)),
          size(size),
          written(written),
          whole_uploads(whole_uploads),
          memory_(std::move(memory)),
          lost_(std::move(lost)) {}

    ~Texture() override {
        auto pool = spares.lock();
        if (pool && !is_lost() && !spares_forgotten) pool->give_back(std::move(texture));
    }

    pennon_webgpu::Texture texture;
    std::uint8_t copy_count = 0;  // readbacks made of it
    std::uint64_t version = 0;    // raised by every change of its pixels
    // Width and height as registered, before any scaling down to the device's limit.
    std::pair<std::uint32_t, std::uint32_t> size;
    // The pool the texture returns to when its last handle goes, if any.
    std::weak_ptr<SpareTextures> spares;
    bool spares_forgotten = false;
    Written written;
    bool stale = false;
    bool whole_uploads;
    // Bind groups of the texture with each device sampler (pipelines.hpp's
    // sampler_index), made on first use.
    std::array<pennon_webgpu::BindGroup, 4> binds;
    // The page and place its pixels live at while it shares a cache page; none: in its own texture.
    std::optional<Residency> resident;
    // Listed in its renderer's cache page register: a cache kept on its page frame after frame is
    // placed again each frame, and is listed once.
    bool in_page_register = false;

    bool is_lost() const override { return lost_ && lost_->load(); }
    bool needs_remaking() const override { return is_lost(); }
    pennon_render::ContentState content() const override {
        if (written == Written::Never) return {pennon_render::ContentState::Kind::Fixed, version};
        return {pennon_render::ContentState::Kind::Versioned, version};
    }
    std::uint64_t counted_bytes() const { return memory_.bytes(); }
    const std::shared_ptr<std::atomic<bool>>& lost_flag() const { return lost_; }

private:
    CountedMemory memory_;
    std::shared_ptr<std::atomic<bool>> lost_;
};

// The GPU texture behind a bitmap handle, or none. The class is final, so its exact type
// decides: a type comparison costs a fraction of a dynamic_cast, met many times per cache.
inline Texture* gpu_texture_of(pennon_render::BitmapHandleImpl* handle) {
    return handle && typeid(*handle) == typeid(Texture) ? static_cast<Texture*>(handle) : nullptr;
}
inline const Texture* gpu_texture_of(const pennon_render::BitmapHandleImpl* handle) {
    return handle && typeid(*handle) == typeid(Texture) ? static_cast<const Texture*>(handle) : nullptr;
}

}  // namespace pennon_render_gpu
