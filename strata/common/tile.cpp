#include "strata/common/tile.hpp"

#include "base/panic.hpp"

namespace strata_common {

namespace {
std::size_t tile_rows(std::uint16_t height) { return (std::size_t{height} + 3) / 4; }
}  // namespace

CulledWindings::CulledWindings(std::uint16_t h) : height(h) {
    const std::size_t rows = tile_rows(h);
    partial.assign(rows, {0, 0, 0, 0});
    coarse.assign(rows, 0);
    active.assign((rows + 31) / 32, 0);
}

void CulledWindings::reset(std::uint16_t h) {
    if (h != height) {
        const std::size_t rows = tile_rows(h);
        partial.resize(rows, {0, 0, 0, 0});
        coarse.resize(rows, 0);
        active.resize((rows + 31) / 32, 0);
        height = h;
    }
    if (culled) {
        for (auto& p : partial) p = {0, 0, 0, 0};
        for (auto& c : coarse) c = 0;
        for (auto& a : active) a = 0;
        culled = false;
    }
}

Tiles::Tiles(simd::Level lvl, std::uint16_t h) : level(lvl), windings(h) {}

const Tile& Tiles::get(std::size_t i) const {
    if (!sorted) pennon::panic("attempted to call `get` before sorting the tile container.");
    return tile_buf[i];
}

std::span<const Tile> Tiles::iter() const {
    if (!sorted) pennon::panic("attempted to call `iter` before sorting the tile container.");
    return tile_buf;
}

}  // namespace strata_common
