#include "render/gpu/texture_pool.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/memory_count.hpp"
#include "render/gpu/pipelines/pipelines.hpp"

#include <algorithm>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

std::array<float, 16> view_matrix(std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
    const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
    return {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

const Globals& TexturePool::get_globals(Descriptors& d, std::uint32_t width, std::uint32_t height) {
    auto [it, fresh] = globals_.try_emplace({width, height});
    if (fresh) {
        const auto view = view_matrix(width, height);
        it->second.buffer = d.device.create_buffer({"globals", 64, BufferUniform | BufferCopyDst, false});
        d.queue.write_buffer(it->second.buffer, 0, std::span(reinterpret_cast<const std::uint8_t*>(view.data()), 64));
        BindGroupEntry entry;
        entry.binding = 0;
        entry.buffer = it->second.buffer;
        entry.size = 64;
        it->second.bind_group = d.device.create_bind_group(drawing_state(d).layouts.globals, std::span(&entry, 1));
    }
    return it->second;
}

// ---- texture pool ----

pennon_webgpu::Texture TexturePool::take(Descriptors& d, const TextureDescriptor& desc) {
    if (!count_) count_ = d.memory;
    Key key{desc.size.width, desc.size.height, desc.sample_count, desc.format, desc.usage};
    asked_now_.insert(key);
    auto it = idle_.find(key);
    if (it != idle_.end()) {
        pennon_webgpu::Texture t = std::move(it->second.texture);
        idle_.erase(it);
        return t;
    }
    pennon_webgpu::Texture made;
    if (!d.check_memory([&] { made = d.device.create_texture(desc); })) {
        if (oom_count_) oom_count_->fetch_add(1);
    }
    return made;
}

void TexturePool::give(pennon_webgpu::Texture texture) {
    if (!texture) return;
    const auto& desc = texture_descriptor(texture);
    idle_.emplace(Key{desc.size.width, desc.size.height, desc.sample_count, desc.format, desc.usage},
                  Idle{std::move(texture), frame_});
}

namespace {
std::uint64_t pooled_texture_bytes(const pennon_webgpu::Texture& t) {
    const auto& d = texture_descriptor(t);
    return std::uint64_t{d.size.width} * d.size.height * bytes_per_texel(d.format) * d.sample_count;
}
}  // namespace

void TexturePool::let_go(std::uint64_t bytes) {
    if (count_) count_->released.fetch_add(bytes);
}

void TexturePool::end_frame(bool room) {
    const std::uint64_t ended = frame_++;
    std::erase_if(idle_, [&](const auto& e) {
        if (frame_ - e.second.since <= settings_.idle_frames) return false;
        let_go(pooled_texture_bytes(e.second.texture));
        return true;
    });
    // Textures spared by the allowances while memory has room: those of steady
    // sizes, and frame-sized ones used in the frame that just ended.
    using It = std::multimap<Key, Idle>::iterator;
    std::vector<It> order;
    for (auto it = idle_.begin(); it != idle_.end(); ++it) order.push_back(it);
    // Most recently used first when handing out the allowances.
    std::stable_sort(order.begin(), order.end(), [](It a, It b) { return a->second.since > b->second.since; });
    std::set<const Idle*> spared;
    std::set<const Idle*> steady;
    std::uint64_t recent_left = settings_.recent_allowance, steady_left = settings_.steady_allowance;
    for (It it : order) {
        const auto& [w, h, samples, format, usage] = it->first;
        const std::uint64_t bytes = pooled_texture_bytes(it->second.texture);
        const bool is_steady = asked_now_.contains(it->first) && asked_before_.contains(it->first);
        if (is_steady) steady.insert(&it->second);
        if (!room) continue;
        if (is_steady && bytes <= steady_left) {
            steady_left -= bytes;
            spared.insert(&it->second);
        } else if (it->second.since == ended && w >= frame_size_.first && h >= frame_size_.second &&
                   bytes <= recent_left) {
            recent_left -= bytes;
            spared.insert(&it->second);
        }
    }
    std::uint64_t bytes = 0;
    for (const auto& [key, idle] : idle_)
        if (!spared.contains(&idle)) bytes += pooled_texture_bytes(idle.texture);
    // Over the idle budget, the textures idle longest go first, steady sizes last.
    while (bytes > settings_.idle_budget) {
        auto victim = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (spared.contains(&it->second)) continue;
            if (victim == idle_.end()) {
                victim = it;
                continue;
            }
            const bool a = steady.contains(&it->second), b = steady.contains(&victim->second);
            if (a != b ? !a : it->second.since < victim->second.since) victim = it;
        }
        if (victim == idle_.end()) break;
        bytes -= pooled_texture_bytes(victim->second.texture);
        let_go(pooled_texture_bytes(victim->second.texture));
        idle_.erase(victim);
    }
    asked_before_ = std::move(asked_now_);
    asked_now_.clear();
}

void TexturePool::release_idle() {
    let_go(idle_bytes());
    idle_.clear();
}

bool TexturePool::release_oldest() {
    if (idle_.empty()) return false;
    auto oldest = std::min_element(idle_.begin(), idle_.end(),
                                   [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    let_go(pooled_texture_bytes(oldest->second.texture));
    idle_.erase(oldest);
    return true;
}

std::uint64_t TexturePool::release_idle_to(std::uint64_t allowance, std::uint64_t cap) {
    std::uint64_t bytes = idle_bytes(), gone = 0;
    while (bytes > allowance && bytes - allowance > cap && !idle_.empty()) {
        auto victim = std::min_element(idle_.begin(), idle_.end(), [](const auto& a, const auto& b) {
            if (a.second.since != b.second.since) return a.second.since < b.second.since;
            return pooled_texture_bytes(a.second.texture) > pooled_texture_bytes(b.second.texture);
        });
        const std::uint64_t n = pooled_texture_bytes(victim->second.texture);
        let_go(n);
        idle_.erase(victim);
        bytes -= n;
        gone += n;
    }
    return gone;
}

std::size_t TexturePool::idle_count() const { return idle_.size(); }
std::uint64_t TexturePool::idle_bytes() const {
    std::uint64_t bytes = 0;
    for (const auto& [key, idle] : idle_) bytes += pooled_texture_bytes(idle.texture);
    return bytes;
}

}  // namespace pennon_render_gpu
