/*
 * Tracks which textures have their pixels on shared pages and moves them back into their own GPU
 * textures when they may not stay. The register holds weak handles, while each residency shares
 * ownership of its page, so a page lives at least as long as a texture resident on it. A mark on
 * the texture keeps it from being listed twice, so whatever drops a live texture from the list
 * must clear that mark too. A byte counter shared with the pages tells how much they hold.
 */
#include "render/gpu/cache_pages.hpp"

#include "base/panic.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/reports.hpp"

#include <algorithm>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;

CachePage::CachePage(wgpu::Texture texture, std::shared_ptr<std::atomic<std::uint64_t>> page_bytes,
                     std::weak_ptr<ReturnedTextures> returns)
    : texture_(std::move(texture)), page_bytes_(std::move(page_bytes)), returns_(std::move(returns)) {
    const auto& size = wgpu::texture_descriptor(texture_).size;
    size_ = {size.width, size.height};
    // Widened before multiplying, so large sides do not overflow 32 bits; four bytes a pixel, so
    // 1024 by 1024 counts as 4 MiB. The destructor takes off this same stored number.
    bytes_ = std::uint64_t{size.width} * size.height * 4;
    if (page_bytes_) page_bytes_->fetch_add(bytes_);
}

CachePage::~CachePage() {
    if (page_bytes_) page_bytes_->fetch_sub(bytes_);
    // Making a page-sized texture anew each frame costs more than the page's drawing.
    hand_back(returns_, std::move(texture_));
}

const wgpu::Texture& CachePage::texture() const {
    if (!texture_) pennon::panic("Item should exist until dropped");
    return texture_;
}

const wgpu::BindGroup& CachePage::bind_group(Descriptors& descriptors, bool linear) const {
    // Both filterings are made in the one call, since the flag allows no second run: slot 0 is
    // linear, slot 1 nearest.
    std::call_once(binds_once_, [&] {
        DrawingState& state = drawing_state(descriptors);
        for (bool l : {true, false}) {
            wgpu::BindGroupEntry entries[2];
            entries[0].binding = 0;
            entries[0].texture = texture();
            entries[1].binding = 1;
            entries[1].sampler = state.samplers[sampler_index(false, l)];
            binds_[l ? 0 : 1] = descriptors.device.create_bind_group(state.layouts.bitmap, entries);
        }
    });
    return binds_[linear ? 0 : 1];
}

void copy_out(Texture& texture, wgpu::CommandEncoder& encoder) {
    // Taken off the texture before the lost check, so a lost texture leaves its page as well.
    // `held` keeps the page alive until the copy is recorded.
    std::optional<Residency> held = std::exchange(texture.resident, std::nullopt);
    if (!held || texture.is_lost()) return;
    perf::CACHE_COPIES.fetch_add(1, std::memory_order_relaxed);
    encoder.copy_texture_to_texture({held->page->texture(), 0, {held->x0, held->y0, 0}},
                                    {texture.texture, 0, {0, 0, 0}}, {held->x1 - held->x0, held->y1 - held->y0, 1});
}

// A budget of 256 MiB allows 8 MiB a frame; from 1 GiB on the cap of 32 MiB holds.
std::uint64_t page_allowance(std::uint64_t budget) { return std::min<std::uint64_t>(budget >> 5, 32u << 20); }

CachePages::CachePages() : page_bytes_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

CachePages::~CachePages() {
    // Textures can outlive the register; with the mark left set, `add` on another register would
    // pass them over.
    for (auto& weak : resident_handles_)
        if (auto handle = weak.lock())
            if (auto* texture = gpu_texture_of(handle.get())) texture->in_page_register = false;
}

void CachePages::add(const pennon_render::BitmapHandle& handle) {
    if (auto* texture = gpu_texture_of(handle.get())) {
        if (texture->in_page_register) return;
        texture->in_page_register = true;
    }
    resident_handles_.push_back(handle);
}

void CachePages::turn_over(Descriptors& d, const std::vector<const void*>& allowed, std::uint64_t budget, bool tight) {
    // Read and cleared together, so one request copies everything out once only.
    const bool copy_all = std::exchange(copy_all_out, false);
    placed_this_frame_ = 0;
    frame_allowance_ = page_allowance(budget);
    tight_ = tight;
    std::optional<wgpu::CommandEncoder> encoder;
    // Each texture is listed once (its register mark), so the list is compacted in place.
    std::size_t at = 0;
    for (std::size_t i = 0; i < resident_handles_.size(); ++i) {
        const auto handle = resident_handles_[i].lock();
        auto* texture = gpu_texture_of(handle.get());
        if (!texture) continue;
        // Staying takes all three: still resident, no copy-all request, and found in `allowed`,
        // which must be sorted by address for the binary search.
        if (texture->resident && !copy_all &&
            std::binary_search(allowed.begin(), allowed.end(), static_cast<const void*>(texture))) {
            if (at != i) resident_handles_[at] = std::move(resident_handles_[i]);
            ++at;
            continue;
        }
        texture->in_page_register = false;
        if (!texture->resident) continue;
        // Made at the first copy, so a turn-over that moves nothing submits nothing.
        if (!encoder) encoder = d.device.create_command_encoder("Cache pages turn-over");
        copy_out(*texture, *encoder);
    }
    resident_handles_.resize(at);
    if (encoder) d.queue.submit({encoder->finish()});
}

std::size_t CachePages::note() {
    std::size_t at = 0;
    for (std::size_t i = 0; i < resident_handles_.size(); ++i) {
        const auto handle = resident_handles_[i].lock();
        auto* texture = gpu_texture_of(handle.get());
        if (!texture) continue;
        if (!texture->resident) {
            texture->in_page_register = false;
            continue;
        }
        if (at != i) resident_handles_[at] = std::move(resident_handles_[i]);
        ++at;
    }
    resident_handles_.resize(at);
    const std::uint64_t resident = resident_handles_.size(), retained = page_bytes_->load();
    // The counters are advanced by the change since the last call. The difference is unsigned:
    // going from 5 to 3 adds 2^64 - 2, which on a 64-bit counter takes 2 off.
    perf::RESIDENT_CACHES.fetch_add(resident - last_resident_, std::memory_order_relaxed);
    perf::RETAINED_BYTES.fetch_add(retained - last_retained_, std::memory_order_relaxed);
    last_resident_ = resident;
    last_retained_ = retained;
    return resident_handles_.size();
}

void CachePages::forget() {
    for (auto& weak : resident_handles_)
        if (auto handle = weak.lock())
            if (auto* texture = gpu_texture_of(handle.get())) {
                texture->resident.reset();
                texture->in_page_register = false;
            }
    resident_handles_.clear();
    placed_this_frame_ = 0;
}

}  // namespace pennon_render_gpu
