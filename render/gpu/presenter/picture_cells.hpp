#pragma once
// The coarse 16 x 9 grid of a picture's averaged colours, and whether a grid
// is all one colour (a blank picture).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pennon_render_gpu {

using Cell = std::array<std::uint8_t, 3>;  // red, green, blue

namespace picture_probe {
inline constexpr std::uint32_t kColumns = 16, kRows = 9;
// The cells of an RGBA picture (4 bytes a pixel, rows of width x 4 bytes), row by row:
// each the average of a 4 x 4 grid of samples. Short input gives darker
// cells, never a read past the bytes.
std::vector<Cell> cells_of(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
}  // namespace picture_probe

namespace presenter {
// Every cell within 2 of the first in each channel (an empty grid is flat).
bool flat(std::span<const Cell> cells);
}  // namespace presenter

}  // namespace pennon_render_gpu
