#pragma once
// The pixel store behind BitmapData: a CPU copy of premultiplied pixels and a
// renderer texture, with the state that says which one is newer.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/bitmap/color.hpp"
#include "render/backend.hpp"

namespace pennon_bitmap {

using pennon_render::BitmapHandle;
using pennon_render::PixelRegion;
using pennon_render::RenderBackend;
using pennon_render::SyncHandle;
using Pixels = pennon_memory::admission::Buffer<Color>;

// A display object showing a bitmap: told when the pixels change.
class BitmapViewer {
public:
    virtual ~BitmapViewer() = default;
    virtual void invalidate_cached_bitmap() = 0;
};

enum class SyncState : std::uint8_t { InSync, CpuAhead, GpuAhead };

// Bytes of all BitmapData pixel lists of the process.
std::uint64_t bitmap_data_bytes() noexcept;

// Empty on both axes or overlapping strictly.
bool regions_overlap(const PixelRegion& a, const PixelRegion& b);

class BitmapRawData {
public:
    BitmapRawData(std::uint32_t width, std::uint32_t height, bool transparency, Pixels pixels);
    ~BitmapRawData();
    BitmapRawData(const BitmapRawData&) = delete;
    BitmapRawData& operator=(const BitmapRawData&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool transparency() const { return transparency_; }
    bool disposed() const { return disposed_; }
    bool gpu_content_only() const { return gpu_content_only_; }
    SyncState sync_state() const { return state_; }
    // The CpuAhead or GpuAhead region.
    const PixelRegion& dirty_region() const { return region_; }
    const BitmapHandle& texture() const { return texture_; }

    // The CPU copy (empty while freed for a whole-bitmap GPU draw or disposed).
    std::span<const Color> pixels() const { return pixels_.span(); }
    std::span<Color> raw_pixels_mut() { return pixels_.span(); }
    Color pixel(std::uint32_t x, std::uint32_t y) const { return pixels_[std::size_t{y} * width_ + x]; }
    const Color* at(std::uint32_t x, std::uint32_t y) const { return &pixels_[std::size_t{y} * width_ + x]; }
    Color& pixel_mut(std::uint32_t x, std::uint32_t y) { return pixels_[std::size_t{y} * width_ + x]; }

    // Makes sure width x height pixels exist (zeroed when remade); false when
    // memory is refused, leaving the list empty.
    bool restore_pixels();
    void set_cpu_dirty(const PixelRegion& region);
    void set_gpu_dirty(std::unique_ptr<SyncHandle> handle, const PixelRegion& region);

    // The CPU copy becomes complete and current.
    void sync(RenderBackend& renderer);
    // Current within `area` afterwards.
    void read_area(const PixelRegion& area, RenderBackend& renderer);
    bool can_read(const PixelRegion& area) const;
    // Drops a pending read-back; the region of the GPU draw it covered.
    std::optional<PixelRegion> cancel_gpu_sync();

    std::expected<BitmapHandle, pennon_render::Error> texture_handle(RenderBackend& renderer);
    void update_dirty_texture(RenderBackend& renderer);
    // A texture current for drawing, none when it can't be had.
    BitmapHandle bitmap_handle(RenderBackend& renderer);

    void dispose();

    // Display objects showing these pixels; dead entries are pruned as the
    // list outgrows max(64, twice the live count).
    void add_viewer(const std::shared_ptr<BitmapViewer>& viewer);
    void remove_viewer(const BitmapViewer* viewer);
    std::size_t viewer_slots() const { return viewers_.size(); }

private:
    friend class BitmapData;
    void invalidate_viewers();
    void adopt(Pixels pixels);
    void free_pixels();

    Pixels pixels_;
    std::vector<std::weak_ptr<BitmapViewer>> viewers_;
    std::size_t prune_at_ = 64;
    SyncState state_ = SyncState::InSync;
    PixelRegion region_;
    std::unique_ptr<SyncHandle> sync_handle_;
    BitmapHandle texture_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool transparency_ = true;
    bool disposed_ = false;
    bool gpu_content_only_ = false;
};

// A shared handle, compared by identity.
class BitmapData {
public:
    // Width x height pixels of the fill colour; none when memory is refused.
    static std::optional<BitmapData> try_new(std::uint32_t width, std::uint32_t height, bool transparency,
                                             std::uint32_t fill_argb);
    // Adopts width x height premultiplied pixels.
    static BitmapData new_with_pixels(std::uint32_t width, std::uint32_t height, bool transparency, Pixels pixels);
    // An independent copy; none when memory is refused.
    std::optional<BitmapData> clone_data(RenderBackend& renderer) const;

    BitmapRawData& raw() const { return *data_; }
    BitmapRawData* operator->() const { return data_.get(); }
    friend bool operator==(const BitmapData& a, const BitmapData& b) { return a.data_ == b.data_; }

private:
    explicit BitmapData(std::shared_ptr<BitmapRawData> d) : data_(std::move(d)) {}
    std::shared_ptr<BitmapRawData> data_;
};

}  // namespace pennon_bitmap
