/*
 * Turns the lines of a path into 4 x 4 pixel tiles, and into per-row windings for what lies left
 * of the target. make_tiles_analytic_aa clears the previous run and feeds the lines one by one to
 * a TileMaker, which works in tile units (pixels times 0.25) and appends to tile_buf or adds to
 * the windings. The culled flag links runs: it is set when windings are written and tells the next
 * reset to zero them. Generation leaves the buffer unsorted, so sort_tiles has to run before get
 * or iter.
 */
#include "strata/common/tile.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"

namespace strata_common {

namespace {
// Rounds up so that a partly covered last row counts: 10 pixels give 3 rows.
std::size_t tile_rows(std::uint16_t height) { return (std::size_t{height} + 3) / 4; }
}  // namespace

CulledWindings::CulledWindings(std::uint16_t h) : height(h) {
    const std::size_t rows = tile_rows(h);
    partial.assign(rows, {0, 0, 0, 0});
    coarse.assign(rows, 0);
    active.assign((rows + 31) / 32, 0);
}

// Resizing keeps the values of rows that remain, so clearing depends on culled alone. Code that
// writes partial, coarse or active must set it, or the next path inherits old windings.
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

// Checks the sorted flag but not i, which must be below size().
const Tile& Tiles::get(std::size_t i) const {
    if (!sorted) pennon::panic("attempted to call `get` before sorting the tile container.");
    return tile_buf[i];
}

// The span points into tile_buf and is invalidated when the tiles are generated again.
std::span<const Tile> Tiles::iter() const {
    if (!sorted) pennon::panic("attempted to call `iter` before sorting the tile container.");
    return tile_buf;
}

}  // namespace strata_common

// ---------------------------------------------------------------- generation

namespace strata_common {
namespace {

// Truncates towards zero. The negated test also sends NaN to 0, and the limits keep the cast
// within range.
std::uint16_t sat_u16(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 65535;
    return static_cast<std::uint16_t>(v);
}

// The bounds sit just inside the int64 range, since casting a float beyond it is undefined; NaN
// gives 0.
std::int64_t sat_floor(float v) {
    const float f = std::floor(v);
    if (!(f > -9.0e18f)) return std::isnan(f) ? 0 : INT64_MIN;
    if (f >= 9.0e18f) return INT64_MAX;
    return static_cast<std::int64_t>(f);
}

class TileMaker {
public:
    // Lines keep the picture's rows; the target holds tile rows [row0, row0 + rows).
    TileMaker(Tiles& t, std::uint16_t width, std::uint16_t height, std::uint32_t row0)
        : t_(t),
          cols_((width + 3u) / 4u),
          row0_(row0),
          rows_end_(row0 + (height + 3u) / 4u),
          c_(static_cast<float>(cols_)),
          r0_(static_cast<float>(row0)) {}

    // Rejects lines that touch no row or lie to the right, then tries the cheap cases (all left,
    // one tile, vertical) before walking a sloped line row by row.
    void line(std::uint32_t k, const Line& ln) {
        const float p0x = ln.p0.x * 0.25f, p0y = ln.p0.y * 0.25f;
        const float p1x = ln.p1.x * 0.25f, p1y = ln.p1.y * 0.25f;
        const float x_min = std::min(p0x, p1x), x_max = std::max(p0x, p1x);
        const bool p0_top = p0y <= p1y;
        const float y_top = p0_top ? p0y : p1y, y_bot = p0_top ? p1y : p0y;
        const float x_topend = p0_top ? p0x : p1x, x_botend = p0_top ? p1x : p0x;
        // Upward lines count +1 and downward lines -1.
        s_ = p1y <= p0y ? 1.0f : -1.0f;
        if (x_min > c_) return;
        const std::uint32_t first = std::max(row0_, std::uint32_t{sat_u16(y_top)});
        // Rounding up makes the end exclusive: a line ending at pixel y 8 (2.0 tiles) does not
        // reach row 2, and a horizontal line on a row boundary gets an empty range.
        const std::uint32_t end = std::min<std::uint32_t>(rows_end_, sat_u16(std::ceil(y_bot)));
        if (first >= end) return;
        std::uint32_t i = first;
        k_ = k;

        if (x_max < 0.0f) {
            for (std::uint32_t r = first; r < end; ++r)
                cull_row(r, std::max(y_top, float(r)), std::min(y_bot, float(r + 1)));
            t_.windings.culled = true;
            return;
        }
        if (sat_floor(y_top) == sat_floor(y_bot) && sat_floor(x_topend) == sat_floor(x_botend)) {
            const std::uint32_t col = std::min<std::uint32_t>({cols_ + 1, sat_u16(x_min), 16383u});
            // The flag means that the line crosses the tile row's top edge; here that happens only
            // if it starts exactly on it.
            emit(col, std::min<std::uint32_t>(i, row0_ + 16383u), y_top <= static_cast<float>(i));
            return;
        }
        if (p0x == p1x) {
            const std::uint32_t col = std::min<std::uint32_t>({cols_ - 1, sat_u16(x_min), 16383u});
            // Only a line starting inside the target can miss the top edge of its first row; one
            // from above crosses them all.
            if (y_top >= r0_) {
                emit(col, i, y_top <= static_cast<float>(i));
                ++i;
            }
            for (; i < end; ++i) emit(col, i, true);
            return;
        }

        const float dxdy = (p1x - p0x) / (p1y - p0y);
        const float dydx = (p1y - p0y) / (p1x - p0x);
        auto x_at = [&](float y) { return p0x + (y - p0y) * dxdy; };
        // A line going down to the right enters each row at its leftmost tile, otherwise at its
        // rightmost; that tile gets the flag.
        const std::uint32_t f_first = x_topend <= x_botend ? 16u : 0u;
        const std::uint32_t f_last = 16u - f_first;
        const bool inside = x_min >= 0.0f && x_max < c_;
        // Where the line crosses x = 0, from p0 down; taken from each row's top.
        const float cross_from_p0 = (0.0f - p0x) * dydx;

        // Handles the part of the line within one row, from (xa, ya) to (xb, yb) with ya the upper
        // end. A part wholly left of the target goes to cull_row; one that straddles x = 0 adds
        // partial coverage and still emits tiles from column 0.
        auto do_row = [&](std::uint32_t row, float xa, float xb, float ya, float yb, bool first_row, bool w_row) {
            float lo = std::min(xa, xb), hi = std::max(xa, xb);
            if (!inside) {
                lo = std::max(lo, x_min);
                hi = std::min(hi, x_max);
                if (lo < 0.0f) t_.windings.culled = true;
                if (hi < 0.0f) {
                    cull_row(row, ya, yb);
                    return;
                }
                if (lo < 0.0f) {
                    // Within the row, from its top.
                    const float fr = static_cast<float>(row);
                    // rc is where the line meets x = 0. From pixel (-8, 2) to (8, 2.5), row 0 has
                    // ra 0.5, rb 0.625 and rc 0.5625, so the left part covers 0.5 to 0.5625, a
                    // quarter of pixel row 2.
                    const float ra = ya - fr, rb = yb - fr, rc = (p0y - fr) + cross_from_p0;
                    float pa, pb;
                    if (x_at(ya) < 0.0f) {
                        pa = ra;
                        pb = std::min(rb, rc);
                    } else {
                        pa = std::max(ra, rc);
                        pb = rb;
                    }
                    if (pb > pa) add_partial(row, pa, pb);
                }
            }
            const std::uint32_t l = sat_u16(std::max(0.0f, lo));
            const std::uint32_t r = std::min<std::uint32_t>(cols_ - 1, sat_u16(hi));
            if (r < l) return;
            const bool mask = !first_row || w_row;
            if (l == r) {
                emit(l, row, mask);
                return;
            }
            emit(l, row, mask && f_first != 0);
            for (std::uint32_t c = l + 1; c < r; ++c) emit(c, row, false);
            emit(r, row, mask && f_last != 0);
        };

        if (y_top >= r0_) {
            const float fi = static_cast<float>(i);
            const float g = std::min(y_bot, fi + 1.0f);
            // Takes the true end point when the line ends in this row; for a horizontal line dxdy
            // is not finite and x_at could not give it.
            const float xb = g == y_bot ? x_botend : x_at(g);
            do_row(i, x_topend, xb, y_top, g, true, y_top <= fi);
            ++i;
        }
        for (; i < end; ++i) {
            const float fj = static_cast<float>(i);
            const bool last = y_bot < fj + 1.0f;
            const float xb = last ? x_botend : x_at(fj + 1.0f);
            do_row(i, x_at(fj), xb, fj, last ? y_bot : fj + 1.0f, false, true);
        }
    }

private:
    // Rows are the picture's; tiles and windings count from the target's top.
    void emit(std::uint32_t col, std::uint32_t row, bool winding) {
        t_.tile_buf.push_back(
            Tile::make(static_cast<std::uint16_t>(col), static_cast<std::uint16_t>(row - row0_), k_, winding));
    }

    // Coverage of pixel rows by the span [top, bot] (tile units) of a culled line.
    void cull_row(std::uint32_t r, float top, float bot) {
        const float t = (top - static_cast<float>(r)) * 4.0f;
        const float b = (bot - static_cast<float>(r)) * 4.0f;
        auto& w = t_.windings;
        const std::uint32_t k = r - row0_;
        auto& part = w.partial[k];
        // A crossing of the row's top goes to coarse, and partial holds the difference. For s_ = 1
        // and a span over the upper two pixel rows, coarse gains 1 and partial gains 0, 0, -1, -1.
        if (t == 0.0f) {
            w.coarse[k] = static_cast<std::int16_t>(w.coarse[k] + static_cast<int>(s_));
            for (int p = 0; p < 4; ++p) part[p] += s_ * cov(p, t, b) - s_;
        } else {
            for (int p = 0; p < 4; ++p) part[p] += s_ * cov(p, t, b);
        }
        w.mark_active(k);
    }

    // Coverage of pixel rows by the span [top, bot] (tile units from row r's
    // top) of the part of a line left of the target.
    void add_partial(std::uint32_t r, float top, float bot) {
        // Leaves coarse alone: if the line crosses this row's top, one of the tiles do_row emits
        // next carries the flag.
        const float t = top * 4.0f;
        const float b = bot * 4.0f;
        auto& part = t_.windings.partial[r - row0_];
        for (int p = 0; p < 4; ++p) part[p] += s_ * cov(p, t, b);
        t_.windings.mark_active(r - row0_);
    }

    // Overlap of the span [t, b] with pixel row p, from 0 to 1: cov(2, 2, 2.25) is 0.25.
    static float cov(int p, float t, float b) {
        const float fp = static_cast<float>(p);
        return std::max(std::min(fp + 1.0f, b) - std::max(fp, t), 0.0f);
    }

    Tiles& t_;
    std::uint32_t cols_, row0_, rows_end_;
    float c_, r0_;
    // s_ and k_ belong to the current line; line() sets them before it emits or culls.
    float s_ = 1.0f;
    std::uint32_t k_ = 0;
};

}  // namespace

bool Tiles::make_tiles_analytic_aa(simd::Level lvl, std::span<const Line> lines, std::uint16_t w, std::uint16_t h,
                                   std::uint32_t first_row) {
    level = lvl;
    row0 = first_row;
    // Must come before any line is processed, as it removes the previous path's windings. It also
    // leaves culled false, which is what an empty target returns.
    windings.reset(h);
    width = w;
    height = h;
    tile_buf.clear();
    sorted = false;
    if (w == 0 || h == 0) return windings.culled;
    TileMaker maker(*this, w, h, first_row);
    // A tile has 27 bits for the line index, so lines past MAX_LINES are ignored.
    const std::size_t n = std::min<std::size_t>(lines.size(), Tile::MAX_LINES);
    for (std::size_t k = 0; k < n; ++k) maker.line(static_cast<std::uint32_t>(k), lines[k]);
    return windings.culled;
}

}  // namespace strata_common
