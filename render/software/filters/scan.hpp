#pragma once
// The drawn-box scan: which pixels a filter can change, and where the
// not-fully-clear pixels lie.
#include <cstdint>
#include <optional>
#include <span>

#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

struct Region {
    std::uint64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Region&) const = default;
};

struct ScanBox {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ScanBox&) const = default;
};

struct FilterBounds {
    std::optional<Region> region;  // pixels with alpha grown by the margins, clipped
    bool has_drawn = false;
    ScanBox drawn;  // the not-clear box; meaningful only with has_drawn
};

FilterBounds bounds_and_drawn(const BitmapView& bitmap, std::uint32_t grow_x, std::uint32_t grow_y, bool want_drawn,
                              std::optional<DrawnBox> drawn);

// Row scanners over whole pixels; indexes count pixels from the start of the run.
std::optional<std::size_t> first_not_clear(std::span<const std::uint8_t> row);
std::optional<std::size_t> last_not_clear(std::span<const std::uint8_t> row);
std::optional<std::size_t> first_with_alpha(std::span<const std::uint8_t> row);
std::optional<std::size_t> last_with_alpha(std::span<const std::uint8_t> row);

// Scan settings of one window.
struct ScanWindow {
    std::uint64_t stride = 0;  // bitmap width in pixels
    std::uint64_t height = 0;  // bitmap height
    const std::uint8_t* pixels = nullptr;
    std::uint64_t x_start = 0, x_end = 0;
    bool want_drawn = false;
};

// Rows [a, b) of the window: the alpha box, then the not-clear box. Empty boxes
// stay at (stride, height, 0, 0).
std::pair<ScanBox, ScanBox> scan_rows(const ScanWindow& window, std::uint64_t a, std::uint64_t b);

// Whether the banded scan may spread beside the raster threads (logs its first
// verdict once).
bool beside_allowed();

}  // namespace pennon_render_software::filters
