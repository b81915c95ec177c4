/*
 * Smooths the edges between 8 by 8 blocks of one plane by changing two samples on each side of an
 * edge. deblock copies the plane and lets deblock_in_place work on the copy. Horizontal edges are
 * filtered over the whole plane before the vertical ones, which read the results, so the order of
 * the two passes affects the output.
 */
#include "video/h263/deblock.hpp"

#include <algorithm>
#include <cstdlib>

namespace h263_deblock {

namespace {

inline int sign(int v) { return (v > 0) - (v < 0); }

// Filters A, B, C, D across one block edge; divisions truncate toward zero.
inline void filter(std::uint8_t& a8, std::uint8_t& b8, std::uint8_t& c8, std::uint8_t& d8, int strength) {
    const int a = a8, b = b8, c = c8, d = d8;
    // For 100, 100, 108, 108 at strength 4, dd is 24 / 8 = 3 and d1 is 3, giving 101, 103, 105,
    // 107.
    const int dd = (a - 4 * b + 4 * c - d) / 8;
    const int ad = std::abs(dd);
    // The correction grows up to the strength, then shrinks, and is 0 from twice the strength on,
    // so strong edges of the image itself stay sharp.
    const int d1 = sign(dd) * std::max(0, ad - std::max(0, 2 * (ad - strength)));
    b8 = static_cast<std::uint8_t>(std::clamp(b + d1, 0, 255));
    c8 = static_cast<std::uint8_t>(std::clamp(c - d1, 0, 255));
    const int lim = std::abs(d1 / 2);
    const int d2 = std::clamp((a - d) / 4, -lim, lim);
    // No clamp is needed: d2 is at most a quarter of a - d and has its sign, so both samples move
    // towards each other.
    a8 = static_cast<std::uint8_t>(a - d2);
    d8 = static_cast<std::uint8_t>(d + d2);
}

}  // namespace

std::vector<std::uint8_t> deblock(std::span<const std::uint8_t> plane, std::size_t width, std::uint8_t strength) {
    std::vector<std::uint8_t> out(plane.begin(), plane.end());
    deblock_in_place(out, width, strength);
    return out;
}

void deblock_in_place(std::span<std::uint8_t> out, std::size_t width, std::uint8_t strength) {
    if (width == 0 || strength == 0) return;
    const std::size_t height = out.size() / width;
    const int s = strength;
    if (height >= 10) {
        // An edge needs rows y - 2 to y + 1, so one with fewer than two rows below it is skipped.
        for (std::size_t y = 8; y + 2 <= height; y += 8) {
            std::uint8_t* ra = out.data() + (y - 2) * width;
            std::uint8_t* rb = ra + width;
            std::uint8_t* rc = rb + width;
            std::uint8_t* rd = rc + width;
            for (std::size_t x = 0; x < width; ++x) filter(ra[x], rb[x], rc[x], rd[x], s);
        }
    }
    if (width >= 10) {
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = out.data() + y * width;
            for (std::size_t x = 8; x + 2 <= width; x += 8) filter(row[x - 2], row[x - 1], row[x], row[x + 1], s);
        }
    }
}

}  // namespace h263_deblock
