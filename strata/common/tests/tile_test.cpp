// Tile generation, culled windings and tile sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "strata/common/tile.hpp"

namespace strata_common::tile_test {
namespace {

using simd::Level;

// Coordinates are in pixels, the unit make_tiles_analytic_aa takes; it scales them to tiles
// itself.
Line L(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }

// Leaves out the line index, so the expected lists below hold just column, row and winding flag.
struct T {
    std::uint16_t x, y;
    bool winding;
};

// Reads tile_buf directly because get and iter stop on an unsorted buffer; the result is in
// generation order.
std::vector<T> tiles_of(const Tiles& t) {
    std::vector<T> out;
    for (const Tile& tile : t.tile_buf) out.push_back({tile.x, tile.y, tile.winding()});
    return out;
}

// EXPECT_EQ on vectors of T needs this comparison, and the stream operator below prints readable
// tiles when a test fails.
bool operator==(const T& a, const T& b) { return a.x == b.x && a.y == b.y && a.winding == b.winding; }
std::ostream& operator<<(std::ostream& o, const T& t) {
    return o << "(" << t.x << "," << t.y << "," << t.winding << ")";
}

// The second line lies left of the target and would be culled if it were processed, so a false
// result shows that no line was looked at.
TEST(Tiles, EmptyTargetMakesNothing) {
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 8);
        const std::vector<Line> lines = {L(1, 1, 5, 7), L(-5, 0, -5, 8)};
        EXPECT_FALSE(t.make_tiles_analytic_aa(level, lines, 0, 8));
        EXPECT_TRUE(t.tile_buf.empty());
        EXPECT_FALSE(t.make_tiles_analytic_aa(level, lines, 8, 0));
        EXPECT_TRUE(t.tile_buf.empty());
    }
}

// Top and bottom lie on tile row boundaries (y 0 and 8) and span no row, and the right side at x
// 20 is past the target. Only the left side counts: running up, it adds +1 to coarse in both rows.
TEST(Tiles, RectangleWithLeftSideOutside) {
    // (-10, 0)-(20, 8) on 16 x 8, left side running up.
    const std::vector<Line> lines = {L(-10, 0, 20, 0), L(20, 0, 20, 8), L(20, 8, -10, 8), L(-10, 8, -10, 0)};
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 8);
        EXPECT_TRUE(t.make_tiles_analytic_aa(level, lines, 16, 8));
        EXPECT_TRUE(t.tile_buf.empty());
        EXPECT_EQ(t.windings.coarse, (std::vector<std::int16_t>{1, 1}));
        // A culled line crossing the full height of a row is held by coarse alone: each pixel row
        // gets coverage 1 minus the 1 already in coarse.
        for (const auto& p : t.windings.partial) EXPECT_EQ(p, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(t.windings.is_active(0));
        EXPECT_TRUE(t.windings.is_active(1));
        EXPECT_TRUE(t.windings.culled);
    }
}

TEST(Tiles, LineCrossingTheLeftEdge) {
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 12);
        EXPECT_TRUE(t.make_tiles_analytic_aa(level, std::vector<Line>{L(-8, 2, 8, 2.5)}, 16, 12));
        EXPECT_EQ(tiles_of(t), (std::vector<T>{{0, 0, false}, {1, 0, false}, {2, 0, false}}));
        // The left half runs from y 2 to 2.25, downward: winding -1 on pixel row 2.
        EXPECT_EQ(t.windings.partial[0], (std::array<float, 4>{0, 0, -0.25f, 0}));
        // The line starts at y 2, below the top of row 0, so there is no crossing for coarse to
        // count.
        EXPECT_EQ(t.windings.coarse[0], 0);
        EXPECT_TRUE(t.windings.is_active(0));
        EXPECT_FALSE(t.windings.is_active(1));
    }
}

TEST(Tiles, SingleTileAndVerticalLines) {
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 16);
        // y 6 is 1.5 tiles down, inside row 1, so the top edge is not crossed; the next case
        // starts at y 4, exactly on that edge, and is flagged.
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(5, 6, 6.5, 7)}, 16, 16);
        EXPECT_EQ(tiles_of(t), (std::vector<T>{{1, 1, false}}));
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(5, 4, 6.5, 7)}, 16, 16);
        EXPECT_EQ(tiles_of(t), (std::vector<T>{{1, 1, true}}));
        // Starting above the target, the line crosses the top of row 0 as well; starting at y 2 in
        // the next case, it does not.
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(6, -5, 6, 9)}, 16, 16);
        EXPECT_EQ(tiles_of(t), (std::vector<T>{{1, 0, true}, {1, 1, true}, {1, 2, true}}));
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(6, 2, 6, 9)}, 16, 16);
        EXPECT_EQ(tiles_of(t), (std::vector<T>{{1, 0, false}, {1, 1, true}, {1, 2, true}}));
    }
}

TEST(Tiles, SlopedLineFlagsTheTileWhereItEntersEachRow) {
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 16);
        // Down and to the right from (1, 1) to (13, 9): enters row 1 at x 5.5, row 2 at x 11.5.
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(1, 1, 13, 9)}, 16, 16);
        // In tile units x grows by 1.5 per row: 0.25 to 1.375 in row 0, to 2.875 in row 1, to 3.25
        // in row 2. Neighbouring rows share the column where the line passes between them.
        EXPECT_EQ(
            tiles_of(t),
            (std::vector<T>{{0, 0, false}, {1, 0, false}, {1, 1, true}, {2, 1, false}, {2, 2, true}, {3, 2, false}}));
        // The same line upward: the flag goes to the other end of each row's span.
        t.make_tiles_analytic_aa(level, std::vector<Line>{L(13, 9, 1, 1)}, 16, 16);
        // The list is the same as for the downward line: the flag marks where the line crosses a
        // row's top edge, whichever end is p0. Direction shows in the sign of the culled windings,
        // not in the tiles.
        EXPECT_EQ(
            tiles_of(t),
            (std::vector<T>{{0, 0, false}, {1, 0, false}, {1, 1, true}, {2, 1, false}, {2, 2, true}, {3, 2, false}}));
    }
}

// One line is below the target and two are above. The last is also left of it, yet culled stays
// false because the empty row range is found before the left side is considered.
TEST(Tiles, LinesOutsideTheRowsMakeNothing) {
    for (Level level : simd::supported_levels()) {
        Tiles t(level, 16);
        EXPECT_FALSE(t.make_tiles_analytic_aa(
            level, std::vector<Line>{L(1, 17, 9, 30), L(1, -9, 9, -1), L(-9, -9, -1, -1)}, 16, 16));
        EXPECT_TRUE(t.tile_buf.empty());
        EXPECT_FALSE(t.windings.culled);
    }
}

TEST(Tiles, ReadingBeforeSortingStops) {
    Tiles t(Level::Fallback, 8);
    t.make_tiles_analytic_aa(Level::Fallback, std::vector<Line>{L(1, 1, 3, 3)}, 8, 8);
    // Passes only if the panic in get and iter surfaces as an exception.
    EXPECT_ANY_THROW(t.get(0));
    EXPECT_ANY_THROW(t.iter());
    t.sort_tiles(Level::Fallback);
    EXPECT_EQ(t.iter().size(), 1u);
}

TEST(Tiles, WindingsResetOnlyWhenCulled) {
    CulledWindings w(10);
    EXPECT_EQ(w.coarse.size(), 3u);
    EXPECT_EQ(w.active.size(), 1u);
    // Written without setting culled, to show that reset goes by the flag and not by the contents.
    w.coarse[1] = 4;
    w.reset(10);  // nothing culled: left alone
    EXPECT_EQ(w.coarse[1], 4);
    w.culled = true;
    // 200 pixels make 50 tile rows and two words of active bits. Growing keeps the old rows, so
    // the 4 in coarse[1] goes away because culled is set.
    w.reset(200);
    EXPECT_EQ(w.coarse.size(), 50u);
    EXPECT_EQ(w.active.size(), 2u);
    EXPECT_EQ(w.coarse[1], 0);
    EXPECT_FALSE(w.culled);
}

// Both ranges include their upper bound, so 0 puts every tile in one column or row. The line index
// i is unique, which makes all keys distinct and leaves one correct order.
std::vector<Tile> random_tiles(std::mt19937& rng, std::size_t n, std::uint16_t xr, std::uint16_t yr) {
    std::vector<Tile> v;
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(Tile::make(static_cast<std::uint16_t>(rng() % (xr + 1u)),
                               static_cast<std::uint16_t>(rng() % (yr + 1u)), static_cast<std::uint32_t>(i),
                               rng() % 2 == 0));
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

TEST(TileSort, AllStrategiesGiveKeyOrder) {
    std::mt19937 rng(5);
    struct Case {
        std::size_t n;
        std::uint16_t xr, yr;
    };
    // Insertion sort, comparison sort, counting by column, by row, both,
    // one position, a sparse box, and more tiles than counting takes.
    const std::vector<Case> cases = {{0, 3, 3},      {1, 3, 3},      {20, 9, 9},       {25, 9, 9},
                                     {100, 40, 0},   {100, 0, 40},   {500, 30, 20},    {300, 0, 0},
                                     {32, 199, 199}, {2000, 300, 2}, {70000, 100, 100}};
    for (const Case& c : cases) {
        Tiles t(Level::Fallback, 8);
        t.tile_buf = random_tiles(rng, c.n, c.xr, c.yr);
        std::vector<Tile> want = t.tile_buf;
        std::sort(want.begin(), want.end(), [](const Tile& a, const Tile& b) { return a.key() < b.key(); });
        for (Level level : simd::supported_levels()) {
            // Sorting a copy gives each level the same shuffled input.
            Tiles u = t;
            u.sort_tiles(level);
            EXPECT_TRUE(u.sorted);
            EXPECT_EQ(u.tile_buf, want) << "n " << c.n;
        }
    }
}

}  // namespace
}  // namespace strata_common::tile_test
