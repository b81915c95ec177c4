// Small paths drawn again at another place take the strips kept from an
// earlier draw, moved by whole tiles. Every scene is drawn with the memo and
// without it, on a target at the picture's corner and on one inside a larger
// picture (as a band is). Moved coordinates round differently in float, so
// the pictures may differ by at most 2 levels in a channel, at no more than
// 1 pixel in 100.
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
            c.transform = Affine{{scale, 0, 0, scale, x, y}};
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
                 c.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
                 c.paint = std::array<float, 4>{0.06f, 0.12f, 0.25f, 1.0f};
                 for (int i = 0; i < 12; ++i) {
                     c.transform = Affine{{1, 0, 0, 1, 5 + i * 12.0 + (i % 2) * 0.5, 4 + j * 28.0}};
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
                 c.transform = Affine{{1 + i * 0.01, 0, 0, 1, 3 + i * 3.7, 40 + (i % 5) * 11.3}};
                 c.fill_path(blob().elements());
             }
             c.transform = Affine::identity();
         },
         false},
        {"rings on whole pixels without a clip", [](RenderContext& c) { field_of(c, ring(), 1.0, 0.0); }, false, false},
    };
    return all;
}

std::vector<std::uint8_t> draw(const Case& k, sc::simd::Level level, bool memo, std::array<std::int32_t, 2> origin,
                               std::size_t* found) {
    strata_cpu::path_memo_testing::override_enabled(memo);
    auto ctx = RenderContext::new_with(W, H, 1, level);
    ctx.dispatcher->set_origin(origin[0], origin[1]);
    auto& d = static_cast<SingleThreadedDispatcher&>(*ctx.dispatcher);
    d.clear_path_memo();
    const std::size_t before = d.path_memo_found();
    // The memo works under a clip only: the target less a pixel's border.
    if (k.clipped) {
        BezPath clip;
        clip.move_to({1, 1});
        clip.line_to({W - 1, 1});
        clip.line_to({W - 1, H - 1});
        clip.line_to({1, H - 1});
        clip.close_path();
        ctx.dispatcher->push_clip_path(clip.elements(), sc::FillRule::NonZero, Affine::identity(), std::nullopt);
    }
    k.draw(ctx);
    if (k.clipped) ctx.dispatcher->pop_clip_path();
    std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
    ctx.rasterize(px, ImageRegistry{});
    *found = d.path_memo_found() - before;
    strata_cpu::path_memo_testing::override_enabled(std::nullopt);
    return px;
}

TEST(PathMemo, MovedStripsDrawWhatFreshOnesDraw) {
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
                int worst = 0;
                for (std::size_t i = 0; i < got.size(); i += 4) {
                    int d = 0;
                    for (int ch = 0; ch < 4; ++ch) d = std::max(d, std::abs(int(got[i + ch]) - int(want[i + ch])));
                    differ += d > 0;
                    worst = std::max(worst, d);
                }
                EXPECT_LE(worst, 2) << what;
                EXPECT_LE(differ * 100, got.size() / 4) << what << ": " << differ << " pixels differ";
                EXPECT_GT(std::count_if(want.begin(), want.end(), [](std::uint8_t v) { return v != 0; }), W * H / 8)
                    << what << ": drawn";
            }
        }
    }
}

TEST(PathMemo, PathsReachingPastTheCullOrTooBigOrNotFiniteAreNeverAsked) {
    strata_cpu::PathMemo memo;
    const sc::RectU16 cull{8, 8, 100, 100}, wide{0, 0, 1000, 1000};
    const auto p = ring();
    struct Ask {
        const char* name;
        Affine t;
        std::array<std::int32_t, 2> origin;
        sc::RectU16 cull;
        bool usable;
    };
    const Ask asks[] = {
        {"inside", Affine{{1, 0, 0, 1, 20.25, 34}}, {0, 0}, cull, true},
        {"left edge out", Affine{{1, 0, 0, 1, 7.5, 30}}, {0, 0}, cull, false},
        {"bottom edge out", Affine{{1, 0, 0, 1, 20, 88.5}}, {0, 0}, cull, false},
        {"inside on a band at 40", Affine{{1, 0, 0, 1, 20, 34}}, {0, 40}, cull, true},
        {"band origin off the tile grid", Affine{{1, 0, 0, 1, 20, 34}}, {0, 44 - 2}, cull, false},
        {"as wide as the memo keeps", Affine{{12.8, 0, 0, 1, 260, 40}}, {0, 0}, wide, true},
        {"wider", Affine{{12.9, 0, 0, 1, 260, 40}}, {0, 0}, wide, false},
        {"taller", Affine{{1, 0, 0, 10.9, 300, 300}}, {0, 0}, wide, false},
        {"not finite", Affine{{1, 0, 0, 1, NAN, 30}}, {0, 0}, wide, false},
    };
    for (const Ask& a : asks)
        EXPECT_EQ(memo.ask(p.elements(), a.t, sc::FillRule::NonZero, std::nullopt, a.cull, a.origin).usable, a.usable)
            << a.name;
    // The place within the tile is the key's; the tile is not.
    // The place within the tile is the key's (to 1/4096 pixel); the tile is not.
    auto at = [&](double x, double y, sc::FillRule rule) {
        return memo.ask(p.elements(), Affine{{1, 0, 0, 1, x, y}}, rule, std::nullopt, cull, {0, 0});
    };
    const auto q1 = at(36.25, 34, sc::FillRule::NonZero), q2 = at(44.25, 42, sc::FillRule::NonZero);
    EXPECT_EQ(q1.hash, q2.hash);
    EXPECT_EQ(q2.tile_x - q1.tile_x, 2);
    EXPECT_EQ(q2.tile_y - q1.tile_y, 2);
    EXPECT_NE(q1.hash, at(45.25, 42, sc::FillRule::NonZero).hash) << "another place in the tile";
    EXPECT_NE(q1.hash, at(44.25, 42, sc::FillRule::EvenOdd).hash) << "another rule";
    const auto far = at(36.25 + 4 * 12 + 1e-9, 34 + 4 * 9, sc::FillRule::NonZero);
    EXPECT_EQ(q1.hash, far.hash) << "a remainder off in its last bits";
    EXPECT_EQ(far.tile_x - q1.tile_x, 12);
    const auto up = at(39.99999999, 34, sc::FillRule::NonZero);
    EXPECT_EQ(up.fx, 0.0) << "rounded up to the next tile";
    EXPECT_EQ(up.tile_x, 10);
    EXPECT_NE(q1.hash, at(36.25 + 1.0 / 2048, 34, sc::FillRule::NonZero).hash) << "two steps further";
}

}  // namespace

TEST(PathMemo, ATargetOfManyDifferentPathsStopsAskingUntilTheNext) {
    const auto p = ring();
    const sc::RectU16 cull{0, 0, 400, 400};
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
            const auto q = memo.ask(p.elements(), place(i), sc::FillRule::NonZero, std::nullopt, cull, {0, 0});
            ASSERT_TRUE(q.usable);
            memo.keep(q, p.elements(), place(i), sc::FillRule::NonZero, std::nullopt, strips, alphas, 0);
            if (r.finds_every && (i + 1) % r.finds_every == 0) {
                std::vector<sc::Strip> got;
                std::vector<std::uint8_t> got_alphas;
                ASSERT_TRUE(memo.find(q, p.elements(), place(i), sc::FillRule::NonZero, std::nullopt, got, got_alphas));
                EXPECT_EQ(got, strips);
            }
        }
        EXPECT_EQ(memo.size(), strata_cpu::PathMemo::kTrialKeeps) << r.name;
        EXPECT_EQ(memo.worth_asking(), r.asking) << r.name;
        memo.start_target();
        EXPECT_TRUE(memo.worth_asking()) << r.name << ", next target";
    }
}
