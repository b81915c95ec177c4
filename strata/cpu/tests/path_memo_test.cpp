// Small paths under a clip are stripped in a frame of their own and moved by
// whole tiles, so that the memo, which hands back strips kept from an earlier
// draw, and the band a path falls in change no pixel. Every scene is drawn
// with the memo and without it, on a target at the picture's corner and on
// one inside a larger picture, and in bands of rows against the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "scene_both.hpp"
#include "strata/cpu/dispatcher.hpp"
#include "strata/cpu/path_memo.hpp"

namespace {

using namespace scene_test;
using strata_cpu::ImageRegistry;
using strata_cpu::SingleThreadedDispatcher;

constexpr int W = 160, H = 120;

// The top of the band being drawn: scenes are placed in the picture, and a
// band's transforms are the picture's moved up by it, as a frame's are.
double g_top = 0;
Affine at(double a, double b, double c, double d, double x, double y) { return Affine{{a, b, c, d, x, y - g_top}}; }
Affine shifted() { return at(1, 0, 0, 1, 0, 0); }

// Glyph-like outlines in a 10 x 12 box: a ring of quadratics (two contours,
// the inner one wound the other way), an arch, and a cubic blob.
BezPath ring() {
    BezPath p;
    p.move_to({5, 0});
    p.quad_to({10, 0}, {10, 6});
    p.quad_to({10, 12}, {5, 12});
    p.quad_to({0, 12}, {0, 6});
    p.quad_to({0, 0}, {5, 0});
    p.close_path();
    p.move_to({5, 2});
    p.quad_to({2, 2}, {2, 6});
    p.quad_to({2, 10}, {5, 10});
    p.quad_to({8, 10}, {8, 6});
    p.quad_to({8, 2}, {5, 2});
    p.close_path();
    return p;
}

BezPath arch() {
    BezPath p;
    p.move_to({0, 12});
    p.line_to({0, 3});
    p.quad_to({2.5, 0}, {5.5, 0.2});
    p.quad_to({9.6, 0.5}, {9.6, 5});
    p.line_to({9.6, 12});
    p.line_to({7.7, 12});
    p.line_to({7.7, 5.3});
    p.quad_to({7.5, 2}, {5, 2});
    p.quad_to({1.8, 2.2}, {1.8, 6});
    p.line_to({1.8, 12});
    p.close_path();
    return p;
}

BezPath blob() {
    BezPath p;
    p.move_to({1, 6});
    p.curve_to({1, -1}, {9, -1}, {9.5, 5});
    p.curve_to({10, 13}, {2, 13}, {1, 6});
    p.close_path();
    return p;
}

struct Case {
    std::string name;
    std::function<void(RenderContext&)> draw;
    bool repeats;  // some draw is expected to be found in the memo
    bool clipped = true;
};

// The paths at many places: whole pixels, whole tiles and fractions, some
// reaching past the target's edges, under a scale or not.
void field_of(RenderContext& c, const BezPath& p, double scale, double frac) {
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 11; ++i) {
            c.paint = std::array<float, 4>{0.1f + 0.07f * i, 0.2f, 0.9f - 0.1f * j, i % 3 ? 1.0f : 0.6f};
            const double x = -6 + i * 15.0 + (i % 4) * frac, y = -5 + j * 18.0 + (j % 2) * 0.5;
            c.transform = at(scale, 0, 0, scale, x, y);
            c.fill_path(p.elements());
        }
    c.transform = Affine::identity();
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"rings on whole pixels", [](RenderContext& c) { field_of(c, ring(), 1.0, 0.0); }, true},
        {"arches at quarter pixels, scaled", [](RenderContext& c) { field_of(c, arch(), 1.4, 0.25); }, true},
        {"blobs even-odd at odd fractions",
         [](RenderContext& c) {
             c.fill_rule = sc::FillRule::EvenOdd;
             field_of(c, blob(), 1.0, 0.37);
             c.fill_rule = sc::FillRule::NonZero;
         },
         true},
        {"under one clip per row of places",
         [](RenderContext& c) {
             for (int j = 0; j < 4; ++j) {
                 BezPath clip;
                 clip.move_to({7, 3 + j * 28.0});
                 clip.line_to({150, 3 + j * 28.0});
                 clip.line_to({150, 18 + j * 28.0});
                 clip.line_to({7, 18 + j * 28.0});
                 clip.close_path();
                 c.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, shifted(), std::nullopt);
                 c.paint = std::array<float, 4>{0.06f, 0.12f, 0.25f, 1.0f};
                 for (int i = 0; i < 12; ++i) {
                     c.transform = at(1, 0, 0, 1, 5 + i * 12.0 + (i % 2) * 0.5, 4 + j * 28.0);
                     c.fill_path((i % 3 ? arch() : ring()).elements());
                 }
                 c.transform = Affine::identity();
                 c.dispatcher->pop_clip_path();
             }
         },
         true},
        {"anti-aliasing off",
         [](RenderContext& c) {
             c.aliasing_threshold = 128;
             field_of(c, ring(), 1.0, 0.5);
             c.aliasing_threshold.reset();
         },
         true},
        {"every place different",
         [](RenderContext& c) {
             for (int i = 0; i < 40; ++i) {
                 c.paint = std::array<float, 4>{0.8f, 0.3f, 0.1f, 1.0f};
                 c.transform = at(1 + i * 0.01, 0, 0, 1, 3 + i * 3.7, 40 + (i % 5) * 11.3);
                 c.fill_path(blob().elements());
             }
             c.transform = Affine::identity();
         },
         false},
        {"rings on whole pixels without a clip", [](RenderContext& c) { field_of(c, ring(), 1.0, 0.0); }, false, false},
    };
    return all;
}

// The scene's rows [top, top + height) on a target at `origin` in its picture.
std::vector<std::uint8_t> draw(const Case& k, sc::simd::Level level, bool memo, std::array<std::int32_t, 2> origin,
                               std::size_t* found, int top = 0, int height = H) {
    strata_cpu::path_memo_testing::override_enabled(memo);
    g_top = top;
    auto ctx = RenderContext::new_with(W, static_cast<std::uint16_t>(height), 1, level);
    ctx.dispatcher->set_origin(origin[0], origin[1] + top);
    auto& d = static_cast<SingleThreadedDispatcher&>(*ctx.dispatcher);
    d.clear_path_memo();
    const std::size_t before = d.path_memo_found();
    // The memo works under a clip only: the picture less a pixel's border.
    if (k.clipped) {
        BezPath clip;
        clip.move_to({1, 1});
        clip.line_to({W - 1, 1});
        clip.line_to({W - 1, H - 1});
        clip.line_to({1, H - 1});
        clip.close_path();
        ctx.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, shifted(), std::nullopt);
    }
    k.draw(ctx);
    if (k.clipped) ctx.dispatcher->pop_clip_path();
    std::vector<std::uint8_t> px(std::size_t{W} * height * 4);
    ctx.rasterize(px, ImageRegistry{});
    *found = d.path_memo_found() - before;
    strata_cpu::path_memo_testing::override_enabled(std::nullopt);
    g_top = 0;
    return px;
}

TEST(PathMemo, TheMemoChangesNoPixel) {
    for (const Case& k : cases()) {
        for (auto level : sc::simd::supported_levels()) {
            for (const std::array<std::int32_t, 2> origin : {std::array<std::int32_t, 2>{0, 0}, {512, 256}}) {
                const std::string what = k.name + " at " + std::string(sc::simd::name(level)) + " on a target at " +
                                         std::to_string(origin[0]) + ", " + std::to_string(origin[1]);
                std::size_t found = 0, none = 0;
                const auto want = draw(k, level, false, origin, &none);
                const auto got = draw(k, level, true, origin, &found);
                EXPECT_EQ(none, 0u) << what;
                EXPECT_EQ(found > 0, k.repeats) << what << ": " << found;
                std::size_t differ = 0;
                for (std::size_t i = 0; i < got.size(); i += 4)
                    differ += !std::equal(got.begin() + i, got.begin() + i + 4, want.begin() + i);
                EXPECT_EQ(differ, 0u) << what << ": pixels differ";
                EXPECT_GT(std::count_if(want.begin(), want.end(), [](std::uint8_t v) { return v != 0; }), W * H / 8)
                    << what << ": drawn";
            }
        }
    }
}

// A band's memo starts empty and keeps the first paths of its own rows, and
// paths cross its edges: it still gets the whole picture's bytes.
TEST(PathMemo, ABandGetsTheWholePicturesRows) {
    for (const Case& k : cases()) {
        for (auto level : sc::simd::supported_levels()) {
            std::size_t found = 0;
            const auto whole = draw(k, level, true, {0, 0}, &found);
            for (const int rows : {24, 36}) {
                for (int top = 0; top < H; top += rows) {
                    const int h = std::min(rows, H - top);
                    const auto band = draw(k, level, true, {0, 0}, &found, top, h);
                    std::size_t differ = 0;
                    for (std::size_t i = 0; i < band.size(); ++i)
                        differ += band[i] != whole[std::size_t(top) * W * 4 + i];
                    EXPECT_EQ(differ, 0u)
                        << k.name << " at " << sc::simd::name(level) << ", band at " << top << " of " << h << " rows";
                }
            }
        }
    }
}

TEST(PathMemo, PathsTooBigNotFiniteOrPastTheColumnsAreNotDrawnAlone) {
    strata_cpu::PathMemo memo;
    const auto p = ring();
    struct Ask {
        const char* name;
        Affine t;
        std::array<std::int32_t, 2> origin;
        std::uint16_t width, height;
        bool usable, outside;
    };
    const Ask asks[] = {
        {"inside", Affine{{1, 0, 0, 1, 20.25, 34}}, {0, 0}, 100, 100, true, false},
        {"left edge out", Affine{{1, 0, 0, 1, 2.5, 30}}, {0, 0}, 100, 100, false, false},
        {"right edge out", Affine{{1, 0, 0, 1, 88, 30}}, {0, 0}, 100, 100, false, false},
        {"across the bottom", Affine{{1, 0, 0, 1, 20, 94.5}}, {0, 0}, 100, 100, true, false},
        {"across the top", Affine{{1, 0, 0, 1, 20, -6}}, {0, 0}, 100, 100, true, false},
        {"below", Affine{{1, 0, 0, 1, 20, 108}}, {0, 0}, 100, 100, true, true},
        {"above", Affine{{1, 0, 0, 1, 20, -20}}, {0, 0}, 100, 100, true, true},
        {"inside on a band at 40", Affine{{1, 0, 0, 1, 20, 34}}, {0, 40}, 100, 100, true, false},
        {"band origin off the tile grid", Affine{{1, 0, 0, 1, 20, 34}}, {0, 44 - 2}, 100, 100, false, false},
        {"as wide as the memo keeps", Affine{{12.8, 0, 0, 1, 260, 40}}, {0, 0}, 1000, 1000, true, false},
        {"wider", Affine{{12.9, 0, 0, 1, 260, 40}}, {0, 0}, 1000, 1000, false, false},
        {"taller", Affine{{1, 0, 0, 10.9, 300, 300}}, {0, 0}, 1000, 1000, false, false},
        {"not finite", Affine{{1, 0, 0, 1, NAN, 30}}, {0, 0}, 1000, 1000, false, false},
    };
    for (const Ask& a : asks) {
        const auto q = memo.ask(p.elements(), a.t, sc::FillRule::NonZero, std::nullopt, a.width, a.height, a.origin);
        EXPECT_EQ(q.usable, a.usable) << a.name;
        if (q.usable) {
            EXPECT_EQ(q.outside, a.outside) << a.name;
        }
    }
    // The place within the tile is the key's (to 1/4096 pixel); the tile is not.
    auto at = [&](double x, double y, sc::FillRule rule) {
        return memo.ask(p.elements(), Affine{{1, 0, 0, 1, x, y}}, rule, std::nullopt, 400, 400, {0, 0});
    };
    const auto q1 = at(36.25, 34, sc::FillRule::NonZero), q2 = at(44.25, 42, sc::FillRule::NonZero);
    EXPECT_EQ(q1.hash, q2.hash);
    EXPECT_EQ(q2.tile_x - q1.tile_x, 2);
    EXPECT_EQ(q2.tile_y - q1.tile_y, 2);
    EXPECT_EQ(q2.col0 - q1.col0, 2);
    EXPECT_EQ(q2.row0 - q1.row0, 2);
    EXPECT_EQ(q1.local_x, q2.local_x);
    EXPECT_EQ(q1.local_y, q2.local_y);
    EXPECT_EQ(q1.width, q2.width);
    EXPECT_NE(q1.hash, at(45.25, 42, sc::FillRule::NonZero).hash) << "another place in the tile";
    EXPECT_NE(q1.hash, at(44.25, 42, sc::FillRule::EvenOdd).hash) << "another rule";
    const auto far = at(36.25 + 4 * 12 + 1e-9, 34 + 4 * 9, sc::FillRule::NonZero);
    EXPECT_EQ(q1.hash, far.hash) << "a remainder off in its last bits";
    EXPECT_EQ(far.tile_x - q1.tile_x, 12);
    EXPECT_EQ(far.local_x, q1.local_x) << "drawn alone at the rounded place";
    const auto up = at(39.99999999, 34, sc::FillRule::NonZero);
    EXPECT_EQ(up.fx, 0.0) << "rounded up to the next tile";
    EXPECT_EQ(up.tile_x, 10);
    EXPECT_NE(q1.hash, at(36.25 + 1.0 / 2048, 34, sc::FillRule::NonZero).hash) << "two steps further";
}

// Rows outside the target are left out, and the last kept strip still ends
// where it did.
TEST(PathMemo, PlacingLeavesOutTheRowsOutsideTheTarget) {
    // Three tile rows of the own frame: a 2-tile strip, a 1-tile strip and a gap, a 1-tile strip.
    const std::vector<sc::Strip> local = {sc::Strip::make(4, 0, 0, false), sc::Strip::make(4, 4, 32, false),
                                          sc::Strip::make(16, 4, 48, true), sc::Strip::make(8, 8, 64, false),
                                          sc::sentinel_strip(8, 80)};
    std::vector<std::uint8_t> alphas(80);
    for (std::size_t i = 0; i < alphas.size(); ++i) alphas[i] = static_cast<std::uint8_t>(i);
    strata_cpu::PathMemo::Query q;
    q.col0 = 3;
    q.row0 = -1;  // the frame's first row lands above the target
    std::vector<sc::Strip> got;
    std::vector<std::uint8_t> got_alphas(5, 9);  // what was there stays
    strata_cpu::PathMemo::place(q, {local, alphas}, 1, got, got_alphas);
    const std::vector<sc::Strip> want = {sc::Strip::make(16, 0, 5, false), sc::Strip::make(28, 0, 21, true),
                                         sc::sentinel_strip(0, 37)};
    EXPECT_EQ(got, want);
    ASSERT_EQ(got_alphas.size(), 37u);
    EXPECT_EQ(got_alphas[4], 9);
    EXPECT_EQ(got_alphas[5], 32);
    EXPECT_EQ(got_alphas[36], 63);
    got.clear();
    q.row0 = 5;  // below a target of 5 rows: nothing
    strata_cpu::PathMemo::place(q, {local, alphas}, 5, got, got_alphas);
    EXPECT_TRUE(got.empty());
}

}  // namespace

TEST(PathMemo, ATargetOfManyDifferentPathsStopsAskingUntilTheNext) {
    const auto p = ring();
    const std::vector<sc::Strip> strips = {sc::Strip::make(24, 32, 0, false), sc::sentinel_strip(32, 16)};
    const std::vector<std::uint8_t> alphas(16, 200);
    auto place = [&](int i) { return Affine{{1, 0, 0, 1, 24 + i / 4096.0, 33}}; };
    struct Run {
        const char* name;
        int finds_every;  // a find after every this many keeps; 0 none
        bool asking;
    };
    for (const Run& r :
         {Run{"no finds", 0, false}, Run{"a find every 4 keeps", 4, true}, Run{"a find every 5 keeps", 5, false}}) {
        strata_cpu::PathMemo memo;
        for (int i = 0; i < int(strata_cpu::PathMemo::kTrialKeeps); ++i) {
            EXPECT_TRUE(memo.worth_asking()) << r.name << " at " << i;
            const auto q = memo.ask(p.elements(), place(i), sc::FillRule::NonZero, std::nullopt, 400, 400, {0, 0});
            ASSERT_TRUE(q.usable);
            memo.keep(q, p.elements(), place(i), sc::FillRule::NonZero, std::nullopt, {strips, alphas});
            if (r.finds_every && (i + 1) % r.finds_every == 0) {
                const auto got = memo.find(q, p.elements(), place(i), sc::FillRule::NonZero, std::nullopt);
                ASSERT_TRUE(got);
                EXPECT_TRUE(std::equal(got->strips.begin(), got->strips.end(), strips.begin(), strips.end()));
            }
        }
        EXPECT_EQ(memo.size(), strata_cpu::PathMemo::kTrialKeeps) << r.name;
        EXPECT_EQ(memo.worth_asking(), r.asking) << r.name;
        memo.start_target();
        EXPECT_TRUE(memo.worth_asking()) << r.name << ", next target";
    }
}
