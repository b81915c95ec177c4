/*
 * Declares pixel queries and edits that take the renderer, because the newest pixels may have to
 * be read back from it first.
 */
#pragma once
// Comparison, flood fill, scrolling, colour bounds and alpha hit tests.
#include <cstdint>
#include <optional>

#include "core/bitmap/pixel_ops.hpp"

namespace pennon_bitmap {

// Refused means that memory for the difference bitmap was denied, so it says nothing about whether
// the inputs are equal.
struct CompareResult {
    enum class Kind : std::uint8_t { Equal, Different, Refused };
    Kind kind = Kind::Equal;
    std::optional<BitmapData> difference;  // with Different
};
// The difference bitmap takes its size from self.
CompareResult compare(RenderBackend& renderer, const BitmapData& self, const BitmapData& other);

// Whether pixels were filled (4-connected, exact stored values).
bool flood_fill(RenderBackend& renderer, const BitmapData& bd, std::uint32_t x, std::uint32_t y, std::uint32_t argb);

// Marks the whole bitmap dirty when it moves anything.
void scroll(RenderBackend& renderer, const BitmapData& bd, std::int32_t dx, std::int32_t dy);

// x, y, width, height.
IntRect color_bounds_rect(RenderBackend& renderer, const BitmapData& bd, bool find_color, std::uint32_t mask,
                          std::uint32_t argb);

// Points outside the bitmap never hit.
bool hit_test_point(RenderBackend& renderer, const BitmapData& bd, std::uint8_t alpha_threshold, std::int32_t x,
                    std::int32_t y);
bool hit_test_rectangle(RenderBackend& renderer, const BitmapData& bd, std::uint8_t alpha_threshold,
                        const IntRect& rect);
// The two positions share one coordinate space; a hit needs one overlapping pixel that reaches
// both thresholds.
bool hit_test_bitmapdata(RenderBackend& renderer, const BitmapData& self, std::int32_t x1, std::int32_t y1,
                         std::uint8_t threshold1, const BitmapData& other, std::int32_t x2, std::int32_t y2,
                         std::uint8_t threshold2);

}  // namespace pennon_bitmap
