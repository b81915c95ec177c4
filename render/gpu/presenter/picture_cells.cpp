/*
 * Shrinks a picture to a small grid of average colours by sampling it, and tells whether such a
 * grid is close to one colour.
 */
#include "render/gpu/presenter/picture_cells.hpp"

#include <cstdlib>

namespace pennon_render_gpu {

namespace picture_probe {

std::vector<Cell> cells_of(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
    std::vector<Cell> cells;
    cells.reserve(kColumns * kRows);
    for (std::uint32_t j = 0; j < kRows; ++j)
        for (std::uint32_t k = 0; k < kColumns; ++k) {
            std::uint32_t sum[3] = {0, 0, 0};
            for (std::uint32_t s = 0; s < 16; ++s) {
                // Samples sit at the centres of a cell's quarters: at width 1280 a cell is 80 wide
                // and column 0 samples x = 10, 30, 50 and 70. The last factor is 127 of 128, so x
                // stays below the width.
                const std::uint64_t x = std::uint64_t{width} * (8 * k + 1 + 2 * (s % 4)) / 128;
                const std::uint64_t y = std::uint64_t{height} * (8 * j + 1 + 2 * (s / 4)) / 72;
                const std::uint64_t at = (y * width + x) * 4;
                if (at + 3 > rgba.size()) continue;
                for (int c = 0; c < 3; ++c) sum[c] += rgba[at + c];
            }
            // Adding 8 rounds to nearest: a sum of 40 gives 3. The divisor stays 16 even when
            // samples were skipped.
            cells.push_back({static_cast<std::uint8_t>((sum[0] + 8) / 16), static_cast<std::uint8_t>((sum[1] + 8) / 16),
                             static_cast<std::uint8_t>((sum[2] + 8) / 16)});
        }
    return cells;
}

}  // namespace picture_probe

namespace presenter {

bool flat(std::span<const Cell> cells) {
    if (cells.empty()) return true;
    const Cell first = cells.front();
    // Cells are held against the first, not each other, so 8 and 12 both pass beside a first of
    // 10.
    for (const Cell& cell : cells)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int{cell[c]} - int{first[c]}) > 2) return false;
    return true;
}

}  // namespace presenter

}  // namespace pennon_render_gpu
