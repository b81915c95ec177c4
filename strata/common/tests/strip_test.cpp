// Sparse strips: hand-worked paths, exact area coverage of random paths, and
// equality of every SIMD level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "raster_util.hpp"
#include "strata/common/rect.hpp"
#include "strata/common/strip_generator.hpp"
#include "strata/common/strip_render.hpp"

namespace strata_common::strip_test {
namespace {

using curve::PathEl;
using curve::Point;
using simd::Level;

std::vector<PathEl> polygon(std::initializer_list<Point> pts) {
    std::vector<PathEl> p;
    bool first = true;
    for (Point q : pts) {
        p.push_back(first ? PathEl::move_to(q) : PathEl::line_to(q));
        first = false;
    }
    p.push_back(PathEl::close_path());
    return p;
}

std::string level_name(Level l) { return std::string(simd::name(l)); }

struct Expect {
    std::uint16_t x, y;
    std::uint32_t idx;
    bool gap;
};

void expect_strips(const StripStorage& s, std::initializer_list<Expect> want) {
    ASSERT_EQ(s.strips.size(), want.size());
    std::size_t i = 0;
    for (const Expect& e : want) {
        const Strip& st = s.strips[i++];
        EXPECT_EQ(st.x, e.x) << "strip " << i - 1;
        EXPECT_EQ(st.y, e.y) << "strip " << i - 1;
        EXPECT_EQ(st.alpha_idx(), e.idx) << "strip " << i - 1;
        EXPECT_EQ(st.fill_gap(), e.gap) << "strip " << i - 1;
    }
}

TEST(Strips, RectangleWithPartialTilesOnOneRow) {
    const auto path = polygon({{2, 0}, {14, 0}, {14, 4}, {2, 4}});
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(level_name(level));
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            const auto r = test::fill_path(level, path, 16, 4, rule);
            expect_strips(r.storage, {{0, 0, 0, false}, {12, 0, 16, true}, {0xffff, 0, 32, false}});
            const auto& a = r.storage.alphas;
            ASSERT_EQ(a.size(), 32u);
            for (int c = 0; c < 4; ++c)
                for (int row = 0; row < 4; ++row) {
                    EXPECT_EQ(a[4 * c + row], c < 2 ? 0 : 255);
                    EXPECT_EQ(a[16 + 4 * c + row], c < 2 ? 255 : 0);
                }
        }
    }
}

TEST(Strips, SquareInsideOneTileAndOnTileEdges) {
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(level_name(level));
        const auto r = test::fill_path(level, polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}}), 8, 8, FillRule::NonZero);
        expect_strips(r.storage, {{0, 0, 0, false}, {0xffff, 0, 16, false}});
        const auto e = test::fill_path(level, polygon({{4, 4}, {8, 4}, {8, 8}, {4, 8}}), 12, 12, FillRule::NonZero);
        ASSERT_GE(e.storage.alphas.size(), 16u);
        EXPECT_EQ(e.storage.strips[0].x, 4);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(e.storage.alphas[i], 255);
    }
}

TEST(Strips, CulledRowsBecomeSolidStrips) {
    // Left edge outside the target; right edge beyond it: no tiles at all.
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(level_name(level));
        const auto r =
            test::fill_path(level, polygon({{-10, 0}, {-10, 8}, {30, 8}, {30, 0}}), 20, 8, FillRule::NonZero);
        expect_strips(
            r.storage,
            {{0, 0, 0, false}, {20, 0, 16, true}, {0, 4, 16, false}, {20, 4, 32, true}, {0xffff, 4, 32, false}});
        for (std::uint8_t b : r.storage.alphas) EXPECT_EQ(b, 255);
        for (std::uint8_t b : r.image.px) EXPECT_EQ(b, 255);
    }
}

TEST(Strips, OverlapFollowsFillRule) {
    std::vector<PathEl> two = polygon({{0, 0}, {12, 0}, {12, 12}, {0, 12}});
    const auto second = polygon({{4, 4}, {16, 4}, {16, 16}, {4, 16}});
    two.insert(two.end(), second.begin(), second.end());
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(level_name(level));
        const auto nz = test::fill_path(level, two, 20, 20, FillRule::NonZero);
        const auto eo = test::fill_path(level, two, 20, 20, FillRule::EvenOdd);
        EXPECT_EQ(nz.image.at(6, 6), 255);
        EXPECT_EQ(eo.image.at(6, 6), 0);
        EXPECT_EQ(eo.image.at(2, 2), 255);
        EXPECT_EQ(eo.image.at(14, 14), 255);
        EXPECT_EQ(eo.image.at(18, 18), 0);
    }
}

TEST(Strips, AliasingThresholdGivesOnlyFullOrEmptyBytes) {
    const std::vector<PathEl> tri = polygon({{1.3, 0.7}, {17.2, 3.9}, {6.1, 15.4}});
    for (Level level : simd::supported_levels()) {
        const auto r = test::fill_path(level, tri, 20, 20, FillRule::NonZero, curve::Affine::identity(), 128);
        const auto aa = test::fill_path(level, tri, 20, 20, FillRule::NonZero);
        for (std::size_t i = 0; i < r.image.px.size(); ++i) {
            const std::uint8_t b = r.image.px[i];
            EXPECT_TRUE(b == 0 || b == 255);
            EXPECT_EQ(b, aa.image.px[i] >= 128 ? 255 : 0);
        }
    }
}

TEST(Strips, DegeneratePathsDrawNothing) {
    const std::vector<std::vector<PathEl>> cases = {
        {},
        {PathEl::move_to({3, 3})},
        polygon({{1, 1}, {9, 1}, {15, 1}}),             // zero area, horizontal
        polygon({{5, 1}, {5, 9}, {5, 1}}),              // zero area, vertical
        polygon({{1, 1}, {9, 9}}),                      // there and back
        polygon({{-50, -50}, {-10, -50}, {-10, -10}}),  // wholly above and left
        polygon({{30, 2}, {40, 2}, {40, 9}}),           // wholly right
    };
    for (Level level : simd::supported_levels()) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto r = test::fill_path(level, cases[i], 16, 16, FillRule::NonZero);
            for (std::uint8_t b : r.image.px) EXPECT_EQ(b, 0) << "case " << i;
        }
    }
}

// Random polygons (several subpaths, self-intersecting, partly outside the
// target) against the exact integral of their winding over each pixel.
TEST(Strips, RandomPathsMatchExactAreaCoverage) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-12.0, 52.0);
    const int w = 40, h = 36;
    for (int iter = 0; iter < 60; ++iter) {
        std::vector<PathEl> path;
        const int subpaths = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < subpaths; ++s) {
            const int n = 3 + static_cast<int>(rng() % 6);
            path.push_back(PathEl::move_to({coord(rng), coord(rng)}));
            for (int k = 1; k < n; ++k) {
                // Some edges on exact pixel and tile boundaries.
                if (rng() % 4 == 0)
                    path.push_back(PathEl::line_to({std::floor(coord(rng)), std::floor(coord(rng) / 4) * 4}));
                else path.push_back(PathEl::line_to({coord(rng), coord(rng)}));
            }
            path.push_back(PathEl::close_path());
        }
        const auto area = test::winding_area(test::polygons_of(path), w, h);
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            std::vector<std::uint8_t> first;
            for (Level level : simd::supported_levels()) {
                const auto r = test::fill_path(level, path, w, h, rule);
                // Where the winding changes inside a pixel the rasterizer folds
                // the integral, as the reference does; float rounding may cost 1.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int want = test::expected_byte(area[static_cast<std::size_t>(y) * w + x], rule);
                        ASSERT_NEAR(r.image.at(x, y), want, 1) << "iter " << iter << " rule " << int(rule) << " level "
                                                               << level_name(level) << " at " << x << "," << y;
                    }
                if (first.empty()) {
                    first = r.storage.alphas;
                } else {
                    EXPECT_EQ(r.storage.alphas, first) << "levels differ, iter " << iter;
                }
            }
        }
    }
}

// Draws the band of `bh` rows from row `oy` alone, at its origin as a band
// thread draws it, and checks its bytes against the whole picture's rows;
// gives the tiles the band culled left of the target.
std::size_t band_matches(Level level, std::span<const PathEl> path, const test::Image& whole, int w, int bh, int oy,
                         int iter) {
    StripGenerator gen(w, static_cast<std::uint16_t>(bh), level);
    gen.origin = {0, oy};
    gen.flatten(path, curve::Affine::translate(0, -oy),
                RectU16{0, 0, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(bh)});
    StripStorage part;
    gen.generate_with_clip(std::nullopt, part, FillRule::NonZero, std::nullopt);
    const auto img = test::dense(part.strips, part.alphas, w, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < w; ++x) {
            if (img.at(x, y) == whole.at(x, y + oy)) continue;
            ADD_FAILURE() << "iter " << iter << ", band at " << oy << ", pixel " << x << "," << y + oy << ": "
                          << int(img.at(x, y)) << " against the picture's " << int(whole.at(x, y + oy));
            return gen.tiles.windings.culled;
        }
    return gen.tiles.windings.culled;
}

// A band of the picture drawn alone, at its origin as a band thread draws it,
// gives the picture's own coverage bytes in its rows. Each shape is a wide
// stroke's round end, cut off by the target's left edge: the edge into it
// crosses x = 0 just above a long, nearly level bottom edge, so the part left
// of the target, counted from where that edge crosses, reaches every pixel of
// the row at every coverage.
TEST(Strips, ABandDrawnAtItsOriginGetsThePicturesBytes) {
    std::mt19937 rng(131);
    std::uniform_real_distribution<double> bottom(40.0, 396.0), unit(0.0, 1.0);
    constexpr int w = 400, h = 400, band = 48;
    std::size_t culled_bands = 0;
    for (int iter = 0; iter < 24; ++iter) {
        const double yb = bottom(rng), lean = 0.2 + unit(rng), x_in = 0.01 + 0.05 * unit(rng);
        const auto path = polygon({{-9.5, yb - 20.0},
                                   {w + 4.0, yb - 20.0 - lean},
                                   {w + 4.0, yb - lean},
                                   {x_in, yb},
                                   {-3.0 - unit(rng), yb - 1.0 - 2.0 * unit(rng)}});
        for (Level level : simd::supported_levels()) {
            SCOPED_TRACE(level_name(level));
            const auto whole = test::fill_path(level, path, w, h, FillRule::NonZero);
            for (const int rows_above : {4, 20, 40}) {
                const int oy = std::max(4, (static_cast<int>(yb) / 4) * 4 - rows_above);
                culled_bands += band_matches(level, path, whole.image, w, std::min(band, h - oy), oy, iter);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    // Every band holds the part left of the target.
    EXPECT_EQ(culled_bands, 24u * 3u * simd::supported_levels().size());
}

// Long thin slivers from near the top to near the bottom: a band low in the picture holds
// lines that start far above it, and draws them as the whole picture does.
TEST(Strips, ABandFarBelowALinesStartGetsThePicturesBytes) {
    std::mt19937 rng(1312);
    std::uniform_real_distribution<double> top(0.3, 40.0), low(300.0, 399.0), across(2.0, 398.0), wide(0.3, 3.0);
    constexpr int w = 400, h = 400, band = 48;
    for (int iter = 0; iter < 200; ++iter) {
        const double xa = across(rng), ya = top(rng), xb = across(rng), yb = low(rng), half = wide(rng);
        const double len = std::hypot(xb - xa, yb - ya), nx = -(yb - ya) / len * half, ny = (xb - xa) / len * half;
        const auto path = polygon({{xa + nx, ya + ny}, {xb + nx, yb + ny}, {xb - nx, yb - ny}, {xa - nx, ya - ny}});
        for (Level level : simd::supported_levels()) {
            SCOPED_TRACE(level_name(level));
            const auto whole = test::fill_path(level, path, w, h, FillRule::NonZero);
            for (const int oy : {100, 200, 248, 300, 352}) {
                band_matches(level, path, whole.image, w, std::min(band, h - oy), oy, iter);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

TEST(Strips, HugeCoordinatesStayBounded) {
    const std::vector<std::vector<PathEl>> cases = {
        polygon({{-1e30, -1e30}, {1e30, -1e30}, {1e30, 1e30}, {-1e30, 1e30}}),
        polygon({{-3e9, 5}, {3e9, 7}, {4, 3e9}}),
        polygon({{2, 2}, {1e7, 2.5}, {1e7, 30}, {2, 30}}),
    };
    for (Level level : simd::supported_levels()) {
        const auto full = test::fill_path(level, cases[0], 24, 20, FillRule::NonZero);
        for (std::uint8_t b : full.image.px) EXPECT_EQ(b, 255);
        for (const auto& c : cases) {
            const auto r = test::fill_path(level, c, 24, 20, FillRule::EvenOdd);
            EXPECT_LE(r.storage.alphas.size(), 16u * 6 * 5 + 16u * 5);
        }
        const auto third = test::fill_path(level, cases[2], 24, 20, FillRule::NonZero);
        EXPECT_EQ(third.image.at(10, 10), 255);
        EXPECT_EQ(third.image.at(1, 10), 0);
    }
}

// Random paths with extreme, infinite and NaN coordinates, curves and every
// fill rule: the strip lists stay well formed at every level.
TEST(Strips, ExtremeRandomPathsStayWellFormed) {
    std::mt19937 rng(2024);
    const double specials[] = {0.0,
                               -0.0,
                               1e-30,
                               -1e9,
                               1e9,
                               3e38,
                               -3e38,
                               65535.5,
                               65536.0,
                               -4.0,
                               16383.9,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::nan("")};
    std::uniform_real_distribution<double> near(-20, 80);
    auto coord = [&]() { return rng() % 4 == 0 ? specials[rng() % std::size(specials)] : near(rng); };
    for (int iter = 0; iter < 200; ++iter) {
        std::vector<PathEl> path;
        const int n = 1 + static_cast<int>(rng() % 10);
        for (int k = 0; k < n; ++k) {
            switch (rng() % 5) {
                case 0: path.push_back(PathEl::move_to({coord(), coord()})); break;
                case 1: path.push_back(PathEl::line_to({coord(), coord()})); break;
                case 2: path.push_back(PathEl::quad_to({coord(), coord()}, {coord(), coord()})); break;
                case 3:
                    path.push_back(PathEl::curve_to({coord(), coord()}, {coord(), coord()}, {coord(), coord()}));
                    break;
                default: path.push_back(PathEl::close_path()); break;
            }
        }
        if (rng() % 2) path.insert(path.begin(), PathEl::move_to({near(rng), near(rng)}));
        const int w = 1 + static_cast<int>(rng() % 70), h = 1 + static_cast<int>(rng() % 70);
        for (Level level : simd::supported_levels()) {
            for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
                const auto r = test::fill_path(level, path, w, h, rule);
                const auto& s = r.storage.strips;
                if (s.empty()) {
                    EXPECT_TRUE(r.storage.alphas.empty());
                    continue;
                }
                EXPECT_TRUE(s.back().is_sentinel());
                EXPECT_EQ(s.back().alpha_idx(), r.storage.alphas.size());
                for (std::size_t i = 0; i + 1 < s.size(); ++i) {
                    EXPECT_LE(s[i].alpha_idx(), s[i + 1].alpha_idx());
                    EXPECT_EQ(s[i].y % 4, 0);
                    EXPECT_LE(s[i].y, s[i + 1].y);
                    EXPECT_EQ((s[i + 1].alpha_idx() - s[i].alpha_idx()) % 16, 0u);
                }
            }
        }
    }
}

// A vertical edge exactly on a pixel edge inside a tile, spanning only some
// pixel rows of it: rows it does not span get nothing from it.
TEST(Strips, VerticalEdgesOnPixelEdgesInsideATile) {
    for (Level level : simd::supported_levels()) {
        const auto r =
            test::fill_path(level, polygon({{5, 1.5}, {7, 1.5}, {7, 2.5}, {5, 2.5}}), 8, 4, FillRule::NonZero);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool half = (x == 5 || x == 6) && (y == 1 || y == 2);
                EXPECT_EQ(r.image.at(x, y), half ? 128 : 0) << x << "," << y;
            }
    }
}

TEST(Strips, AlphaIndexBeyond31BitsStops) {
    EXPECT_NO_THROW(Strip::make(0, 0, Strip::MAX_ALPHA_IDX, true));
    EXPECT_ANY_THROW(Strip::make(0, 0, Strip::MAX_ALPHA_IDX + 1, false));
    const Strip s = Strip::make(12, 8, 77, true);
    EXPECT_EQ(s.to_u64(), (std::uint64_t{8} << 48) | (std::uint64_t{12} << 32) | 0x8000'0000u | 77u);
}

// A circle from four cubics, crossing many tile edges, partly outside the
// target: coverage matches the exact area of the lines it was flattened to
// (one byte), and the true circle within the flattening tolerance.
TEST(Strips, CurvedPathCoverage) {
    const double cx = 13.3, cy = 17.6, r = 15.2, k = 0.5522847498 * r;
    const std::vector<PathEl> circle = {PathEl::move_to({cx + r, cy}),
                                        PathEl::curve_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}),
                                        PathEl::curve_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}),
                                        PathEl::curve_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}),
                                        PathEl::curve_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}),
                                        PathEl::close_path()};
    const int w = 36, h = 30;
    // The true circle as a fine polygon.
    test::Polygon fine;
    for (int i = 0; i < 4096; ++i) {
        const double a = 2 * std::numbers::pi * i / 4096;
        fine.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    const auto truth = test::winding_area({fine}, w, h);
    std::vector<std::uint8_t> fallback_alphas;
    for (Level level : simd::supported_levels()) {
        SCOPED_TRACE(level_name(level));
        StripGenerator gen(w, h, level);
        gen.flatten(circle, curve::Affine::identity(), {0, 0, w, h});
        test::Polygon flat;
        for (const Line& l : gen.line_buf) flat.push_back({l.p0.x, l.p0.y});
        const auto exact = test::winding_area({flat}, w, h);
        StripStorage s;
        gen.generate_with_clip(std::nullopt, s, FillRule::EvenOdd, std::nullopt);
        const auto img = test::dense(s.strips, s.alphas, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                ASSERT_NEAR(img.px[i], test::expected_byte(exact[i], FillRule::EvenOdd), 1) << x << "," << y;
                // A chord within the 0.25 px tolerance of the arc moves at most a
                // quarter of a pixel (measured: 47).
                ASSERT_NEAR(img.px[i], test::expected_byte(truth[i], FillRule::EvenOdd), 64) << x << "," << y;
            }
        if (level == Level::Fallback) fallback_alphas = s.alphas;
        if (level == Level::Sse42) {
            EXPECT_EQ(s.alphas, fallback_alphas);
        }
    }
}

}  // namespace
}  // namespace strata_common::strip_test
