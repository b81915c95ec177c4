#pragma once
// The colour matrix filter: a 4 x 5 matrix on un-premultiplied colour.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "render/software/filters/scan.hpp"
#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

using ColorMatrix = std::array<float, 20>;

// Except-rectangle: pixels inside are left alone (they were already done).
struct Rect {
    std::uint64_t x = 0, y = 0, width = 0, height = 0;
};

void color_matrix_px(const ColorMatrix& m, std::uint8_t* pixel);
void color_matrix_line(const ColorMatrix& m, std::span<std::uint8_t> pixels, Level level);
void color_matrix_except_at(const BitmapView& bitmap, const ColorMatrix& m, Level level, std::optional<Rect> except);

}  // namespace pennon_render_software::filters
