#pragma once
// Tinted copies of bitmaps: a bitmap drawn under a colour transform that adds
// colour (or multiplies past 1) is drawn from a copy with the transform applied.
// Copies are kept across frames in a process-wide cache while they are used at
// least once every 8 frame ends, within 16 MiB, and only while memory is fine;
// otherwise they are held for the current frame only.
//
// Locks: the cache's two lists are taken one at a time and never together with
// any lock of a bitmap; a bitmap's tint slot is held only to look and to install.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software::tints {

// A kept copy.
struct Kept {
    SharedPixmap pixmap;
    std::uint64_t bytes = 0;
    // FRAME when it was last used.
    std::atomic<std::uint32_t> frame{0};
};

// Frame ends so far (wrapping).
inline constinit std::atomic<std::uint32_t> FRAME{0};
// Bytes of the kept copies.
inline constinit std::atomic<std::uint64_t> BYTES{0};
inline constexpr std::uint64_t CAP = std::uint64_t{16} << 20;
// Kept while used within this many frame ends.
inline constexpr std::uint32_t AGE_LIMIT = 8;
// Copies are kept only on machines with at least this much memory.
inline constexpr std::uint64_t KEEP_FROM_RAM = std::uint64_t{4'831'838'208};

// The bitmap under the colour transform (multipliers raw / 256, adds raw / 255),
// to be drawn without tint: reused from the bitmap's slot when its key matches
// and the copy is alive, else made anew. None when the bitmap's pixels can't be
// shared as a pixmap.
SharedPixmap tinted_copy(SoftBitmap& bitmap, const std::array<float, 4>& mult, const std::array<float, 4>& add);

// Removes a kept copy from the cache if it is still alive.
void forget(const std::weak_ptr<Kept>& entry);
// Drops the copies held for the frame just drawn (the strip rasterizer's frame end).
void drop_frame_tints();
// Advances FRAME and drops the kept copies not used within AGE_LIMIT frame ends.
void frame_done();
// Drops every kept copy (memory sheds).
void release();
// Counts, for the figures and tests.
std::size_t kept_count();
std::size_t frame_count();

}  // namespace pennon_render_software::tints
