/*
 * Keeps a bitmap's CPU pixels and its texture in step. CPU writes end in set_cpu_dirty and are
 * uploaded by update_dirty_texture; GPU draws are recorded by set_gpu_dirty and read back by sync.
 * One region and one state describe whichever side is ahead, so a GPU draw must be synced or
 * cancelled before the CPU side is marked dirty. Lists are swapped through adopt and free_pixels,
 * which keep the process-wide byte count and the content version right.
 */
#include "core/bitmap/bitmap_data.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace pennon_bitmap {
namespace {

// Relaxed order is enough, as the counter guards no other data.
std::atomic<std::uint64_t> g_bytes{0};

void add_bytes(std::uint64_t n) { g_bytes.fetch_add(n, std::memory_order_relaxed); }
// Subtracts but stops at zero instead of wrapping. A failed exchange reloads cur, so the result is
// worked out again from the newest value.
void sub_bytes(std::uint64_t n) {
    std::uint64_t cur = g_bytes.load(std::memory_order_relaxed);
    while (!g_bytes.compare_exchange_weak(cur, cur > n ? cur - n : 0, std::memory_order_relaxed)) {}
}

// Widened first: 65536 x 65536 would wrap to 0 in 32 bits.
std::uint64_t pixel_count(std::uint32_t w, std::uint32_t h) { return std::uint64_t{w} * h; }

// Pixels through admission; none when refused or past the address space.
std::optional<Pixels> alloc_pixels(std::uint64_t count) {
    // A pixel takes 4 bytes, so a larger count could not be expressed as a byte size.
    if (count > SIZE_MAX / 4) return std::nullopt;
    return pennon_memory::admission::try_with_capacity(static_cast<std::size_t>(count));
}

// Copies the pixels, so the renderer's bitmap doesn't depend on this list afterwards.
pennon_render::Bitmap as_bitmap(const Pixels& pixels, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                                    reinterpret_cast<const std::uint8_t*>(pixels.data()) + pixels.size() * 4);
    // A list of another length is cut or padded with transparent black.
    bytes.resize(std::size_t{w} * h * 4, 0);
    return pennon_render::Bitmap::make(w, h, pennon_render::BitmapFormat::Rgba, std::move(bytes));
}

}  // namespace

std::uint64_t bitmap_data_bytes() noexcept { return g_bytes.load(std::memory_order_relaxed); }

namespace {
// Shared by the bitmaps of the process, so a version number is not handed out twice.
std::atomic<std::uint64_t> last_bitmap_content_version{0};
}  // namespace

void BitmapRawData::note_content_change() {
    content_version_ = last_bitmap_content_version.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Upper edges are exclusive: x ranges 0-4 and 4-8 touch without overlapping.
bool regions_overlap(const PixelRegion& a, const PixelRegion& b) {
    return a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
}

BitmapRawData::BitmapRawData(std::uint32_t width, std::uint32_t height, bool transparency, Pixels pixels)
    : width_(width), height_(height), transparency_(transparency) {
    adopt(std::move(pixels));
}

BitmapRawData::~BitmapRawData() { free_pixels(); }

// The old list is uncounted before the new one is counted. Both steps use capacity, not size, and
// the new capacity is read before the move empties the argument.
void BitmapRawData::adopt(Pixels pixels) {
    free_pixels();
    note_content_change();
    add_bytes(std::uint64_t{pixels.capacity()} * 4);
    pixels_ = std::move(pixels);
}

void BitmapRawData::free_pixels() {
    note_content_change();
    sub_bytes(std::uint64_t{pixels_.capacity()} * 4);
    pixels_ = Pixels{};
}

// A list of the right length keeps its contents; any other is replaced by transparent black, not
// extended.
bool BitmapRawData::restore_pixels() {
    source_.reset();
    const std::uint64_t n = pixel_count(width_, height_);
    if (pixels_.size() == n) return true;
    // Large lists ask admission: a refusal keeps what only the texture holds.
    auto fresh = alloc_pixels(n);
    if (!fresh) {
        pennon_memory::admission::note_refused("a BitmapData's restored pixels", width_, height_);
        free_pixels();
        return false;
    }
    fresh->resize(static_cast<std::size_t>(n), Color{0, 0, 0, 0});
    adopt(std::move(*fresh));
    return true;
}

// Viewers are held weakly, so one that is already gone is skipped.
void BitmapRawData::invalidate_viewers() {
    for (auto& w : viewers_)
        if (auto v = w.lock()) v->invalidate_cached_bitmap();
}

// Viewers are told on the step from InSync to CpuAhead; further writes before the next upload just
// grow the region. Callers must settle a pending GPU draw first, or this panics.
void BitmapRawData::set_cpu_dirty(const PixelRegion& region) {
    // Written pixels can no longer be decoded again.
    source_.reset();
    note_content_change();
    switch (state_) {
        case SyncState::InSync:
            state_ = SyncState::CpuAhead;
            region_ = region;
            invalidate_viewers();
            break;
        case SyncState::CpuAhead: region_.union_with(region); break;
        case SyncState::GpuAhead: pennon::panic("Attempted to modify CPU dirty state while GPU sync is in progress!");
    }
}

void BitmapRawData::set_gpu_dirty(std::unique_ptr<SyncHandle> handle, const PixelRegion& region) {
    source_.reset();
    note_content_change();
    // A draw over the whole bitmap makes the CPU copy worthless, so its memory goes now. After a
    // partial draw it stays, since the read-back brings just the drawn region.
    if (region.x_min == 0 && region.y_min == 0 && region.x_max == width_ && region.y_max == height_) free_pixels();
    gpu_ahead_since_.reset();
    sync_handle_ = std::move(handle);
    state_ = SyncState::GpuAhead;
    region_ = region;
    invalidate_viewers();
}

// Ends in InSync even if memory or the read-back fails; gpu_content_only_ then records that the
// texture alone holds the drawing.
void BitmapRawData::sync(OffscreenBackend& renderer) {
    if (source_) {
        needed_since_look_ = true;
        decode_if_empty(false);
    }
    if (state_ != SyncState::GpuAhead) return;
    const PixelRegion r = region_;
    // The callback writes into the full-size list, so that has to exist before the handle is
    // resolved.
    if (!restore_pixels()) {
        // No memory for the CPU copy: the drawing stays in the texture alone.
        gpu_content_only_ = true;
    } else {
        auto result = renderer.resolve_sync_handle(
            std::move(sync_handle_), [&](std::span<const std::uint8_t> rows, std::uint32_t stride) {
                const std::uint32_t w = r.width(), h = r.height();
                for (std::uint32_t y = 0; y < h; ++y) {
                    // Rows may be wider than their pixels, so stride sets the offset. With stride
                    // 256, row 2 and column 3 start at byte 524 and land at (x_min + 3, y_min +
                    // 2).
                    const std::uint64_t row = std::uint64_t{y} * stride;
                    for (std::uint32_t x = 0; x < w; ++x) {
                        const std::uint64_t at = row + std::uint64_t{x} * 4;
                        // Stops at the end of a short buffer and leaves the remaining pixels as
                        // they were.
                        if (at + 4 > rows.size()) return;
                        Color c{rows[at], rows[at + 1], rows[at + 2], transparency_ ? rows[at + 3] : std::uint8_t{255}};
                        pixel_mut(r.x_min + x, r.y_min + y) = c;
                    }
                }
            });
        if (!result) {
            PENNON_WARN("bitmap", "Couldn't read back BitmapData's pixels: {}", result.error().display());
            gpu_content_only_ = true;
        }
    }
    sync_handle_.reset();
    state_ = SyncState::InSync;
}

void BitmapRawData::read_area(const PixelRegion& area, RenderBackend& renderer) {
    if (!can_read(area)) {
        sync(renderer);
    } else if (source_) {
        // The area doesn't wait for the GPU, but a source-backed list may still be undecoded.
        needed_since_look_ = true;
        decode_if_empty(false);
    }
}

bool BitmapRawData::can_read(const PixelRegion& area) const {
    if (state_ != SyncState::GpuAhead) return true;
    // An empty region conflicts with nothing; the strict comparisons in regions_overlap alone
    // could report one lying inside the other.
    if (region_.width() == 0 || region_.height() == 0 || area.width() == 0 || area.height() == 0) return true;
    return !regions_overlap(region_, area);
}

// Gives up the read-back without copying, so the CPU pixels in the returned region may be stale.
std::optional<PixelRegion> BitmapRawData::cancel_gpu_sync() {
    if (source_) {
        needed_since_look_ = true;
        // Decoding comes before the source is dropped, as it can't be done afterwards.
        decode_if_empty(false);
        source_.reset();
    }
    if (state_ != SyncState::GpuAhead) return std::nullopt;
    sync_handle_.reset();
    state_ = SyncState::InSync;
    return region_;
}

std::expected<BitmapHandle, pennon_render::Error> BitmapRawData::texture_handle(BitmapBackend& renderer, bool quiet) {
    if (texture_) {
        if (!texture_->needs_remaking()) return texture_;
        texture_.reset();
        // What was drawn on the GPU went with the texture. The new one is made from the CPU copy,
        // blank where that had been freed.
        if (state_ == SyncState::GpuAhead || gpu_content_only_) {
            PENNON_WARN("bitmap", "A {}x{} BitmapData drawn on the GPU lost what was drawn with the GPU", width_,
                        height_);
            restore_pixels();
            sync_handle_.reset();
        }
        state_ = SyncState::InSync;
        gpu_content_only_ = false;
    }
    const bool settled = !source_ || decode_if_empty(quiet);
    if (!settled || disposed_) return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::NoMemory));
    auto handle = renderer.register_bitmap(as_bitmap(pixels_, width_, height_));
    if (!handle) return handle;
    // The texture was just built from the complete CPU copy, so no upload or read-back is pending.
    sync_handle_.reset();
    state_ = SyncState::InSync;
    texture_ = *handle;
    return texture_;
}

void BitmapRawData::update_dirty_texture(BitmapBackend& renderer) {
    // May create the texture from the current pixels, which leaves InSync and makes the upload
    // below unnecessary.
    auto handle = texture_handle(renderer);
    if (!handle || state_ != SyncState::CpuAhead) return;
    // A small change of a large bitmap sends only its rows: no copy of the whole.
    auto done = pixels_.size() == std::size_t{width_} * height_
                    ? renderer.update_texture_rows(
                          *handle, std::span(reinterpret_cast<const std::uint8_t*>(pixels_.data()), pixels_.size() * 4),
                          width_, height_, region_)
                    : renderer.update_texture(*handle, as_bitmap(pixels_, width_, height_), region_);
    // After a failure the state stays CpuAhead, so the next call tries the same region again.
    if (done) state_ = SyncState::InSync;
    else PENNON_ERROR("bitmap", "Failed to update dirty bitmap {}: {}", (*handle)->id(), done.error().debug());
}

// Uploads first; the second lookup normally returns the texture that step left behind.
BitmapHandle BitmapRawData::bitmap_handle(BitmapBackend& renderer) {
    update_dirty_texture(renderer);
    auto handle = texture_handle(renderer);
    return handle ? *handle : nullptr;
}

void BitmapRawData::dispose() {
    source_.reset();
    width_ = height_ = 0;
    free_pixels();
    texture_.reset();
    sync_handle_.reset();
    state_ = SyncState::InSync;
    disposed_ = true;
}

void BitmapRawData::add_viewer(const std::shared_ptr<BitmapViewer>& viewer) {
    viewers_.push_back(viewer);
    // Pruning waits until the list has doubled, which keeps adding cheap on average: 40 live
    // entries out of 64 set the next limit to 80.
    if (viewers_.size() < prune_at_) return;
    std::erase_if(viewers_, [](const auto& w) { return w.expired(); });
    prune_at_ = std::max<std::size_t>(64, 2 * viewers_.size());
}

void BitmapRawData::remove_viewer(const BitmapViewer* viewer) {
    std::erase_if(viewers_, [&](const auto& w) {
        auto v = w.lock();
        // Expired entries are dropped along the way.
        return !v || v.get() == viewer;
    });
}

std::optional<BitmapData> BitmapData::try_new(std::uint32_t width, std::uint32_t height, bool transparency,
                                              std::uint32_t fill_argb) {
    const std::uint64_t n = pixel_count(width, height);
    auto pixels = alloc_pixels(n);
    if (!pixels) {
        pennon_memory::admission::note_refused("a BitmapData", width, height);
        return std::nullopt;
    }
    // The fill colour is converted once to its stored form and then repeated.
    pixels->resize(static_cast<std::size_t>(n), premultiply(fill_argb, transparency));
    return new_with_pixels(width, height, transparency, std::move(*pixels));
}

BitmapData BitmapData::new_with_pixels(std::uint32_t width, std::uint32_t height, bool transparency, Pixels pixels) {
    return BitmapData(std::make_shared<BitmapRawData>(width, height, transparency, std::move(pixels)));
}

std::optional<BitmapData> BitmapData::clone_data(RenderBackend& renderer) const {
    // Sync may replace the list, so the span must be taken after it.
    data_->sync(renderer);
    const auto src = data_->pixels();
    auto pixels = alloc_pixels(src.size());
    if (!pixels) {
        pennon_memory::admission::note_refused("a copy of a BitmapData", data_->width(), data_->height());
        return std::nullopt;
    }
    pixels->resize(src.size());
    // An empty list may have no data pointer, which memcpy must not be given.
    if (!src.empty()) std::memcpy(pixels->data(), src.data(), src.size() * sizeof(Color));
    auto copy = new_with_pixels(data_->width(), data_->height(), data_->transparency(), std::move(*pixels));
    // The constructor starts with disposed_ false, so the flag is carried over by hand.
    copy->disposed_ = data_->disposed();
    return copy;
}

}  // namespace pennon_bitmap
