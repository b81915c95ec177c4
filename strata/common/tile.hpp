#pragma once
// Tiles of one path (4 x 4 pixels each, in line order until sorted) and the
// winding that lines left of the target contribute to every tile row.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "strata/common/geometry.hpp"
#include "strata/common/simd/level.hpp"

namespace strata_common {

struct Tile {
    static constexpr std::uint32_t WINDING_BIT = 16;
    static constexpr std::uint32_t MAX_LINES = 1u << 27;

    // Line index in bits 5-31, winding flag bit 4, bits 0-3 zero.
    std::uint32_t packed_winding_line_idx = 0;
    std::uint16_t x = 0;  // tile column
    std::uint16_t y = 0;  // tile row

    static Tile make(std::uint16_t x, std::uint16_t y, std::uint32_t line_idx, bool winding) {
        return {line_idx * 32u + (winding ? WINDING_BIT : 0u), x, y};
    }
    std::uint32_t line_idx() const { return packed_winding_line_idx >> 5; }
    bool winding() const { return (packed_winding_line_idx & WINDING_BIT) != 0; }
    // Sort key: row, column, line index, winding flag.
    std::uint64_t key() const { return (std::uint64_t{y} << 48) | (std::uint64_t{x} << 32) | packed_winding_line_idx; }
    bool same_loc(const Tile& o) const { return x == o.x && y == o.y; }
    friend bool operator==(const Tile&, const Tile&) = default;
};
static_assert(sizeof(Tile) == 8);

struct CulledWindings {
    std::vector<std::array<float, 4>> partial;  // per tile row, per pixel row
    std::vector<std::int16_t> coarse;           // per tile row
    std::vector<std::uint32_t> active;          // bit set over tile rows
    bool culled = false;
    std::uint16_t height = 0;

    CulledWindings() = default;
    explicit CulledWindings(std::uint16_t height);
    void reset(std::uint16_t height);
    bool is_active(std::size_t row) const { return (active[row / 32] >> (row % 32)) & 1u; }
    void mark_active(std::size_t row) { active[row / 32] |= 1u << (row % 32); }
};

struct RowScratch {
    std::vector<Tile> tiles;
    std::vector<std::uint32_t> counts;
};

class Tiles {
public:
    std::vector<Tile> tile_buf;
    RowScratch row_scratch;
    simd::Level level = simd::Level::Fallback;
    bool sorted = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The picture's tile row the target's first row is; lines are in the
    // picture's rows, tiles and windings in the target's.
    std::uint32_t row0 = 0;
    CulledWindings windings;

    Tiles() = default;
    Tiles(simd::Level level, std::uint16_t height);

    // Regenerates tile_buf from the lines for a width x height target whose
    // top is the picture's tile row `row0`; returns whether any winding was
    // culled left of the target.
    bool make_tiles_analytic_aa(simd::Level level, std::span<const Line> lines, std::uint16_t width,
                                std::uint16_t height, std::uint32_t row0 = 0);
    // Sorts tile_buf by key and allows reading.
    void sort_tiles(simd::Level level);

    std::size_t size() const { return tile_buf.size(); }
    bool empty() const { return tile_buf.empty(); }
    // Reading before sorting is a programming error and stops the program.
    const Tile& get(std::size_t i) const;
    std::span<const Tile> iter() const;
};

}  // namespace strata_common
