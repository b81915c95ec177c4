#pragma once
// Cache pages: shared textures that hold several bitmap caches, each cache's
// Texture resident at a place on its page instead of in a texture of its own,
// and the per-renderer register that copies caches out when they may not stay.
#include "render/bitmap_handle.hpp"
#include "render/gpu/returned_textures.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;
class Texture;

// A kept page of caches: its texture, its size and its share of the bytes
// the register counts as held by pages (given back when the page goes). A
// page taken out of a texture pool hands its texture back there when it goes.
class CachePage {
public:
    CachePage(pennon_webgpu::Texture texture, std::shared_ptr<std::atomic<std::uint64_t>> page_bytes,
              std::weak_ptr<ReturnedTextures> returns = {});
    ~CachePage();
    CachePage(const CachePage&) = delete;
    CachePage& operator=(const CachePage&) = delete;

    const pennon_webgpu::Texture& texture() const;
    std::pair<std::uint32_t, std::uint32_t> size() const { return size_; }
    std::uint64_t bytes() const { return bytes_; }
    // The page as a bitmap, clamped, linear or nearest; made on first use.
    const pennon_webgpu::BindGroup& bind_group(Descriptors& descriptors, bool linear) const;

private:
    pennon_webgpu::Texture texture_;
    std::pair<std::uint32_t, std::uint32_t> size_;
    std::uint64_t bytes_;
    std::shared_ptr<std::atomic<std::uint64_t>> page_bytes_;
    std::weak_ptr<ReturnedTextures> returns_;
    mutable std::once_flag binds_once_;
    mutable std::array<pennon_webgpu::BindGroup, 2> binds_;  // linear, nearest
};

// Where a texture's pixels live on a page: x1 and y1 exclusive.
struct Residency {
    std::shared_ptr<const CachePage> page;
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Moves a resident texture's pixels from its page into its own GPU texture
// (recorded into `encoder`) and takes it off the page; a lost texture only
// leaves its page. Nothing for a texture that is not resident.
void copy_out(Texture& texture, pennon_webgpu::CommandEncoder& encoder);

// The budget's share that may be placed on pages in one frame: a
// thirty-second of it, at most 32 MiB.
std::uint64_t page_allowance(std::uint64_t budget);

class CachePages {
public:
    CachePages();
    ~CachePages();
    CachePages(const CachePages&) = delete;
    CachePages& operator=(const CachePages&) = delete;
    // Once a frame, before its caches are drawn: every resident texture not in
    // `allowed` (texture identities, sorted), or every one after `copy_all_out`,
    // is copied out in one submission; sets the frame's allowance.
    void turn_over(Descriptors& descriptors, const std::vector<const void*>& allowed, std::uint64_t budget, bool tight);
    // Drops dead and no longer resident handles and updates the perf counters;
    // the number of resident textures.
    std::size_t note();
    // Takes every resident texture off its page without copying.
    void forget();
    // A cache the atlas placed on a page; one listed already is not listed again.
    void add(const pennon_render::BitmapHandle& handle);
    // Whether another page of these bytes fits in this frame's allowance.
    bool may_keep(std::uint64_t bytes) const {
        return keeping && !tight_ && placed_this_frame_ + bytes <= frame_allowance_;
    }
    void placed(std::uint64_t bytes) { placed_this_frame_ += bytes; }
    bool holds_pages() const { return page_bytes_->load() != 0 || !resident_handles_.empty(); }
    const std::shared_ptr<std::atomic<std::uint64_t>>& page_bytes() const { return page_bytes_; }
    std::uint64_t frame_allowance() const { return frame_allowance_; }
    std::uint64_t placed_this_frame() const { return placed_this_frame_; }
    std::size_t registered() const { return resident_handles_.size(); }

    // The device set's decision on keeping filtered caches in their pages, copied in each frame.
    bool keeping = false;
    // The next turn-over copies everything out (set when unused memory is let go of).
    bool copy_all_out = false;

private:
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> resident_handles_;
    std::shared_ptr<std::atomic<std::uint64_t>> page_bytes_;
    std::uint64_t placed_this_frame_ = 0;
    std::uint64_t frame_allowance_ = 0;
    bool tight_ = false;
    std::uint64_t last_resident_ = 0, last_retained_ = 0;
};

}  // namespace pennon_render_gpu
