// Rectangle fast path, strip intersection and union, clip stacks (of one path
// or of parts), bounding boxes and generation modes.
#include <gtest/gtest.h>

#include <random>

#include "raster_util.hpp"
#include "strata/common/clip.hpp"
#include "strata/common/rect.hpp"
#include "strata/common/strip_generator.hpp"
#include "strata/common/strip_union.hpp"

namespace strata_common::clip_rect_test {
namespace {

using curve::Affine;
using curve::PathEl;
using curve::Point;
using simd::Level;

// Turns a point list into one closed subpath: the first point becomes the move, the rest become
// lines. The closing element counts too, so four points give five path elements, a size the clip
// parts below rely on. Points are kept in the order given, which sets the winding.
std::vector<PathEl> polygon(std::initializer_list<Point> pts) {
    std::vector<PathEl> p;
    for (Point q : pts) p.push_back(p.empty() ? PathEl::move_to(q) : PathEl::line_to(q));
    p.push_back(PathEl::close_path());
    return p;
}

// Renders into fresh storage, so alpha indices in the result start at 0 and can be compared with
// fixed numbers.
StripStorage rect_strips(Level level, double x0, double y0, double x1, double y1) {
    StripStorage s;
    rect::render(level, x0, y0, x1, y1, s.strips, s.alphas);
    return s;
}

// Pins exact strips and alphas at each supported SIMD level. A tile is 4 by 4 pixels and stores 16
// alphas column by column, so alpha i belongs to column i / 4 and row i % 4.
TEST(Rect, HandWorkedRectangles) {
    for (Level level : simd::supported_levels()) {
        // The right edge on a tile boundary: the last tile is the full one
        // before it, not an empty tile beyond the rectangle.
        const auto a = rect_strips(level, 0, 0, 8, 8);
        // Two bands of 4 rows, each with a strip for its left tile and one for its right tile,
        // plus the closing sentinel.
        ASSERT_EQ(a.strips.size(), 5u);
        EXPECT_EQ(a.strips[0], Strip::make(0, 0, 0, false));
        // The fill flag is set although the left tile ends at x 4, exactly where this strip
        // starts, so the gap it fills is zero columns wide here.
        EXPECT_EQ(a.strips[1], Strip::make(4, 0, 16, true));
        EXPECT_EQ(a.strips[2], Strip::make(0, 4, 32, false));
        EXPECT_EQ(a.strips[3], Strip::make(4, 4, 48, true));
        // The sentinel's alpha index is the total count, 4 tiles * 16 = 64. A strip's width comes
        // from the next strip's index, (64 - 48) / 4 = 4 columns, so the last real strip needs
        // this entry.
        EXPECT_EQ(a.strips[4], Strip::make(0xffff, 4, 64, false));
        for (int i = 0; i < 32; ++i) EXPECT_EQ(a.alphas[i], 255);
        // Both vertical edges fall within one tile, so a single strip and the sentinel are enough.
        // Columns 1 and 2 are half covered: 0.5 * 255 + 0.5 = 128.
        const auto b = rect_strips(level, 1.5, 0, 2.5, 4);
        ASSERT_EQ(b.strips.size(), 2u);
        const std::uint8_t cols[4] = {0, 128, 128, 0};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(b.alphas[i], cols[i / 4]);
        // A rectangle of zero width or zero height leaves the list wholly empty, without even a
        // sentinel.
        EXPECT_TRUE(rect_strips(level, 3, 3, 3, 9).strips.empty());
        EXPECT_TRUE(rect_strips(level, 3, 3, 9, 3).strips.empty());
        const auto c = rect_strips(level, 0, 2.25, 4, 8);
        // First band partial: rows 0, 1 empty, row 2 at 0.75, row 3 full.
        EXPECT_EQ(c.alphas[0], 0);
        EXPECT_EQ(c.alphas[1], 0);
        // 0.75 * 255 + 0.5 = 191.75, which truncates to 191.
        EXPECT_EQ(c.alphas[2], 191);
        EXPECT_EQ(c.alphas[3], 255);
    }
}

// Checks that the horizontal box is rounded outwards to tiles but gains no extra tile when the
// right edge is already on a boundary: x1 = 12 ends at 12, while 12.01 ends at 16.
TEST(Rect, BoundingBoxEndsAtTheLastTouchedTile) {
    struct Case {
        double x0, y0, x1, y1;
        std::uint16_t bx0, bx1;
    };
    // The last two numbers in each row are the expected box: the left edge rounded down to a
    // multiple of 4 (5 becomes 4) and the right edge rounded up (4.25 becomes 8).
    const Case cases[] = {
        {0, 0, 8, 8, 0, 8},     {1.5, 0, 12, 4, 0, 12}, {2, 1, 4, 3, 0, 4},
        {5, 0, 16, 9.5, 4, 16}, {4, 2, 4.25, 6, 4, 8},  {3, 0, 12.01, 4, 0, 16},
    };
    for (Level level : simd::supported_levels())
        for (const Case& c : cases) {
            const auto s = rect_strips(level, c.x0, c.y0, c.x1, c.y1);
            const auto bb = util::strip_bbox(s.strips);
            // Must be an assertion that stops the test, since the lines below dereference the
            // optional.
            ASSERT_TRUE(bb) << c.x0 << "," << c.x1;
            EXPECT_EQ(bb->x0, c.bx0) << c.x0 << "," << c.x1;
            EXPECT_EQ(bb->x1, c.bx1) << c.x0 << "," << c.x1;
        }
}

TEST(Rect, RandomRectanglesMatchExactCoverage) {
    std::mt19937 rng(77);
    // The range overshoots the 40 pixel target by 6 on both sides, so rectangles may overhang its
    // edges or miss it altogether.
    std::uniform_real_distribution<double> c(-6, 46);
    const int w = 40, h = 40;
    for (int iter = 0; iter < 300; ++iter) {
        double x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
        // Random edges hardly ever land on a tile boundary, so every fifth rectangle gets one. The
        // swap below may turn it into the right edge: x0 = 13.7 snaps to 12, and with x1 = 5 the
        // rectangle becomes 5..12.
        if (iter % 5 == 0) x0 = std::floor(x0 / 4) * 4;
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        const auto base = rect_strips(Level::Fallback, x0, y0, x1, y1);
        for (Level level : simd::supported_levels()) {
            const auto s = rect_strips(level, x0, y0, x1, y1);
            // Levels must agree exactly, in strips as well as alphas. That is why the slower
            // per-pixel check below needs to look at the fallback result alone.
            EXPECT_EQ(s.strips, base.strips);
            EXPECT_EQ(s.alphas, base.alphas);
        }
        const auto img = test::dense(base.strips, base.alphas, w, h);
        // Coverage of the rectangle clipped to the target (f32 like the fast path).
        const float fx0 = float(x0), fx1 = float(x1), fy0 = float(y0), fy1 = float(y1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Overlap of the rectangle with the pixel column x..x+1; it goes negative when
                // they do not meet, hence the clamp to 0. For example, a left edge at 2.25 gives
                // column 2 an overlap of 0.75.
                const float hc = std::max(0.0f, std::min(fx1, x + 1.0f) - std::max(fx0, float(x)));
                const float vc = std::min(1.0f, std::max(0.0f, std::min(fy1, y + 1.0f) - std::max(fy0, float(y))));
                const int want = static_cast<int>(std::min(std::max(hc * vc * 255.0f + 0.5f, 0.0f), 255.0f));
                // One step of slack absorbs differences in float rounding between this formula and
                // the renderer.
                ASSERT_NEAR(img.at(x, y), want, 1)
                    << iter << " at " << x << "," << y << " rect " << x0 << "," << y0 << "," << x1 << "," << y1;
            }
    }
}

// Intersection against a per-pixel reference: (a * b + 255) >> 8 of the two
// dense coverages.
TEST(Intersect, RandomPathsMatchDenseProduct) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> c(-8, 44);
    const int w = 36, h = 36;
    for (int iter = 0; iter < 60; ++iter) {
        auto random_poly = [&] {
            std::vector<PathEl> p;
            const int n = 3 + static_cast<int>(rng() % 5);
            for (int k = 0; k < n; ++k)
                p.push_back(k == 0 ? PathEl::move_to({c(rng), c(rng)}) : PathEl::line_to({c(rng), c(rng)}));
            // The box is a second subpath of the same path. At 30 pixels wide it has at least six
            // whole tiles between its vertical edges, which strips can represent as a fill gap
            // rather than as alphas.
            if (rng() % 3 == 0) {  // add an axis-aligned box for long fill gaps
                const double x = c(rng), y = c(rng);
                const auto box = polygon({{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}});
                p.insert(p.end(), box.begin(), box.end());
            }
            return p;
        };
        const auto pa = random_poly(), pb = random_poly();
        std::vector<std::uint8_t> first;
        for (Level level : simd::supported_levels()) {
            // The two inputs use different fill rules, so self-crossing polygons bring both kinds
            // of interior into the intersection.
            const auto a = test::fill_path(level, pa, w, h, FillRule::NonZero);
            const auto b = test::fill_path(level, pb, w, h, FillRule::EvenOdd);
            StripStorage out;
            intersect(level, {a.storage.strips, a.storage.alphas}, {b.storage.strips, b.storage.alphas}, out);
            const auto img = test::dense(out.strips, out.alphas, w, h);
            for (int i = 0; i < w * h; ++i) {
                // Adding 255 before the shift makes full coverage neutral: 255 with v gives (255 *
                // v + 255) >> 8 = v. Zero stays zero, since 255 >> 8 is 0.
                const int want = (a.image.px[i] * b.image.px[i] + 255) >> 8;
                ASSERT_EQ(img.px[i], want) << "iter " << iter << " pixel " << i % w << "," << i / w;
            }
            // A result with strips must end in a sentinel, while an empty intersection may have no
            // strips at all.
            if (!out.strips.empty()) {
                EXPECT_TRUE(out.strips.back().is_sentinel());
            }
            // The first level's alphas become the reference that later levels have to reproduce
            // byte for byte.
            if (first.empty()) first = out.alphas;
            else EXPECT_EQ(out.alphas, first);
        }
    }
}

TEST(Intersect, HandWorkedCases) {
    for (Level level : simd::supported_levels()) {
        // Identical full rectangles keep their strips and fill gaps.
        const auto r = rect_strips(level, 0, 0, 16, 8);
        StripStorage out;
        intersect(level, {r.strips, r.alphas}, {r.strips, r.alphas}, out);
        EXPECT_EQ(test::dense(out.strips, out.alphas, 16, 8).px, test::dense(r.strips, r.alphas, 16, 8).px);
        // 128 with 128 gives 64; 255 with 255 gives 255.
        const auto half = rect_strips(level, 0, 0, 8, 8.5);  // last band at half coverage
        StripStorage h2;
        intersect(level, {half.strips, half.alphas}, {half.strips, half.alphas}, h2);
        const auto img = test::dense(h2.strips, h2.alphas, 8, 12);
        EXPECT_EQ(img.at(2, 8), 64);
        EXPECT_EQ(img.at(2, 3), 255);
        // Rows that do not overlap: nothing, not even a sentinel.
        const auto top = rect_strips(level, 0, 0, 8, 4), bottom = rect_strips(level, 0, 8, 8, 12);
        StripStorage none;
        intersect(level, {top.strips, top.alphas}, {bottom.strips, bottom.alphas}, none);
        EXPECT_TRUE(none.strips.empty());
        EXPECT_TRUE(none.alphas.empty());
    }
}

TEST(Intersect, FillSpanAfterAGapDoesNotCoverTheGap) {
    // Input 1: one strip of 4 columns at x 0, then a fill up to x 16.
    // Input 2: one strip at x 0, a zero-width strip at x 8, a fill up to x 16.
    // The result must leave x 4..8 empty and cover 8..16.
    std::vector<std::uint8_t> ones(16, 255);
    // The strip at x 16 has the same alpha index as the sentinel, so it has no columns of its own.
    // It exists to carry the fill flag for the span 4..16.
    const std::vector<Strip> a = {Strip::make(0, 0, 0, false), Strip::make(16, 0, 16, true),
                                  Strip::make(0xffff, 0, 16, false)};
    // The strip at x 8 is also without columns, but its flag is false, so it marks 4..8 as empty.
    // The next strip's flag then fills 8..16.
    const std::vector<Strip> b = {Strip::make(0, 0, 0, false), Strip::make(8, 0, 16, false),
                                  Strip::make(16, 0, 16, true), Strip::make(0xffff, 0, 16, false)};
    for (Level level : simd::supported_levels()) {
        StripStorage out;
        intersect(level, {a, ones}, {b, ones}, out);
        const auto img = test::dense(out.strips, out.alphas, 16, 4);
        // The hand-made lists describe one band of 4 rows with uniform alphas, so checking row 1
        // stands for the band.
        for (int x = 0; x < 16; ++x) EXPECT_EQ(img.at(x, 1), (x < 4 || x >= 8) ? 255 : 0) << x;
        // Directly after a strip ending where the fill starts: one fill-gap strip.
        StripStorage joined;
        intersect(level, {a, ones}, {a, ones}, joined);
        // The first strip, one strip that carries the fill, and the sentinel. A separate strip for
        // the start of the fill at x 4 would make this four.
        ASSERT_EQ(joined.strips.size(), 3u);
        EXPECT_EQ(joined.strips[1], Strip::make(16, 0, 16, true));
    }
}

TEST(Unite, RandomPathsMatchDenseSaturatingSum) {
    std::mt19937 rng(57);
    std::uniform_real_distribution<double> c(-8, 44);
    const int w = 36, h = 40;
    for (int iter = 0; iter < 80; ++iter) {
        auto random_poly = [&] {
            std::vector<PathEl> p;
            const int n = 3 + static_cast<int>(rng() % 5);
            for (int k = 0; k < n; ++k)
                p.push_back(k == 0 ? PathEl::move_to({c(rng), c(rng)}) : PathEl::line_to({c(rng), c(rng)}));
            if (rng() % 2 == 0) {  // an axis-aligned box for long fill gaps, either way round
                const double x = c(rng), y = c(rng);
                // The winding matters under the non-zero rule: where the box overlaps the polygon,
                // one direction can cancel the winding number and the other adds to it.
                const auto box = rng() % 2 ? polygon({{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}})
                                           : polygon({{x, y}, {x, y + 20}, {x + 30, y + 20}, {x + 30, y}});
                p.insert(p.end(), box.begin(), box.end());
            }
            return p;
        };
        const auto pa = random_poly(), pb = random_poly();
        const auto a = test::fill_path(Level::Fallback, pa, w, h, FillRule::NonZero);
        // The second input alternates between the fill rules from one iteration to the next, while
        // the first stays non-zero.
        const auto b = test::fill_path(Level::Fallback, pb, w, h, iter % 2 ? FillRule::EvenOdd : FillRule::NonZero);
        StripStorage out;
        unite({a.storage.strips, a.storage.alphas}, {b.storage.strips, b.storage.alphas}, out);
        const auto img = test::dense(out.strips, out.alphas, w, h);
        for (int i = 0; i < w * h; ++i) {
            // The reference is a plain sum capped at 255, so two partial coverages in one pixel
            // add up: 100 and 60 give 160, 200 and 100 give 255.
            const int want = std::min(a.image.px[i] + b.image.px[i], 255);
            ASSERT_EQ(img.px[i], want) << "iter " << iter << " pixel " << i % w << "," << i / w;
        }
        if (!out.strips.empty()) {
            EXPECT_TRUE(out.strips.back().is_sentinel());
        }
        // Either way round, and with itself: the same coverage.
        StripStorage swapped;
        unite({b.storage.strips, b.storage.alphas}, {a.storage.strips, a.storage.alphas}, swapped);
        EXPECT_EQ(test::dense(swapped.strips, swapped.alphas, w, h).px, img.px) << iter;
    }
}

TEST(Unite, HandWorkedCases) {
    // Covered spans of both lists join; a list with nothing adds nothing.
    const auto left = rect_strips(Level::Fallback, 0, 0, 12, 8), right = rect_strips(Level::Fallback, 12, 0, 24, 8);
    StripStorage both;
    unite({left.strips, left.alphas}, {right.strips, right.alphas}, both);
    for (std::uint8_t px : test::dense(both.strips, both.alphas, 24, 8).px) EXPECT_EQ(px, 255);
    StripStorage alone;
    // A list holding just a sentinel stands for no coverage. It needs no alphas, hence the empty
    // second member in the calls below.
    const std::vector<Strip> nothing{sentinel_strip(0, 0)};
    unite({left.strips, left.alphas}, {nothing, {}}, alone);
    EXPECT_EQ(test::dense(alone.strips, alone.alphas, 24, 8).px, test::dense(left.strips, left.alphas, 24, 8).px);
    StripStorage none;
    unite({nothing, {}}, {nothing, {}}, none);
    // Uniting nothing with nothing drops the input sentinels as well, so the output has no strips.
    EXPECT_TRUE(none.strips.empty());
    // Two half-covered pixel rows meeting: each half plus the other half.
    const auto top = rect_strips(Level::Fallback, 0, 0, 8, 4.5), bottom = rect_strips(Level::Fallback, 0, 4.5, 8, 8);
    StripStorage seam;
    unite({top.strips, top.alphas}, {bottom.strips, bottom.alphas}, seam);
    // Row 4 is covered from both sides of the seam at 4.5: 128 + 128 = 256, capped at 255, so no
    // lighter line remains.
    EXPECT_EQ(test::dense(seam.strips, seam.alphas, 8, 8).at(3, 4), 255);
}

TEST(ClipStack, AClipOfPartsCoversWhatAnyPartCoversWhateverItsWinding) {
    // Two squares overlapping in 12..20, one wound each way: as one path under
    // the non-zero rule their overlap cancels, as two parts it is covered.
    const auto a = polygon({{4, 4}, {20, 4}, {20, 20}, {4, 20}});
    const auto b = polygon({{12, 12}, {12, 28}, {28, 28}, {28, 12}});
    std::vector<PathEl> path = a;
    path.insert(path.end(), b.begin(), b.end());
    // Each part gives its number of path elements and its own fill rule. Parts follow one another
    // in the path, so the counts, 5 and 5 here, must add up to its length in the same order.
    const std::vector<ClipPart> parts{{static_cast<std::uint32_t>(a.size()), FillRule::NonZero},
                                      {static_cast<std::uint32_t>(b.size()), FillRule::NonZero}};
    for (Level level : simd::supported_levels()) {
        StripGenerator gen(32, 32, level);
        ClipState one;
        one.push_clip(path, gen, FillRule::NonZero, Affine::identity(), std::nullopt);
        // Pixel 16,16 lies in both squares. Their opposite directions give winding +1 - 1 = 0,
        // which the non-zero rule counts as outside.
        EXPECT_EQ(test::dense(one.context.active()->path.strips, one.context.active()->path.alphas, 32, 32).at(16, 16),
                  0);

        ClipState cs;
        // An outer clip goes in first, so the parts are united with each other and the union is
        // also intersected with the clip beneath it.
        cs.push_clip(polygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), gen, FillRule::NonZero, Affine::identity(),
                     std::nullopt);
        cs.push_clip_parts(path, parts, gen, Affine::identity(), std::nullopt);
        const auto clip = cs.context.active();
        const auto got = test::dense(clip->path.strips, clip->path.alphas, 32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // All edges lie on whole pixels, so coverage is either 0 or 255 and the comparison
                // can be exact.
                const bool in = ((x >= 4 && x < 20 && y >= 4 && y < 20) || (x >= 12 && x < 28 && y >= 12 && y < 28)) &&
                                x < 30 && y < 30;
                ASSERT_EQ(got.at(x, y), in ? 255 : 0) << simd::name(level) << " " << x << "," << y;
            }
        EXPECT_EQ(clip->bbox, util::strip_bbox(clip->path.strips).value());

        // Rebuilt under a shift, the parts stay parts; popping lets them go.
        cs.push_frame(Affine::translate(-4, -4), gen);
        const auto shifted = cs.context.active();
        // The overlap 12..20 moves to 8..16 under the shift, so pixel 12,12 lies inside it. It
        // would be 0 if the rebuild had merged both squares into one non-zero path.
        EXPECT_EQ(test::dense(shifted->path.strips, shifted->path.alphas, 32, 32).at(12, 12), 255);
        cs.pop_frame(gen);
        cs.pop_clip();
        // Popping the clip must remove its part records together with its stack entry; the outer
        // clip was pushed without parts and stays.
        EXPECT_TRUE(cs.parts.empty());
        EXPECT_EQ(cs.context.clip_stack.size(), 1u);
    }
}

TEST(StripBbox, HandWorkedLists) {
    // A lone strip has no successor from which to take its width, so there is no box.
    EXPECT_FALSE(util::strip_bbox(std::vector<Strip>{Strip::make(8, 4, 0, false)}));
    // 32 alphas make 32 / 4 = 8 columns, hence x 8..16; the band at y 4 is 4 rows high, hence
    // 4..8.
    EXPECT_EQ(util::strip_bbox(std::vector<Strip>{Strip::make(8, 4, 0, false), Strip::make(0xffff, 4, 32, false)}),
              (RectU16{8, 4, 16, 8}));
    // The second strip has no columns, yet its fill reaches from 4 to 20, so the box must extend
    // to 20.
    EXPECT_EQ(util::strip_bbox(std::vector<Strip>{Strip::make(0, 0, 0, false), Strip::make(20, 0, 16, true),
                                                  Strip::make(0xffff, 0, 16, false)}),
              (RectU16{0, 0, 20, 4}));
    // A strip without columns or fill covers nothing, so the box is absent rather than empty.
    EXPECT_FALSE(util::strip_bbox(std::vector<Strip>{Strip::make(0, 0, 0, false), Strip::make(0xffff, 0, 0, false)}));
}

// Shows how existing storage is treated. The generator keeps its flattened lines between calls, so
// one flatten serves the repeated generate calls until the line buffer is cleared.
TEST(StripGenerator, GenerationModes) {
    const auto square = polygon({{1, 1}, {7, 1}, {7, 7}, {1, 7}});
    for (Level level : simd::supported_levels()) {
        StripGenerator gen(16, 16, level);
        StripStorage s;
        s.strips.assign(10, Strip::make(0, 0, 0, false));
        s.alphas.assign(160, 7);
        gen.flatten(square, Affine::identity(), {0, 0, 16, 16});
        gen.generate_with_clip(std::nullopt, s, FillRule::NonZero, std::nullopt);
        ASSERT_FALSE(s.strips.empty());
        // In the default mode the ten old strips are replaced, but the 160 old alphas stay and new
        // ones go after them, so the first new strip points at index 160.
        EXPECT_EQ(s.strips.front().alpha_idx(), 160u);
        // The square 1..7 touches four tiles, two across and two down, each with 16 alphas.
        EXPECT_EQ(s.alphas.size(), 160u + 4 * 16);
        const std::size_t path_strips = s.strips.size();

        StripStorage t;
        t.generation_mode = GenerationMode::replace_after(4);
        t.strips.assign(3, Strip::make(0, 0, 0, false));
        gen.generate_with_clip(std::nullopt, t, FillRule::NonZero, std::nullopt);
        // Only 3 strips exist, fewer than the limit of 4, so all of them are kept and the path's
        // strips follow.
        EXPECT_EQ(t.strips.size(), 3 + path_strips);
        t.strips.assign(10, Strip::make(0, 0, 0, false));
        gen.generate_with_clip(std::nullopt, t, FillRule::NonZero, std::nullopt);
        // With 10 strips present, the first 4 are kept and the other 6 make way for the new ones.
        EXPECT_EQ(t.strips.size(), 4 + path_strips);

        StripStorage u;
        u.generation_mode = GenerationMode::append();
        u.strips.assign(2, Strip::make(0, 0, 0, false));
        gen.line_buf.clear();
        gen.generate_with_clip(std::nullopt, u, FillRule::NonZero, std::nullopt);
        // With no lines to render, append mode adds nothing, not even a sentinel.
        EXPECT_EQ(u.strips.size(), 2u);
    }
}

TEST(ClipStack, NestedClipsPopAndRebuild) {
    for (Level level : simd::supported_levels()) {
        StripGenerator gen(32, 32, level);
        ClipState cs;
        const auto outer = polygon({{2, 2}, {30, 2}, {30, 30}, {2, 30}});
        const auto inner = polygon({{10, -5}, {40, 20}, {5, 25}});
        cs.push_clip(outer, gen, FillRule::NonZero, Affine::identity(), std::nullopt);
        // Copies, not references: the storage changes with the next push, and these are compared
        // after the matching pop.
        const auto storage_after_one = cs.context.storage.strips;
        const auto alphas_after_one = cs.context.storage.alphas;
        cs.push_clip(inner, gen, FillRule::NonZero, Affine::identity(), std::nullopt);
        EXPECT_EQ(cs.revision, 2u);
        ASSERT_EQ(cs.context.clip_stack.size(), 2u);
        // The inner clip is the product of both paths.
        const auto clip = cs.context.active();
        ASSERT_TRUE(clip);
        const auto got = test::dense(clip->path.strips, clip->path.alphas, 32, 32);
        const auto a = test::fill_path(level, outer, 32, 32, FillRule::NonZero);
        const auto b = test::fill_path(level, inner, 32, 32, FillRule::NonZero);
        for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(got.px[i], (a.image.px[i] * b.image.px[i] + 255) >> 8) << i;
        EXPECT_EQ(clip->bbox, util::strip_bbox(clip->path.strips).value());

        // Rebuilding with no frames reproduces the same strips.
        const auto before = cs.context.storage.strips;
        const auto before_alphas = cs.context.storage.alphas;
        cs.rebuild_context(gen);
        EXPECT_EQ(cs.context.storage.strips, before);
        EXPECT_EQ(cs.context.storage.alphas, before_alphas);

        // A shifting frame rebuilds under the shift; leaving restores the stack.
        cs.push_frame(Affine::translate(-4, -4), gen);
        const auto shifted = cs.context.active();
        const auto shifted_img = test::dense(shifted->path.strips, shifted->path.alphas, 32, 32);
        EXPECT_EQ(shifted_img.at(20 - 4, 14 - 4), got.at(20, 14));
        cs.pop_frame(gen);
        EXPECT_EQ(cs.context.storage.strips, before);

        cs.pop_clip();
        // One more than after the two pushes: the rebuild, the frame push and pop, and this clip
        // pop raise the revision by one in total.
        EXPECT_EQ(cs.revision, 3u);
        EXPECT_EQ(cs.context.storage.strips, storage_after_one);
        EXPECT_EQ(cs.context.storage.alphas, alphas_after_one);
        // The inner clip's path elements are cut off as well, so a later rebuild starts from the
        // outer path alone.
        EXPECT_EQ(cs.path_elements.size(), outer.size());
        cs.pop_clip();
        EXPECT_TRUE(cs.context.storage.strips.empty());
        // Popping without a matching push must throw, for clips and for frames alike.
        EXPECT_ANY_THROW(cs.pop_clip());
        EXPECT_ANY_THROW(cs.pop_frame(gen));
    }
}

TEST(ClipStack, EmptyClipClipsEverything) {
    for (Level level : simd::supported_levels()) {
        StripGenerator gen(16, 16, level);
        ClipState cs;
        // The triangle lies wholly outside the 16 by 16 target, so the clip covers no pixel and
        // its box is the zero rectangle.
        cs.push_clip(polygon({{40, 40}, {50, 40}, {50, 50}}), gen, FillRule::NonZero, Affine::identity(), std::nullopt);
        EXPECT_EQ(cs.context.clip_stack.back().bbox, (RectU16{}));
        // A clip over the whole target must not reopen the empty one below it, since nested clips
        // intersect.
        cs.push_clip(polygon({{0, 0}, {16, 0}, {16, 16}, {0, 16}}), gen, FillRule::NonZero, Affine::identity(),
                     std::nullopt);
        const auto clip = cs.context.active();
        StripStorage drawn;
        // Flattening culls against the active clip's box, and generation then applies the clip
        // itself; the drawn square must vanish after both steps.
        gen.flatten(polygon({{0, 0}, {16, 0}, {16, 16}, {0, 16}}), Affine::identity(), clip->bbox);
        gen.generate_with_clip(std::nullopt, drawn, FillRule::NonZero, clip);
        for (std::uint8_t px : test::dense(drawn.strips, drawn.alphas, 16, 16).px) EXPECT_EQ(px, 0);
    }
}

}  // namespace
}  // namespace strata_common::clip_rect_test
