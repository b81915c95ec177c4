/*
 * Keeps textures that are out of use so a later request of the same width and height can take one
 * instead of making it. give_back stores a texture with its size in bytes and the current frame
 * number, take hands it out again or answers null, and end_frame_keeping drops old ones and starts
 * the next frame. One lock guards the list, the byte total and the limit.
 */
#include "render/gpu/spare_textures.hpp"

#include <algorithm>

namespace pennon_render_gpu {

namespace {
std::uint64_t texture_bytes(const pennon_webgpu::Texture& texture) {
    const auto& d = pennon_webgpu::texture_descriptor(texture);
    return std::uint64_t{d.size.width} * d.size.height * pennon_webgpu::bytes_per_texel(d.format) * d.sample_count;
}
}  // namespace

pennon_webgpu::Texture SpareTextures::take(std::uint32_t width, std::uint32_t height) {
    std::lock_guard guard(lock_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        const auto& size = pennon_webgpu::texture_descriptor(it->texture).size;
        if (size.width != width || size.height != height) continue;
        auto texture = std::move(it->texture);
        bytes_ -= it->bytes;
        kept_.erase(it);
        return texture;
    }
    return nullptr;
}

void SpareTextures::give_back(pennon_webgpu::Texture texture) {
    auto bytes = texture_bytes(texture);
    std::lock_guard guard(lock_);
    // A texture that would exceed the limit isn't kept; this by-value reference ends with the
    // call.
    if (bytes_ + bytes > max_) return;
    bytes_ += bytes;
    kept_.push_back({std::move(texture), bytes, frame_});
}

void SpareTextures::raise_max(std::uint64_t bytes) {
    std::lock_guard guard(lock_);
    max_ = std::max(max_, bytes);
}

void SpareTextures::end_frame_keeping(std::uint32_t frames, std::optional<std::uint64_t> cap) {
    std::vector<Kept> dropped;  // freed outside the lock
    // Declared after `dropped`, so it unlocks before those textures are destroyed.
    std::lock_guard guard(lock_);
    max_ = cap.value_or(UINT64_MAX);
    std::stable_sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used_at > b.used_at; });
    std::uint64_t kept_bytes = 0;
    std::vector<Kept> keep;
    for (auto& k : kept_) {
        // With frames = 2 in frame 10, a texture used in frame 8 stays and one from frame 7 goes.
        bool recent = frame_ - k.used_at <= frames && (frames != 0 || k.used_at == frame_);
        // The list is sorted newest first, so the limit costs older textures their place; a
        // smaller one further on may still fit.
        if (recent && kept_bytes + k.bytes <= max_) {
            kept_bytes += k.bytes;
            keep.push_back(std::move(k));
        } else {
            dropped.push_back(std::move(k));
        }
    }
    kept_ = std::move(keep);
    bytes_ = kept_bytes;
    ++frame_;
}

std::uint64_t SpareTextures::bytes() const {
    std::lock_guard guard(lock_);
    return bytes_;
}
std::uint64_t SpareTextures::max() const {
    std::lock_guard guard(lock_);
    return max_;
}
std::size_t SpareTextures::count() const {
    std::lock_guard guard(lock_);
    return kept_.size();
}

void SpareTextures::release() {
    std::vector<Kept> dropped;
    std::lock_guard guard(lock_);
    dropped.swap(kept_);
    bytes_ = 0;
}

}  // namespace pennon_render_gpu
