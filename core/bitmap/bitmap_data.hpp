#pragma once
// The pixel store behind BitmapData: a CPU copy of premultiplied pixels and a
// renderer texture, with the state that says which one is newer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/bitmap/color.hpp"
#include "core/bitmap/pixel_source.hpp"
#include "render/backend.hpp"

namespace pennon_bitmap {

using pennon_render::BitmapBackend;
using pennon_render::BitmapHandle;
using pennon_render::OffscreenBackend;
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
    // Changes (to a number no bitmap data had before) whenever the pixels may
    // have changed: marked dirty, adopted, freed or disposed.
    std::uint64_t content_version() const { return content_version_; }

    // The CPU copy (empty while freed for a whole-bitmap GPU draw or disposed).
    std::span<const Color> pixels() const { return pixels_.span(); }
    // For writing: the pixels can no longer be decoded again.
    std::span<Color> raw_pixels_mut() {
        source_.reset();
        return pixels_.span();
    }
    Color pixel(std::uint32_t x, std::uint32_t y) const { return pixels_[std::size_t{y} * width_ + x]; }
    const Color* at(std::uint32_t x, std::uint32_t y) const { return &pixels_[std::size_t{y} * width_ + x]; }
    Color& pixel_mut(std::uint32_t x, std::uint32_t y) { return pixels_[std::size_t{y} * width_ + x]; }

    // Makes sure width x height pixels exist (zeroed when remade) and drops the
    // source; false when memory is refused, leaving the list empty.
    bool restore_pixels();
    void set_cpu_dirty(const PixelRegion& region);
    void set_gpu_dirty(std::unique_ptr<SyncHandle> handle, const PixelRegion& region);

    // The CPU copy becomes complete and current.
    void sync(OffscreenBackend& renderer);
    // Current within `area` afterwards.
    void read_area(const PixelRegion& area, RenderBackend& renderer);
    bool can_read(const PixelRegion& area) const;
    // Drops a pending read-back; the region of the GPU draw it covered.
    std::optional<PixelRegion> cancel_gpu_sync();

    // A first decode of a movie bitmap may be deferred when `quiet`.
    std::expected<BitmapHandle, pennon_render::Error> texture_handle(BitmapBackend& renderer, bool quiet = false);
    void update_dirty_texture(BitmapBackend& renderer);
    // A texture current for drawing, none when it can't be had.
    BitmapHandle bitmap_handle(BitmapBackend& renderer);

    void dispose();

    // --- movie bitmaps (movie_bitmap.cpp) ---
    const std::shared_ptr<const PixelSource>& source() const { return source_; }
    bool decoded_once() const { return decoded_once_; }
    bool refusal_noted() const { return refusal_noted_; }
    bool tracked() const { return tracked_; }
    bool in_idle_list() const { return in_idle_list_; }
    std::optional<std::uint32_t> gpu_ahead_since() const { return gpu_ahead_since_; }
    std::uint32_t last_used_frame() const { return last_used_frame_.load(std::memory_order_acquire); }
    void set_last_used_frame(std::uint32_t frame) { last_used_frame_.store(frame, std::memory_order_release); }
    // Takes a decode of the source; false only for a quiet, refused decode
    // (drawn when there is memory).
    bool take_decoded(std::expected<DecodedImage, pennon_render::Error> result, bool quiet);
    // Disposed for good: with `pixels` (width x height) kept, without them 0 x 0.
    void invalidate(std::optional<Pixels> pixels);
    // Lets decoded pixels not needed lately go; (keep listed, bytes freed).
    std::pair<bool, std::uint64_t> release_source_pixels(std::uint32_t since_frame);
    // Lets the texture go when not drawn since `since_frame`; the bytes freed
    // when the bitmap leaves the idle-texture list.
    std::optional<std::uint64_t> release_idle_texture(std::uint32_t since_frame);
    // Under the renderer's memory saving: a GPU drawing shown unchanged for 30
    // renders is read back, so its texture can go.
    void memory_saving_read_back(RenderBackend& renderer, std::uint32_t frame);

    // Display objects showing these pixels; dead entries are pruned as the
    // list outgrows max(64, twice the live count).
    void add_viewer(const std::shared_ptr<BitmapViewer>& viewer);
    void remove_viewer(const BitmapViewer* viewer);
    std::size_t viewer_slots() const { return viewers_.size(); }

private:
    friend class BitmapData;
    friend class SourcePixels;
    friend class IdleTextures;
    void invalidate_viewers();
    void note_content_change();
    void adopt(Pixels pixels);
    void free_pixels();
    // Decodes an empty source-backed list (movie_bitmap.cpp); false when deferred.
    bool decode_if_empty(bool quiet);

    Pixels pixels_;
    std::vector<std::weak_ptr<BitmapViewer>> viewers_;
    std::size_t prune_at_ = 64;
    SyncState state_ = SyncState::InSync;
    PixelRegion region_;
    std::unique_ptr<SyncHandle> sync_handle_;
    BitmapHandle texture_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint64_t content_version_ = 0;
    std::shared_ptr<const PixelSource> source_;
    std::optional<std::uint32_t> gpu_ahead_since_;
    std::atomic<std::uint32_t> last_used_frame_{0};
    bool transparency_ = true;
    bool disposed_ = false;
    bool gpu_content_only_ = false;
    bool decoded_once_ = false;
    bool refusal_noted_ = false;
    bool needed_since_look_ = false;
    bool tracked_ = false;
    bool in_idle_list_ = false;
};

// A shared handle, compared by identity.
class BitmapData {
public:
    // Width x height pixels of the fill colour; none when memory is refused.
    static std::optional<BitmapData> try_new(std::uint32_t width, std::uint32_t height, bool transparency,
                                             std::uint32_t fill_argb);
    // Adopts width x height premultiplied pixels.
    static BitmapData new_with_pixels(std::uint32_t width, std::uint32_t height, bool transparency, Pixels pixels);
    // A movie bitmap decoded now through the admission; on failure it has the
    // recorded size and no pixels, and is decoded when needed.
    static BitmapData from_source(std::shared_ptr<const PixelSource> source, std::optional<bool> transparency);
    // An independent copy; none when memory is refused.
    std::optional<BitmapData> clone_data(RenderBackend& renderer) const;

    BitmapRawData& raw() const { return *data_; }
    BitmapRawData* operator->() const { return data_.get(); }
    friend bool operator==(const BitmapData& a, const BitmapData& b) { return a.data_ == b.data_; }
    std::weak_ptr<BitmapRawData> weak() const { return data_; }
    static BitmapData from_shared(std::shared_ptr<BitmapRawData> d) { return BitmapData(std::move(d)); }

private:
    explicit BitmapData(std::shared_ptr<BitmapRawData> d) : data_(std::move(d)) {}
    std::shared_ptr<BitmapRawData> data_;
};

}  // namespace pennon_bitmap
