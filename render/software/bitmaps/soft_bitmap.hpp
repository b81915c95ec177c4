#pragma once
// The CPU renderer's bitmap, behind every BitmapHandle it gives out: movie
// bitmaps, BitmapData objects, text bitmaps, cache targets and draw temporaries.
// It is read and written by the owning thread, the raster thread and the band
// threads at once, so each part sits behind its own mutex or is an atomic, and
// no operation holds two of its mutexes at once. The pixels move between three
// forms on demand: nothing yet, an owned surface to draw into, or a shared
// pixmap that image paints read without copying (copied back on write only
// while someone else still holds it).
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "memory/alloc_admission.hpp"
#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/render_error.hpp"
#include "render/software/backend/raster_surface.hpp"
#include "strata/common/paint.hpp"

namespace pennon_render_software {

class SoftBitmap;

// Sum of `bytes` over the live bitmaps whose pixels aren't let go.
inline constinit std::atomic<std::uint64_t> BITMAP_BYTES{0};
// Source of content versions; a new version is the value before adding 1.
inline constinit std::atomic<std::uint64_t> VERSIONS{1};
inline std::uint64_t next_version() noexcept { return VERSIONS.fetch_add(1); }

// Sizes from here on ask the memory admission first.
inline constexpr std::uint64_t ADMISSION_FROM = 1u << 20;

namespace bitmap_stats {
// Where a bitmap came from.
enum class Origin : std::uint8_t { Swf = 0, Runtime = 1, Cache = 2, Text = 3 };
inline constexpr std::size_t ORIGINS = 4;
// Idle ages after which a use counts as a reuse: 2 s, 10 s and 60 s.
inline constexpr std::array<std::uint64_t, 3> AGES_MS{2'000, 10'000, 60'000};
// Per origin, per age class: reuses and their bytes (read by the statistics log).
inline constinit std::array<std::array<std::atomic<std::uint64_t>, 3>, ORIGINS> REUSES{};
inline constinit std::array<std::array<std::atomic<std::uint64_t>, 3>, ORIGINS> REUSE_BYTES{};
// Whether statistics are on ("PENNON_BITMAP_STATS", read once).
bool on();
// Milliseconds since the statistics started (their first use); 0 when off.
std::uint64_t now_ms();
}  // namespace bitmap_stats

// A bitmap's GPU copy, made and dropped by the hybrid renderer.
class Twin {
public:
    virtual ~Twin() = default;
};

namespace handed_over {
// Queues a GPU copy let go of on a raster thread.
void take_over(std::unique_ptr<Twin> twin);
// Frees what was queued (on the drawing thread); answers how many.
std::size_t free_queued();
// How many are queued.
std::size_t queued();
}  // namespace handed_over

namespace tints {
struct Kept;
}

using SharedPixmap = std::shared_ptr<const strata_common::Pixmap>;

// The pixel forms. The shared form hands out references through a count of its
// own, lowered with release order when the last outside reference goes, so that
// "held by nothing else" is an acquire read rather than a relaxed use count.
struct Blank {};
struct PixmapShare {
    strata_common::Pixmap pixmap;
    std::atomic<std::uint64_t> outside{0};  // live groups of references handed out
};
struct SharedForm {
    std::shared_ptr<PixmapShare> share;
    std::weak_ptr<const strata_common::Pixmap> out;  // the group handed out now, if alive
};
using Pixels = std::variant<Blank, raster::Surface, SharedForm>;

// Tint parameters as a key: the bits of the four multipliers, then the four adds.
using TintKey = std::array<std::uint32_t, 8>;
TintKey tint_key(const std::array<float, 4>& mult, const std::array<float, 4>& add) noexcept;

// A bitmap's tinted copy, held weakly: the tint cache or the frame holds it.
struct Tinted {
    struct Kept {
        std::weak_ptr<tints::Kept> entry;  // must be forgotten in the tint cache when dropped
    };
    struct ForFrame {
        std::weak_ptr<const strata_common::Pixmap> pixmap;
    };
    std::variant<Kept, ForFrame> copy;
};
struct TintSlot {
    TintKey key{};
    Tinted tinted;
};

// Entry planning's record of what was drawn into a cache bitmap; defined by the
// planner. Held by shared_ptr so that this file needs only its name.
struct DrawnRecord;

// Gives the bitmap's surface while it holds the pixels' lock.
class SurfaceGuard {
public:
    raster::Surface& operator*() const noexcept { return *surface_; }
    raster::Surface* operator->() const noexcept { return surface_; }
    raster::Surface& get() const noexcept { return *surface_; }

private:
    friend class SoftBitmap;
    SurfaceGuard(std::unique_lock<std::mutex> lock, raster::Surface* surface) noexcept
        : lock_(std::move(lock)), surface_(surface) {}
    std::unique_lock<std::mutex> lock_;
    raster::Surface* surface_;
};

class SoftBitmap final : public pennon_render::BitmapHandleImpl {
public:
    // Use the creation functions below; public for make_shared.
    SoftBitmap(Pixels pixels, std::uint32_t width, std::uint32_t height, bitmap_stats::Origin origin);
    ~SoftBitmap() override;

    // --- pixels ---
    // Locks the pixels and turns them into the surface form. A surface that
    // can't be had becomes a 1×1 transparent one until new pixels are set.
    SurfaceGuard surface();
    // The pixels as a shared pixmap for image paints. Sides above 65,535 can't
    // be shared this way, nor a blank bitmap whose buffer can't be had: none
    // then (drawn without the image), and the pixels stay as they were.
    SharedPixmap pixmap();
    // Copies a drawn part in with its top-left corner at (x, y), clipped to the
    // bitmap; the version always moves on.
    void blit(const raster::Surface& part, std::uint32_t x, std::uint32_t y);
    // The own surface of the bitmap's size, taken out to be drawn over again
    // (the bitmap is blank until pixels are set); none when there is no such.
    std::optional<raster::Surface> take_for_redraw();
    // The box outside which every pixel is transparent, for the current version.
    std::optional<std::array<std::uint32_t, 4>> drawn_box() const;
    // Installs new pixels; answers the new version.
    std::uint64_t set_surface(raster::Surface surface);
    // set_surface, then records the drawn box for the new version (or clears it).
    std::uint64_t set_filtered(raster::Surface surface, std::optional<std::array<std::uint32_t, 4>> box);
    // A write of new pixels through the guard of surface(): clears `lost`, counts
    // the write, forgets the tinted copy and takes a new version (answered).
    // Call after the guard is dropped.
    std::uint64_t note_written();
    // Pixels of another size in place of the old ones, for update_texture: `dims`
    // follows, `bytes` stays; the caller takes the new version (note_written).
    void replace_pixels(raster::Surface surface);
    // A new content version for a bitmap about to be drawn again in full.
    std::uint64_t renew_version() noexcept { return bump_version(); }
    // Forgets the tinted copy (the tint cache's lock is taken after ours is let go).
    void drop_tinted();
    // The memory held now, an estimate that never waits for a lock.
    std::uint64_t ram_bytes() const;
    // Lets the pixels go under memory pressure; true when this call did it.
    bool let_go();

    // --- tint slot (looked at and filled by the tint cache's step) ---
    std::unique_lock<std::mutex> lock_tinted() const { return std::unique_lock(tinted_mutex_); }
    // Only under lock_tinted().
    std::optional<TintSlot>& tinted_slot(const std::unique_lock<std::mutex>&) { return tinted_; }

    // --- drawn-frame record of entry planning (none: draw whole next time) ---
    std::shared_ptr<DrawnRecord> drawn() const;
    void set_drawn(std::shared_ptr<DrawnRecord> record);
    std::shared_ptr<DrawnRecord> take_drawn();

    // --- GPU copy of the hybrid renderer ---
    std::unique_ptr<Twin> take_gpu();
    void set_gpu(std::unique_ptr<Twin> twin);
    bool has_gpu() const;
    // Runs `f` with the GPU copy (null when none) under its lock.
    template <class F>
    decltype(auto) with_gpu(F&& f) {
        std::lock_guard g(gpu_mutex_);
        return f(gpu_.get());
    }

    // --- size and state ---
    std::uint32_t width() const noexcept { return static_cast<std::uint32_t>(dims.load() >> 32); }
    std::uint32_t height() const noexcept { return static_cast<std::uint32_t>(dims.load()); }
    bool is_lost() const override { return lost.load(); }
    pennon_render::ContentState content() const override {
        return {pennon_render::ContentState::Kind::Versioned, version.load()};
    }
    // Which form the pixels are in now (0 Blank, 1 Surface, 2 Pixmap); waits for the lock.
    std::size_t pixels_kind() const;

    // Width in the high 32 bits, height in the low.
    std::atomic<std::uint64_t> dims;
    std::atomic<std::uint64_t> version;
    // Width × height × 4 at creation: what the bitmap adds to BITMAP_BYTES.
    const std::uint64_t bytes;
    std::atomic<std::uint64_t> writes{0};
    std::atomic<bool> away{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> idle_dropped{false};
    std::atomic<bool> frame{false};
    const bitmap_stats::Origin origin;
    std::atomic<std::uint64_t> last_use;
    // The last spread choice of entry planning: 0 none, 1 spread, 2 whole.
    std::atomic<std::uint8_t> spread{0};

private:
    // Clears `away`, counting the bytes again; only the caller that saw it set adds.
    void count_again() noexcept;
    void note_use() noexcept;
    // A new version from VERSIONS; `version` only grows even when writers race.
    std::uint64_t bump_version() noexcept;

    mutable std::mutex tinted_mutex_;
    std::optional<TintSlot> tinted_;
    mutable std::mutex pixels_mutex_;
    Pixels pixels_;
    mutable std::mutex drawn_mutex_;
    std::shared_ptr<DrawnRecord> drawn_;
    mutable std::mutex drawn_box_mutex_;
    std::optional<std::pair<std::uint64_t, std::array<std::uint32_t, 4>>> drawn_box_;
    mutable std::mutex gpu_mutex_;
    std::unique_ptr<Twin> gpu_;
};

// The software bitmap behind a handle; any other kind is a programming error
// ("Bitmap handle must be a software bitmap").
SoftBitmap& soft_bitmap(const pennon_render::BitmapHandle& handle);
SoftBitmap* as_soft_bitmap(const pennon_render::BitmapHandle& handle) noexcept;

// --- creation ---
using Made = std::expected<pennon_render::BitmapHandle, pennon_render::Error>;

// Decoded pixels, converted to premultiplied RGBA8; no admission (they exist).
Made register_with_origin(pennon_render::Bitmap bitmap, bitmap_stats::Origin origin);
inline Made register_bitmap(pennon_render::Bitmap b) {
    return register_with_origin(std::move(b), bitmap_stats::Origin::Runtime);
}
inline Made register_text_bitmap(pennon_render::Bitmap b) {
    return register_with_origin(std::move(b), bitmap_stats::Origin::Text);
}
inline Made register_bitmap_drawn_only(pennon_render::Bitmap b) {
    return register_with_origin(std::move(b), bitmap_stats::Origin::Swf);
}

// A Runtime bitmap whose pixels are set (set_surface) before anything draws
// it; no admission, as for decoded pixels, which they stand for.
Made blank_bitmap(std::uint32_t width, std::uint32_t height);

// A blank Cache bitmap under memory admission (asked from 1 MiB); no pixels yet.
Made blank_texture_weighed(std::uint32_t width, std::uint32_t height, pennon_memory::alloc_admission::Kind kind,
                           std::string_view label);
inline Made create_empty_texture(std::uint32_t w, std::uint32_t h) {
    return blank_texture_weighed(w, h, pennon_memory::alloc_admission::Kind::Cache, "a cache texture");
}
inline Made create_frame_texture(std::uint32_t w, std::uint32_t h) {
    return blank_texture_weighed(w, h, pennon_memory::alloc_admission::Kind::Frame, "a refused cache's frame texture");
}
// A zeroed surface for BitmapData.draw, admitted as Needed from 1 MiB.
Made create_texture_for_draw(std::uint32_t width, std::uint32_t height);

// New pixels into a region (the caller has waited for the job in flight).
std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle& handle,
                                                         pennon_render::Bitmap bitmap,
                                                         const pennon_render::PixelRegion& region);
// The same from straight RGBA rows of `width` x `height` that stay the
// caller's: only the region's rows are read.
std::expected<void, pennon_render::Error> update_texture_rows(const pennon_render::BitmapHandle& handle,
                                                              std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                              std::uint32_t height,
                                                              const pennon_render::PixelRegion& region);

// --- read-back ---
// What an offscreen operation returns: the target and the region to read back.
struct SoftSync {
    pennon_render::BitmapHandle handle;
    pennon_render::PixelRegion bounds;
};
// The whole bitmap.
SoftSync sync_of(const pennon_render::BitmapHandle& handle);
// Copies the bounds (clipped to the bitmap) out under the surface lock and hands
// them to `reader` with the row stride; an empty region gives no bytes, stride 0.
void read_back(const SoftSync& sync, const std::function<void(std::span<const std::uint8_t>, std::size_t)>& reader);

namespace bitmap_testing {
// Replaces the memory admission's answer (null restores it).
using Admits = bool (*)(std::uint64_t bytes, pennon_memory::alloc_admission::Kind kind, std::string_view label);
void set_admission(Admits admits) noexcept;
// Forgets that the frame-texture refusal was said.
void reset_said() noexcept;
}  // namespace bitmap_testing

}  // namespace pennon_render_software
