// Random sequences of operations on random sizes: under ASan no access leaves
// a bitmap, and every SIMD level leaves the same bytes as the fallback.
#include <gtest/gtest.h>

#include <random>

#include "core/bitmap/analysis_ops.hpp"
#include "core/bitmap/blend.hpp"
#include "core/bitmap/copy_ops.hpp"
#include "core/bitmap/noise.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::random_ops_test {
namespace {

using strata_common::simd::Level;

// Runs one seeded sequence at the given level and returns the pixels of all bitmaps in a row. Two
// runs can be compared only because sizes, operations and arguments come from the seed alone, so
// nothing drawn from rng may depend on the level.
std::vector<Color> run_sequence(std::uint32_t seed, Level level, std::uint32_t max_side, int steps) {
    set_blend_level(level);
    pennon_bitmap_test::RecordingRenderer r;
    std::mt19937 rng(seed);
    auto side = [&] { return 1 + rng() % max_side; };
    // Gives positions on both sides of the bitmap: for size 70 the result runs from -39 to 108.
    auto coord = [&](std::uint32_t size) {
        return static_cast<std::int32_t>(rng() % (size * 2 + 8)) - static_cast<std::int32_t>(size / 2) - 4;
    };
    // Gives 0 to size + 7, and about one time in eight subtracts size, so that negative lengths
    // occur: for size 70 those run from -70 to 7.
    auto length = [&](std::uint32_t size) {
        return static_cast<std::int32_t>(rng() % (size + 8)) - (rng() % 8 == 0 ? static_cast<std::int32_t>(size) : 0);
    };
    std::vector<BitmapData> bitmaps;
    for (int i = 0; i < 3; ++i) {
        auto bd = *BitmapData::try_new(side(), side(), rng() % 3 != 0, rng());
        noise(bd, static_cast<std::int32_t>(rng()), 0, 255, 15, false);
        bitmaps.push_back(bd);
    }
    for (int step = 0; step < steps; ++step) {
        // Both picks can be the same bitmap, about one time in three, which brings in overlapping
        // copies. The references stay valid because the vector no longer grows.
        const BitmapData& a = bitmaps[rng() % bitmaps.size()];
        const BitmapData& b = bitmaps[rng() % bitmaps.size()];
        // Sized from the source b, so when fill_rect uses it on a smaller a it can reach well past
        // the edges.
        const IntRect rect{coord(b->width()), coord(b->height()), length(b->width()), length(b->height())};
        switch (rng() % 9) {
            case 0: copy_pixels(r, a, b, rect, coord(a->width()), coord(a->height()), rng() % 2 == 0); break;
            case 1: fill_rect(r, a, rect, rng()); break;
            case 2: {
                const std::int32_t tx = coord(a->width()), ty = coord(a->height());
                PixelRegion sr, dr;
                // The INT32_MAX sizes ask for the whole source and leave the cutting to clip_copy.
                // Its regions sr and dr are used only when it returns true.
                if (clip_copy(b->width(), b->height(), a->width(), a->height(), {0, 0, INT32_MAX, INT32_MAX}, tx, ty,
                              sr, dr))
                    blend_and_transform(r, b, a, sr, dr, {200, 256, 300, 128, 5, -5, 0, 10});
                break;
            }
            case 3: scroll(r, a, coord(a->width()), coord(a->height())); break;
            case 4:
                threshold(r, a, b, rect, coord(a->width()), coord(a->height()), ThresholdOperation::Less, rng(), rng(),
                          rng(), rng() % 2 == 0);
                break;
            // The start can be one of the two columns or rows just past the edge, width and width
            // + 1 for x.
            case 5: flood_fill(r, a, rng() % (a->width() + 2), rng() % (a->height() + 2), rng()); break;
            case 6:
                color_transform(r, a, rng() % a->width(), rng() % a->height(), rng() % (a->width() + 3),
                                rng() % (a->height() + 3), {300, 128, 256, 200, 1, 2, 3, -4});
                break;
            case 7:
                pixel_dissolve(r, a, b, rect, coord(a->width()), coord(a->height()), static_cast<std::int32_t>(rng()),
                               static_cast<std::int32_t>(rng() % 500), rng());
                break;
            case 8:
                copy_channel(r, a, b, rect, coord(a->width()), coord(a->height()), 1u << (rng() % 4),
                             1u << (rng() % 4));
                break;
        }
    }
    std::vector<Color> out;
    for (const auto& bd : bitmaps) out.insert(out.end(), bd->pixels().begin(), bd->pixels().end());
    return out;
}

TEST(RandomOperations, EveryLevelEqualsFallback) {
    // The level is shared state that run_sequence changes, so it is saved here and put back at the
    // end. The checks are EXPECT, not ASSERT, so a mismatch still reaches the restore.
    const Level before = blend_level();
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const std::uint32_t max_side = seed % 10 == 0 ? 700 : 70;
        const auto expect = run_sequence(seed, Level::Fallback, max_side, 60);
        for (Level level : strata_common::simd::supported_levels())
            EXPECT_TRUE(run_sequence(seed, level, max_side, 60) == expect)
                << "seed " << seed << " " << strata_common::simd::name(level);
    }
    set_blend_level(before);
}

// The largest size once: every operation clips and stays inside.
TEST(RandomOperations, LargestSize) {
    const Level before = blend_level();
    pennon_bitmap_test::RecordingRenderer r;
    auto big = *BitmapData::try_new(4096, 4096, true, 0x80402010);
    auto small = *BitmapData::try_new(33, 4096, true, 0xFF00FF00);
    // Clipping the 10 source columns left of 0 moves the destination start from 4090 to 4100, past
    // the width of 4096, so no pixel is left to copy.
    copy_pixels(r, big, small, {-10, -10, 4200, 4200}, 4090, -5, true);
    copy_pixels(r, big, big, {1, 1, 4096, 4096}, 0, 0, true);
    // Only one pixel has a target inside the bitmap: (4095, 0) moves to (0, 4095).
    scroll(r, big, -4095, 4095);
    // The corner is exclusive, so the fill covers 0 to 4094 on both axes and leaves row and column
    // 4095 as a border of other colours that stops the flood fill.
    fill_rect(r, big, {4095, 4095, INT32_MIN, INT32_MIN}, 0xFF123456);
    EXPECT_TRUE(flood_fill(r, big, 0, 0, 0xFF654321));
    EXPECT_EQ(get_pixel32(r, big, 4094, 4094), 0xFF654321u);
    EXPECT_NE(get_pixel32(r, big, 4095, 4095), 0xFF654321u);  // outside the fill, another colour
    set_blend_level(before);
}

}  // namespace
}  // namespace pennon_bitmap::random_ops_test
