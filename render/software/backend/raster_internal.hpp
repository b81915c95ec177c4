#pragma once
// Pieces shared by the raster engine's files: buffers that may be refused,
// one recording rasterised into a buffer, and warning names that outlive
// the sets they pass through.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/software/backend/work.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/strip/strata_front.hpp"
#include "strata/cpu/recording.hpp"

namespace pennon_render_software::engine::detail {

// n zeroed bytes; none when they can't be had (a failure, or a spent emergency
// reserve, is noted with the memory admission).
std::optional<std::vector<std::uint8_t>> zeroed_bytes(std::uint64_t n);

// A buffer of w × h pixels: kept scratch first (stale content), else zeroed.
std::optional<std::vector<std::uint8_t>> part_buffer(std::uint32_t width, std::uint32_t height);

// The recording's drawn box clipped to width × height; none when not tracked,
// or when a background was laid under the drawing (the box leaves it out, so
// the whole target must be rasterised).
std::optional<strata::ClearRect> clipped(const strata_cpu::RenderContext& ctx, std::uint32_t width,
                                         std::uint32_t height, bool background);
// Whether a clear colour paints anything.
inline bool paints(swf::Color c) { return c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0; }

// Records `commands` (then `picks`, by reference) for the rectangle (x, y, width, height) of the target and
// rasterises them into `target` (height rows of width × 4 bytes, `stride`
// bytes apart, 0 meaning width × 4). Pixels of `clear`
// (whole target when none) outside the new drawing end transparent; `box`
// receives the drawn box (none when unknown). A cache is drawn as a
// transparent target. False when rasterising failed.
bool draw_recorded(strata::Strata& front, std::set<std::string>& names, const Settings& settings, std::uint32_t x,
                   std::uint32_t y, std::uint32_t width, std::uint32_t height, pennon_render::CommandList commands,
                   std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>& clear,
                   std::optional<Box>& box, const Picks* picks = nullptr);

// A cache entry drawn whole by the strip rasterizer into the bitmap's own
// pixels (reused when it has them, only what was drawn before cleared), with
// its drawn box. None when it couldn't be drawn: the cache is then marked as
// not had, so that it is drawn whole next time.
struct DrawnWhole {
    raster::Surface target;
    std::optional<std::array<std::uint32_t, 4>> box;
};
std::optional<DrawnWhole> draw_whole_strata(strata::Strata& front, std::set<std::string>& warned, SoftBitmap& bitmap,
                                            pennon_render::BitmapCacheEntry& entry, std::uint8_t quality);

// A name kept for the life of the process, for the batches' warning sets.
std::string_view interned(const std::string& name);

// The image paints' registry: the recordings carry their pixmaps themselves.
const strata_cpu::ImageRegistry& no_images();

// Copies rows of a w × h piece into a target of tw × th pixels at (x, y),
// clipped to the target.
void copy_clipped(std::span<const std::uint8_t> piece, std::uint32_t w, std::uint32_t h, std::span<std::uint8_t> target,
                  std::uint32_t tw, std::uint32_t th, std::uint32_t x, std::uint32_t y);

}  // namespace pennon_render_software::engine::detail
