#pragma once
// The box blurs of the CPU filters: the scalar box routines, the plane blurs at
// full and reduced resolution, and the Blur filter itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "render/software/filters/color_matrix.hpp"
#include "render/software/filters/scan.hpp"
#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

// A Blur filter: box widths in 16.16, passes in the top five bits of flags.
struct BlurParams {
    std::int32_t blur_x = 0;
    std::int32_t blur_y = 0;
    std::uint8_t flags = 0;
};

// Blurs one row (1 or 4 lanes per element) in place, without SIMD.
void box_row_lanes(int lanes, std::span<float> row, std::vector<float>& scratch, float w);

// Output rows first .. of the vertical pass over a source of rows exactly
// `width` floats long, without SIMD.
void box_columns_fused(std::span<const float> src, std::span<float> out, std::size_t width, std::size_t rows, float w,
                       std::size_t first);

// Reduction factor of one axis and its corrected box width.
struct AxisReduction {
    std::uint32_t factor = 1;
    float width = 0;
};
AxisReduction axis_reduction(float r, std::uint8_t passes);

// One enlargement table entry: padded index and the weight of index + 1.
struct GrowEntry {
    std::uint32_t index = 0;
    float frac = 0;
};
std::vector<GrowEntry> grow_table(std::size_t n, std::uint32_t factor);
bool grow_periodic(std::span<const GrowEntry> table, std::uint32_t factor);

// Block averages of the region's bytes into four planes (R, G, B, A) of rw * rh.
void shrink_rows(const BitmapView& bitmap, const Region& region, std::uint32_t fx, std::uint32_t fy, float area,
                 std::span<std::vector<float>> planes, std::size_t rw, std::size_t rh, std::size_t extra);

// n planes of width * height floats, passes of the box at full resolution.
void blur_planes_full_at(Level level, std::span<std::vector<float>> planes, std::uint32_t width, std::uint32_t height,
                         std::uint8_t passes, float rx, float ry, std::size_t threads);

// One plane in place; reduced resolution for large boxes.
void blur_planes_at(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                    std::uint8_t passes, float rx, float ry);

// Finished rows of a plane blurred by blur_plane_to: `rows` rows of `width`
// floats, `stride` apart, the first at row `y` and column `x` of the plane.
struct PlaneBlock {
    std::size_t y = 0, x = 0, rows = 0, width = 0, stride = 0;
    float* data = nullptr;
};

// One plane blurred as blur_planes_at blurs it, on `extra` extra threads, with
// the steps before and after it run inside its own bands: `fill(y, rows)` writes
// whole rows from row y before any blurring, and `done` gets every block of
// finished rows once (at full resolution they come from the last pass down and
// are not written back to the plane, which `done` must not write: other blocks
// are still read from it).
void blur_plane_to(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                   std::uint8_t passes, float rx, float ry, std::size_t extra,
                   const std::function<void(std::size_t, std::span<float>)>& fill,
                   const std::function<void(const PlaneBlock&)>& done);

// The single-plane reduced-resolution blur.
void blur_reduced_at(Level level, std::vector<float>& plane, std::uint32_t width, std::uint32_t height,
                     std::uint8_t passes, float rx, float ry, std::size_t extra);

// Applies a Blur filter in place. True when it also applied `matrix` to the
// whole bitmap (only on the reduced path, and only with alpha offset <= 0).
bool blur_then_at(const BitmapView& bitmap, const BlurParams& blur, Level level, const ColorMatrix* matrix);

}  // namespace pennon_render_software::filters
