// The strip-rasterizer handler's decisions: snapping and cropping of bitmaps,
// the mask state machine and clip rectangles, markers and runs, blend group
// routing, manual compositing, paints and kept ramps, culling, stroke widths,
// line snapping and the thin stroke feeder.
#include <gtest/gtest.h>

#include <cmath>

#include "base/switches.hpp"
#include "render/software/bitmaps/tint.hpp"
#include "render/software/strip/manual_blend.hpp"
#include "render/software/strip/thin_stroke.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace sdraw_test::sdraw_test_cases {
namespace {

using prs::strata::MaskKind;

// A handler over a fresh context of w × h.
struct Handler {
    // Declared before h, which is given a pointer to it, so it is built first and destroyed last.
    // For the same reason a Handler should not be copied or moved.
    std::set<std::string> warned;
    SDraw h;
    Handler(int w, int hgt, bool transparent = false, sc::simd::Level level = sc::simd::detect())
        : h(strata_cpu::RenderContext::new_with(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(hgt), 0,
                                                level),
            prs::strata::Refs{nullptr, &warned, {0, level}}, 0, 0, static_cast<std::uint32_t>(w),
            static_cast<std::uint32_t>(hgt), 2, transparent, transparent ? 2 : 0) {}
    strata_cpu::SingleThreadedDispatcher& dispatcher() {
        return static_cast<strata_cpu::SingleThreadedDispatcher&>(*h.ctx.dispatcher);
    }
    std::vector<std::uint8_t> pixels() {
        h.close_run();
        const auto pm = prs::strata::rasterize_picture(h.ctx);
        std::vector<std::uint8_t> out(pm->buf.size() * 4);
        std::memcpy(out.data(), pm->buf.data(), out.size());
        return out;
    }
};

std::array<std::uint8_t, 4> at(const std::vector<std::uint8_t>& px, int w, int x, int y) {
    const auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

pr::ShapeHandle square(double size, swf::Color c = {0, 0, 0, 255}) {
    return shape({{rect_path(0, 0, size, size), color_source(c.r, c.g, c.b, c.a)}});
}

// The blue shape comes after the erase group, which is combined by hand in a separate picture, so
// it shows that the tier's threshold is still in force once drawing goes on.
TEST(SDraw, TheLowTierDrawsWithoutAntiAliasingAlsoAfterAManualBlend) {
    pr::CommandList list;
    list.render_shape(shape({{blob(0, 0, 13.3), color_source(200, 30, 30)}}),
                      transform(matrix(1, 0.3f, -0.2f, 1, 20, 20)));
    pr::CommandList group;
    group.render_shape(shape({{blob(0, 0, 7.7), color_source(0, 0, 0)}}), transform(translate(24, 22)));
    list.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Erase, nullptr}, {{0}, {800}, {0}, {800}});
    list.render_shape(shape({{blob(0, 0, 5.2), color_source(30, 30, 200)}}), transform(translate(12, 30)));
    for (const std::uint8_t tier : {0, 2}) {
        pr::CommandList copy = list;
        const auto px = draw(std::move(copy), 40, 40, {.quality = tier, .transparent = true});
        std::size_t partial = 0, erased = 0;
        // Starts at 3 to step through the alpha bytes. i / 4 is the pixel, its remainder by 40 the
        // column and its quotient the row. The window around (24, 22) holds 9 by 9 = 81 pixels
        // inside the erasing blob, and more than 40 of them must be empty.
        for (std::size_t i = 3; i < px.size(); i += 4) {
            partial += px[i] != 0 && px[i] != 255;
            erased += px[i] == 0 && std::abs(static_cast<int>(i / 4 % 40) - 24) < 5 &&
                      std::abs(static_cast<int>(i / 4 / 40) - 22) < 5;
        }
        if (tier == 0) EXPECT_EQ(partial, 0u);
        else EXPECT_GT(partial, 20u);
        EXPECT_GT(erased, 40u) << int{tier};
    }
}

TEST(SDraw, TranslationsSnapToWholePixelsHalvesAwayFromZero) {
    // Twips in and out, 20 to the pixel: 30 is 1.5 px and goes to 40, 29 is 1.45 px and goes to
    // 20, 9 falls to 0. The two extreme values lie 7 twips from a multiple of 20 and go toward
    // zero, without overflowing.
    const struct {
        std::int32_t in, out;
    } cases[] = {{30, 40},
                 {-30, -40},
                 {10, 20},
                 {-10, -20},
                 {9, 0},
                 {29, 20},
                 {2147483647, 2147483640},
                 {-2147483647, -2147483640}};
    for (const auto& c : cases) EXPECT_EQ(prs::strata::snap_twips(c.in), c.out) << c.in;
}

TEST(SDraw, AutoSnappingDrawsNearlyUnscaledBitmapsOnWholePixels) {
    // A 2 × 1 bitmap with a = 1.0004, d = 0.9996 at 1.5 px lands on pixels 2 and 3 exactly.
    const auto bm = bitmap(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}});
    pr::CommandList list;
    // 1.5 px is 30 twips, which snaps to 40, or 2 px. Left unsnapped, the bitmap would span about
    // 1.5 to 3.5, with its outer edges halfway across pixels 1 and 3.
    list.render_bitmap(bm, transform(matrix(1.0004f, 0, 0, 0.9996f, 1.5, 2)), false, pr::PixelSnapping::Auto,
                       pr::PixelRegion::for_whole_size(2, 1));
    const auto px = draw(std::move(list), 8, 4);
    EXPECT_EQ(at(px, 8, 1, 2)[3], 0);
    EXPECT_EQ(at(px, 8, 2, 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(px, 8, 3, 2), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(at(px, 8, 4, 2)[3], 0);
}

TEST(SDraw, ABitmapRegionDrawsItsOwnPixelsFromTheDrawsOrigin) {
    // A 4 × 2 bitmap of four columns; the region (2, 0)..(4, 2) is its right half.
    const std::array<std::uint8_t, 4> c0{255, 0, 0, 255}, c1{0, 255, 0, 255}, c2{0, 0, 255, 255},
        c3{255, 255, 255, 255};
    const auto bm = bitmap(4, 2, {c0, c1, c2, c3, c0, c1, c2, c3});
    pr::CommandList list;
    // The region reads left, top, right, bottom. Its first column, c2, lands at x = 1, where the
    // translation points, and not at x = 3, where it would be if the whole bitmap were placed
    // there.
    list.render_bitmap(bm, transform(translate(1, 1)), false, pr::PixelSnapping::Never, pr::PixelRegion{2, 0, 4, 2});
    const auto px = draw(std::move(list), 8, 4);
    EXPECT_EQ(at(px, 8, 0, 1)[3], 0);
    EXPECT_EQ(at(px, 8, 1, 1), c2);
    EXPECT_EQ(at(px, 8, 2, 1), c3);
    EXPECT_EQ(at(px, 8, 1, 2), c2);
    EXPECT_EQ(at(px, 8, 3, 1)[3], 0);
}

TEST(SDraw, IntegerBitmapDrawsAreCroppedToTheirDrawnBoxUnlessAlphaIsAdded) {
    // A 100 × 100 bitmap whose only drawn pixels lie in (10, 10)..(20, 20).
    std::vector<std::array<std::uint8_t, 4>> px(100 * 100, {0, 0, 0, 0});
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) px[y * 100 + x] = {0, 255, 0, 255};
    const auto bm = bitmap(100, 100, px);
    auto& sb = prs::soft_bitmap(bm);
    auto surface = prs::raster::Surface::from_bytes(100, 100, [&] {
        std::vector<std::uint8_t> b;
        for (const auto& p : px) b.insert(b.end(), p.begin(), p.end());
        return b;
    }());
    // Hands over the same pixels together with the box they were drawn in, right and bottom
    // exclusive, which is what the crop has to go by.
    sb.set_filtered(std::move(*surface), std::array<std::uint32_t, 4>{10, 10, 20, 20});
    for (const bool alpha_add : {false, true}) {
        Handler h(200, 200);
        // An alpha add of 1 makes clear pixels visible, so a crop would then lose part of the
        // picture. The multipliers of 256 change nothing.
        const auto ct = color_transform({256, 256, 256, 256}, {0, 0, 0, static_cast<std::int16_t>(alpha_add ? 1 : 0)});
        h.h.render_bitmap(bm, transform(translate(7, 3), ct), false, pr::PixelSnapping::Never,
                          pr::PixelRegion::for_whole_size(100, 100));
        // The fill covers device x 12..28, y 8..24 when cropped (R = (5, 5, 21, 21)).
        auto& rec = h.dispatcher().recorder;
        ASSERT_EQ(rec.draws.size(), 1u);
        const auto out = h.pixels();
        EXPECT_EQ(at(out, 200, 20, 15), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
        // Undrawn pixels just outside the crop: transparent either way, but with
        // an alpha add they are drawn (alpha 1).
        EXPECT_EQ(at(out, 200, 50, 50)[3], static_cast<std::int16_t>(alpha_add ? 1 : 0)) << alpha_add;
        // Device (11, 7) is bitmap pixel (4, 4), one step outside the cropped rectangle that
        // begins at (5, 5).
        EXPECT_EQ(at(out, 200, 11, 7)[3], static_cast<std::int16_t>(alpha_add ? 1 : 0)) << alpha_add;
    }
}

TEST(SDraw, ClipMaskStateMachineAndClipRectangles) {
    Handler t(100, 100);
    SDraw& h = t.h;
    h.push_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Collecting);
    h.draw_rect({0, 0, 0, 255}, matrix(40, 0, 0, 30, 10, 20));
    EXPECT_EQ(h.mask.path.size(), 5u);  // the unit square's outline, nothing drawn
    EXPECT_TRUE(t.dispatcher().recorder.draws.empty());
    h.activate_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Off);
    ASSERT_EQ(h.clip_rects.size(), 1u);
    EXPECT_EQ(h.clip_rects[0], (std::array<double, 4>{10, 20, 50, 50}));
    // A mask nested in the content clips to the intersection.
    h.push_mask();
    // This mask covers x 30 to 130 and y 0 to 100; cut with the outer (10, 20, 50, 50) it leaves
    // (30, 20, 50, 50).
    h.render_shape(square(100), transform(translate(30, 0)));
    h.activate_mask();
    ASSERT_EQ(h.clip_rects.size(), 2u);
    EXPECT_EQ(h.clip_rects[1], (std::array<double, 4>{30, 20, 50, 50}));
    EXPECT_EQ(h.open_layers, 2u);
    // From here to the pop the mask's shapes are sent a second time. They must neither draw nor
    // add to an outline, so the handler skips them.
    h.deactivate_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Skipping);
    h.render_shape(square(100), transform(translate(30, 0)));  // ignored while skipping
    h.pop_mask();
    h.deactivate_mask();
    h.draw_rect({0, 0, 0, 255}, matrix(40, 0, 0, 30, 10, 20));
    h.pop_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Off);
    EXPECT_TRUE(h.clip_rects.empty());
    EXPECT_EQ(h.open_layers, 0u);
    EXPECT_TRUE(t.dispatcher().recorder.draws.empty());
    // Activate without a PushMask, and PopMask while off, change nothing.
    h.activate_mask();
    h.pop_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Off);
    EXPECT_TRUE(h.clip_rects.empty());
}

TEST(SDraw, AMaskThatDrawsNothingClipsEverythingAway) {
    Handler t(60, 60);
    SDraw& h = t.h;
    h.push_mask();
    h.activate_mask();
    ASSERT_EQ(h.clip_rects.size(), 1u);
    // An empty outline gives an empty rectangle, not an absent one; with no rectangle at all the
    // content would go unclipped.
    EXPECT_EQ(h.clip_rects[0], (std::array<double, 4>{0, 0, 0, 0}));
    h.draw_rect({255, 0, 0, 255}, matrix(60, 0, 0, 60, 0, 0));
    h.render_shape(square(20), transform(translate(20, 20)));  // culled by the empty clip rectangle
    h.deactivate_mask();
    h.pop_mask();
    const auto px = t.pixels();
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), static_cast<long>(px.size()));
}

TEST(SDraw, MaskNestedInAMaskDefinitionAddsItsOutlineAndLeavesItsContentOut) {
    Handler t(100, 100);
    SDraw& h = t.h;
    h.push_mask();
    h.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 10, 0, 0));
    h.push_mask();  // nested: its mask shapes join the outer outline
    h.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 10, 50, 50));
    h.activate_mask();
    // In a plain mask, activation leads to Off and content is drawn. Inside another mask's
    // definition the content is no part of the outline, so it is skipped, and deactivation returns
    // to Collecting.
    EXPECT_EQ(h.mask.kind, MaskKind::Skipping);
    h.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 10, 80, 0));  // masked content: left out
    h.deactivate_mask();
    EXPECT_EQ(h.mask.kind, MaskKind::Collecting);
    h.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 10, 50, 50));
    h.pop_mask();
    // Three outlines of five elements: the first square and the nested mask's square twice, before
    // its activation and after its deactivation. The content square at (80, 0) is missing.
    EXPECT_EQ(h.mask.path.size(), 15u);
    h.activate_mask();
    ASSERT_EQ(h.clip_rects.size(), 1u);
    EXPECT_EQ(h.clip_rects[0], (std::array<double, 4>{0, 0, 60, 60}));
}

TEST(SDraw, Stage3DWarnsOncePerFrontAndDrawsNothing) {
    Handler t(10, 10);
    const auto bm = bitmap(1, 1, {{255, 255, 255, 255}});
    t.h.render_stage3d(bm, transform(translate(0, 0)));
    t.h.render_stage3d(bm, transform(translate(0, 0)));
    EXPECT_EQ(t.warned, (std::set<std::string>{"Stage3D"}));
    EXPECT_TRUE(t.dispatcher().recorder.draws.empty());
}

// Two silhouettes of one flat colour, then one of another.
TEST(SDraw, RunsOfFlatColouredShapesShareOneLayerUntilAnotherCommand) {
    Handler t(50, 50);
    SDraw& h = t.h;
    // Colour multipliers of 0 throw away the shape's own colour and the adds replace it, so black
    // squares come out white or red; alpha keeps its factor of 256, which is 1.
    const auto white = color_transform({0, 0, 0, 256}, {255, 255, 255, 0});
    const auto red = color_transform({0, 0, 0, 256}, {255, 0, 0, 0});
    h.render_shape(square(10), transform(translate(0, 0), white));
    ASSERT_TRUE(h.run_layer);
    const auto key = *h.run_layer;
    h.render_shape(square(10), transform(translate(10, 0), white));
    EXPECT_EQ(h.run_layer, key);
    // Inside a run coverage adds up. Two shapes that each cover half of a shared edge pixel fill
    // it, 0.5 + 0.5 = 1, where source-over would leave 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_EQ(h.ctx.blend_mode.compose, sc::Compose::PlusLighter);
    EXPECT_EQ(t.dispatcher().recorder.layers.size(), 1u);
    h.render_shape(square(10), transform(translate(20, 0), red));
    EXPECT_NE(h.run_layer, key);
    EXPECT_EQ(t.dispatcher().recorder.layers.size(), 2u);
    // The part-list head marker keeps the run; the run-break marker ends it.
    h.blend({}, {}, prs::strata::PART_HEAD);
    EXPECT_TRUE(h.run_layer);
    EXPECT_EQ(h.strip_class, 1);
    h.blend({}, {}, prs::strata::RUN_BREAK);
    EXPECT_FALSE(h.run_layer);
    EXPECT_FALSE(t.dispatcher().has_layers());
    // A list that ends in a run leaves the layer to the caller.
    h.render_shape(square(10), transform(translate(0, 20), white));
    EXPECT_TRUE(h.ctx.dispatcher->has_layers());
    // Any colour multiplier ends the chance of a run, whatever the adds.
    EXPECT_EQ(prs::strata::shape_run(0, static_cast<const prs::ShapeData&>(*square(5)),
                                     color_transform({0, 1, 0, 256}, {255, 255, 255, 0})),
              0u);
}

TEST(SDraw, BlendGroupsTakeALayerOnlyWhenTheyNeedOne) {
    // Blend layers recorded (black silhouettes walked in place open their run layer, a normal one).
    const struct {
        const char* name;
        pr::BlendMode mode;
        swf::ColorTransform ct;
        std::size_t layers;
        sc::BlendMode first;
    } cases[] = {
        {"normal in place", pr::BlendMode::Normal, {}, 0, {}},
        {"black darken in place", pr::BlendMode::Darken, color_transform({0, 0, 0, 256}, {0, 0, 0, 0}), 1, {}},
        {"green darken layered",
         pr::BlendMode::Darken,
         color_transform({0, 1, 0, 256}, {0, 0, 0, 0}),
         1,
         {sc::Mix::Darken, sc::Compose::SrcOver}},
        {"multiply layered", pr::BlendMode::Multiply, {}, 1, {sc::Mix::Multiply, sc::Compose::SrcOver}},
        {"layer layered", pr::BlendMode::Layer, {}, 1, {}},
    };
    // A black silhouette under Darken can be drawn in place, with just its run's layer. A green
    // multiplier of 1, which is 1/256, means the shape no longer counts as a silhouette, and the
    // group needs a Darken layer.
    for (const auto& c : cases) {
        Handler t(40, 40);
        pr::CommandList group;
        group.render_shape(square(10), transform(translate(0, 0), c.ct));
        t.h.blend(std::move(group), pr::RenderBlendMode{c.mode, nullptr}, {{0}, {800}, {0}, {800}});
        t.h.close_run();
        const auto& layers = t.dispatcher().recorder.layers;
        ASSERT_EQ(layers.size(), c.layers) << c.name;
        if (!layers.empty()) {
            EXPECT_EQ(layers[0].props.blend_mode, c.first) << c.name;
        }
        EXPECT_EQ(t.h.open_layers, 0u) << c.name;
    }
    EXPECT_EQ(prs::strata::blend_layer(pr::BlendMode::Subtract),
              (sc::BlendMode{sc::Mix::Difference, sc::Compose::Dest}));
    EXPECT_EQ(prs::strata::blend_layer(pr::BlendMode::Invert), (sc::BlendMode{sc::Mix::Exclusion, sc::Compose::Dest}));
    EXPECT_EQ(prs::strata::blend_layer(pr::BlendMode::Add), (sc::BlendMode{sc::Mix::Normal, sc::Compose::Plus}));
}

TEST(SDraw, EraseGroupsActOnlyOnTargetsWithTheirOwnAlpha) {
    // On an opaque target the erase must leave alpha at 255; on one with its own alpha the left
    // ten columns are cut out. The bounds of 400 twips are the whole 20 pixels.
    for (const bool transparent : {false, true}) {
        Handler t(20, 20, transparent);
        t.h.draw_rect({255, 0, 0, 255}, matrix(20, 0, 0, 20, 0, 0));
        pr::CommandList group;
        group.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 20, 0, 0));
        t.h.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Erase, nullptr}, {{0}, {400}, {0}, {400}});
        const auto px = t.pixels();
        EXPECT_EQ(at(px, 20, 5, 5)[3], transparent ? 0 : 255) << transparent;
        EXPECT_EQ(at(px, 20, 15, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << transparent;
    }
}

TEST(SDraw, AManualBlendKeepsTrackingWhatIsDrawn) {
    // The picture drawn back covers the target: a tracked box must not be lost.
    Handler t(20, 20, true);
    t.h.ctx.dispatcher->track_drawn();
    t.h.draw_rect({255, 0, 0, 255}, matrix(4, 0, 0, 4, 0, 0));
    pr::CommandList group;
    group.draw_rect({0, 0, 0, 255}, matrix(2, 0, 0, 2, 0, 0));
    t.h.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Erase, nullptr}, {{0}, {400}, {0}, {400}});
    // The squares alone reach to 4 pixels. The blend writes its combined picture back over the
    // target, so the box must grow to 20 by 20 rather than stay or be lost.
    const auto box = t.h.ctx.dispatcher->drawn();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x1, 20);
    EXPECT_EQ(box->y1, 20);
    const auto px = t.pixels();
    EXPECT_EQ(at(px, 20, 1, 1)[3], 0);
    EXPECT_EQ(at(px, 20, 3, 3), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(SDraw, AGroupHoldingAnEraseIsDrawnInItsOwnPicture) {
    // Multiply(group: blue square, Erase(left half)) over red: the erase cuts
    // the group's square only; the red backdrop stays.
    Handler t(20, 20);
    t.h.draw_rect({255, 0, 0, 255}, matrix(20, 0, 0, 20, 0, 0));
    pr::CommandList group, erase;
    group.draw_rect({0, 0, 255, 255}, matrix(20, 0, 0, 20, 0, 0));
    erase.draw_rect({0, 0, 0, 255}, matrix(10, 0, 0, 20, 0, 0));
    group.blend(std::move(erase), pr::RenderBlendMode{pr::BlendMode::Erase, nullptr}, {{0}, {200}, {0}, {400}});
    // The target itself is opaque, where an erase does nothing. It works here because the group is
    // drawn into a picture of its own that starts out clear and has alpha.
    t.h.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Multiply, nullptr}, {{0}, {400}, {0}, {400}});
    const auto px = t.pixels();
    // On the left the group is empty after the erase and red shows unchanged. On the right blue
    // times red is 0 in each channel, so the result is opaque black.
    EXPECT_EQ(at(px, 20, 5, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(px, 20, 15, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST(SDraw, ManualLayersFollowTheGroupBoundsWithATwoPixelMargin) {
    // The group's content covers the target, but only what its bounds admit is drawn.
    const struct {
        // With the margin of two pixels, bounds from 20.4 admit x from 18.4, so column 19 is drawn
        // and column 10 is not. Bounds from 25 admit x from 23, beyond the 20-pixel target.
        double x_min_px;
        bool drawn;
    } cases[] = {{20.4, true}, {25, false}};
    for (const auto& c : cases) {
        Handler t(20, 20, true);
        pr::CommandList group, erase;
        group.draw_rect({0, 255, 0, 255}, matrix(20, 0, 0, 20, 0, 0));
        // The erase lies outside the target and removes nothing; its presence is what has the
        // Multiply group combined by hand.
        erase.draw_rect({0, 0, 0, 255}, matrix(1, 0, 0, 1, 100, 100));
        group.blend(std::move(erase), pr::RenderBlendMode{pr::BlendMode::Erase, nullptr}, {{0}, {400}, {0}, {400}});
        const auto x = static_cast<std::int32_t>(c.x_min_px * 20);
        t.h.blend(std::move(group), pr::RenderBlendMode{pr::BlendMode::Multiply, nullptr},
                  {{x}, {x + 200}, {0}, {400}});
        const auto px = t.pixels();
        EXPECT_EQ(at(px, 20, 19, 5)[3], c.drawn ? 255 : 0) << c.x_min_px;
        EXPECT_EQ(at(px, 20, 10, 5)[3], 0) << c.x_min_px;
    }
}

TEST(SDraw, ManualCombinationFollowsFlashsArithmetic) {
    using M = pr::BlendMode;
    // Pixels are premultiplied. Add saturates: 200 + 100 becomes 255. Screen is a + b - a * b /
    // 255: 128 + 128 - 64.25 rounds to 192. Alpha scales the backdrop by the source alpha, 100 *
    // 128 / 255 giving 50, but a source alpha of 0 leaves the backdrop alone instead of clearing
    // it. Erase scales by what remains, so 255 clears and 0 keeps.
    const struct {
        M mode;
        std::array<std::uint8_t, 4> src, back, out;
    } cases[] = {
        {M::Add, {200, 0, 0, 200}, {100, 0, 0, 255}, {255, 0, 0, 255}},
        {M::Screen, {128, 0, 0, 128}, {128, 64, 0, 255}, {192, 64, 0, 255}},
        {M::Alpha, {0, 0, 0, 0}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {M::Alpha, {0, 0, 0, 128}, {255, 100, 0, 255}, {128, 50, 0, 128}},
        {M::Erase, {0, 0, 0, 255}, {255, 100, 0, 255}, {0, 0, 0, 0}},
        {M::Erase, {0, 0, 0, 0}, {255, 100, 0, 255}, {255, 100, 0, 255}},
    };
    for (const auto& c : cases) {
        auto back = c.back;
        prs::strata::combine(back, c.src, c.mode);
        EXPECT_EQ(back, c.out) << static_cast<int>(c.mode);
    }
    // The switch counts as on when it is set at all, whatever its value, since the result is
    // compared with nullptr and not read.
    EXPECT_EQ(prs::raster::is_manual_blend(), pennon::read_switch("PENNON_EXACT_BLEND") != nullptr);
}

TEST(SDraw, HasAlphaOrEraseLooksIntoNormalAndShaderGroupsOnly) {
    using M = pr::BlendMode;
    auto group = [](M mode, pr::CommandList inner) {
        pr::CommandList l;
        l.blend(std::move(inner), pr::RenderBlendMode{mode, nullptr}, {});
        return l;
    };
    const auto erase = group(M::Erase, {});
    EXPECT_TRUE(prs::strata::has_alpha_or_erase(erase.commands()[0]));
    EXPECT_TRUE(prs::strata::has_alpha_or_erase(group(M::Normal, erase).commands()[0]));
    // A Multiply group holding an erase gets its own picture, so the erase does not reach the
    // parent's target and must not count for the parent.
    EXPECT_FALSE(prs::strata::has_alpha_or_erase(group(M::Multiply, erase).commands()[0]));
    EXPECT_FALSE(prs::strata::has_alpha_or_erase(group(M::Normal, {}).commands()[0]));
}

TEST(SDraw, SolidAndGradientPaintsAndTheirTransforms) {
    // The checks below rely on ramps being kept, which a memory shortage left over from another
    // test would prevent.
    memory_is_fine();
    Handler t(10, 10);
    SDraw& h = t.h;
    const auto p = h.set_paint(color_source(10, 20, 30), {}, std::nullopt);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, Affine::identity());
    const Affine g{{0.5, 0, 0, 0.25, 3, 4}};
    auto src = gradient_source(std::nullopt, {255, 0, 0, 255}, {0, 0, 255, 255}, g);
    for (int k = 0; k < 2; ++k) {  // the second comes from the kept list
        const auto q = h.set_paint(src, {}, std::nullopt);
        ASSERT_TRUE(q);
        EXPECT_EQ(*q, g);
        EXPECT_TRUE(h.ctx.kept_ramp);
    }
    EXPECT_EQ(src.gradient()->ramps->len(), 1u);
    // Without stops the paint stays as it was.
    prs::GradientData empty = *src.gradient();
    empty.stops.clear();
    // The copy shares the original's ramp list until it is given a new one; otherwise a ramp kept
    // for the original could be found through it.
    empty.ramps = std::make_shared<prs::strata::KeptRamps>();
    const auto before = h.ctx.kept_ramp;
    EXPECT_FALSE(h.set_paint(prs::PaintSource{empty}, {}, std::nullopt));
    EXPECT_EQ(h.ctx.kept_ramp, before);
    // A transparent colour takes the alpha add alone.
    EXPECT_EQ(prs::strata::transform_color(color_transform({256, 256, 256, 256}, {0, 0, 0, 40}), {9, 9, 9, 0}).a, 40);
}

TEST(SDraw, KeptRampsHoldFourPerGradientMostRecentlyUsedFirst) {
    memory_is_fine();
    Handler t(10, 10);
    auto src = gradient_source(0.0f, {255, 0, 0, 255}, {0, 0, 255, 255}, Affine::identity());
    // Refers into src's gradient, so it must not be used after src is replaced at the end of the
    // test.
    auto& kept = *src.gradient()->ramps;
    auto ct = [](std::int16_t add) { return color_transform({256, 256, 256, 256}, {add, 0, 0, 0}); };
    std::vector<std::shared_ptr<const sc::GradientRamp>> ramps;
    // After these four the list reads 3, 2, 1, 0, newest first. Asking for 0 makes it 0, 3, 2, 1;
    // adding 9 pushes out 1 and gives 9, 0, 3, 2; building 1 again pushes out 2. That is why 3 is
    // still found at the end with its first ramp.
    for (std::int16_t k = 0; k < 4; ++k) {
        t.h.set_paint(src, ct(k), std::nullopt);
        ramps.push_back(t.h.ctx.kept_ramp);
    }
    EXPECT_EQ(kept.len(), 4u);
    t.h.set_paint(src, ct(0), std::nullopt);  // moves the first to the front
    EXPECT_EQ(t.h.ctx.kept_ramp, ramps[0]);
    t.h.set_paint(src, ct(9), std::nullopt);  // evicts the least recently used: add 1
    EXPECT_EQ(kept.len(), 4u);
    t.h.set_paint(src, ct(1), std::nullopt);
    // The vector still owns the evicted object, so its address cannot be reused, and a different
    // pointer does mean a newly built ramp.
    EXPECT_NE(t.h.ctx.kept_ramp, ramps[1]);
    t.h.set_paint(src, ct(3), std::nullopt);
    EXPECT_EQ(t.h.ctx.kept_ramp, ramps[3]);
    // Another SIMD level keeps its own ramp.
    Handler f(10, 10, false, sc::simd::Level::Fallback);
    f.h.set_paint(src, ct(3), std::nullopt);
    // Where detect() itself gives Fallback both handlers run at the same level and may share the
    // ramp, so the comparison would not hold.
    if (sc::simd::detect() != sc::simd::Level::Fallback) {
        EXPECT_NE(f.h.ctx.kept_ramp, ramps[3]);
    }
    // Dropping the gradient gives its bytes back.
    const auto held = prs::strata::KEPT_RAMP_BYTES.load();
    // The byte counter covers the whole process and may include other ramps, so the drop is
    // measured against a reading taken just before.
    src = color_source(0, 0, 0);
    EXPECT_LT(prs::strata::KEPT_RAMP_BYTES.load(), held);
}

TEST(SDraw, RampsOverTheBudgetAreUsedButNotKept) {
    memory_is_fine();
    Handler t(10, 10);
    // One byte more than is held already. The limit is set relative to the counter, which need not
    // be 0 here, and leaves no room for a ramp.
    prs::strata::set_ramp_budget(prs::strata::KEPT_RAMP_BYTES.load() + 1);
    auto src = gradient_source(std::nullopt, {255, 0, 0, 255}, {0, 0, 255, 255}, Affine::identity());
    EXPECT_TRUE(t.h.set_paint(src, {}, std::nullopt));
    EXPECT_TRUE(t.h.ctx.kept_ramp);
    EXPECT_EQ(src.gradient()->ramps->len(), 0u);
    // The budget is not part of the handler, so the tight value would stay in force for later
    // tests if it were left.
    prs::strata::set_ramp_budget(0);
    EXPECT_EQ(prs::strata::ramp_budget(0), 16u << 20);
    EXPECT_EQ(prs::strata::ramp_budget(std::uint64_t{4} << 30), 8u << 20);
    EXPECT_EQ(prs::strata::ramp_budget(std::uint64_t{16} << 30), 16u << 20);
}

TEST(SDraw, BitmapPaintsTintTheirOwnPixelsOrATintedCopy) {
    const auto small = bitmap(4, 4, checker(4, 4));
    prs::SoftBitmap& own = prs::soft_bitmap(small);
    struct Case {
        const char* name;
        swf::ColorTransform ct;
        std::optional<Affine> device;
        // True when the paint samples the registered pixmap itself, false when it samples another
        // one with the colour change worked in.
        bool own_pixels;
        std::optional<std::array<float, 4>> tint;  // multiply factors
        bool texel;
    };
    const auto add = color_transform({256, 256, 256, 256}, {10, 0, 0, 0});
    const Case cases[] = {
        {"alpha doubled: no tint", color_transform({256, 256, 256, 512}, {0, 0, 0, 0}), std::nullopt, true,
         std::nullopt, false},
        {"halved", color_transform({128, 128, 128, 128}, {0, 0, 0, 0}), std::nullopt, true,
         std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}, false},
        {"add, no device map", add, std::nullopt, false, std::nullopt, false},
        {"add, aligned", add, Affine::translate(10.00005, 3), true, std::nullopt, true},
        {"add, half pixel", add, Affine::translate(10.5, 3), false, std::nullopt, false},
        {"add, just below a pixel", add, Affine::translate(9.99995, 3), false, std::nullopt, false},
    };
    // A multiply tint needs no device map, but an add on the bitmap's own pixels needs one that
    // hits whole pixels. 10.00005 passes as 10, while 9.99995 does not although it is just as near
    // to it: the tolerance is one-sided. Without a device map nothing is known about alignment, so
    // a copy is used.
    for (const Case& c : cases) {
        Handler t(10, 10);
        ASSERT_TRUE(t.h.set_bitmap_paint(small, Affine::identity(), false, false, c.ct, c.device)) << c.name;
        const auto& img = std::get<strata_cpu::ImagePaint>(t.h.ctx.paint);
        const auto& pm = std::get<std::shared_ptr<const sc::Pixmap>>(img.source);
        EXPECT_EQ(pm == own.pixmap(), c.own_pixels) << c.name;
        EXPECT_EQ(t.h.ctx.tint.has_value(), c.tint.has_value() || c.texel) << c.name;
        if (c.tint) {
            EXPECT_EQ(t.h.ctx.tint->color, *c.tint) << c.name;
        }
        if (t.h.ctx.tint) {
            EXPECT_EQ(t.h.ctx.tint->texel.has_value(), c.texel) << c.name;
        }
    }
    // Big aligned bitmaps take a texel tint where the CPU has SIMD (or tables are off).
    const auto big = bitmap(255, 257, checker(255, 257));
    Handler t(10, 10);
    ASSERT_TRUE(t.h.set_bitmap_paint(big, Affine::identity(), true, true, add, Affine::identity()));
    EXPECT_TRUE(t.h.ctx.tint && t.h.ctx.tint->texel);
    const auto& img = std::get<strata_cpu::ImagePaint>(t.h.ctx.paint);
    EXPECT_EQ(img.x_extend, sc::Extend::Repeat);
    EXPECT_EQ(img.quality, sc::ImageQuality::Medium);
}

TEST(SDraw, DegeneratePlacementsStandStillOnTheDevice) {
    prs::PaintSource zero =
        gradient_source(std::nullopt, {0, 0, 0, 255}, {255, 255, 255, 255}, Affine{{0, 0, 0, 0, 0, 0}});
    // The gradient's own matrix is singular, so the result undoes the shape's matrix instead:
    // inverting x' = 2x + 10 and y' = 4y + 20 gives factors 0.5 and 0.25 and offsets -10 / 2 = -5
    // and -20 / 4 = -5.
    const auto inv = prs::strata::device_paint(zero, matrix(2, 0, 0, 4, 10, 20));
    ASSERT_TRUE(inv);
    EXPECT_EQ(*inv, (Affine{{0.5, 0, 0, 0.25, -5, -5}}));
    EXPECT_EQ(prs::strata::device_paint(zero, matrix(0, 0, 0, 0, 10, 20)), Affine::identity());
    EXPECT_FALSE(prs::strata::device_paint(color_source(1, 2, 3), matrix(2, 0, 0, 4, 10, 20)));
}

TEST(SDraw, VisibilityKeepsATwoPixelMargin) {
    Handler t(100, 100);
    // The target reaches from 0 to 100 and counts as -2 to 102. A right edge at -1.5 is still
    // inside, one at -2.5 is not, and a left edge at 101.5 is.
    EXPECT_TRUE(t.h.visible(Affine::identity(), {-11.5f, 10, -1.5f, 20}));
    EXPECT_FALSE(t.h.visible(Affine::identity(), {-12.5f, 10, -2.5f, 20}));
    EXPECT_TRUE(t.h.visible(Affine::identity(), {101.5f, 10, 110, 20}));
    EXPECT_EQ(prs::strata::pixels(100, 100, Affine::identity(), {-10, -10, 10, 20}), 200u);
}

TEST(SDraw, StrokeWidthsPerQualityTier) {
    const struct {
        float width;
        std::uint8_t tier;
        bool hinted;
        // Widths under a pixel come out as 1 in each tier tried, 2.05 becomes 2, and 1.5 at tiers
        // 1 and 2 stays as it is without an s. Tier 0 rounds 2.6 to 3. Where s exists in these
        // rows it equals w.
        float w, s;  // s NaN: none
    } cases[] = {
        {0.05f, 2, false, 1, 1},          {0.05f, 1, false, 1, NAN},
        {0.05f, 0, false, 1, 1},          {2.05f, 2, false, 2, 2},
        {2.05f, 1, false, 2, 2},          {1.5f, 2, false, 1.5f, NAN},
        {1.5f, 1, false, 1.5f, NAN},      {0.5f, 2, false, 1, 1},
        {0.5f, 1, false, 1, NAN},         {3.0f, 2, true, 3, 3},
        {2.6f, 0, false, 3, 3},           {10.0f, 0, false, 10, 10},
        {20000.0f, 2, false, 20000, NAN},
    };
    for (const auto& c : cases) {
        const auto r = prs::strata::stroke_widths(c.width, 1.0f, c.tier, c.hinted);
        EXPECT_EQ(r.w, c.w) << c.width << " tier " << int{c.tier};
        // NaN is unequal to itself, so EXPECT_EQ could never match the rows without an s.
        if (std::isnan(c.s)) EXPECT_TRUE(std::isnan(r.s)) << c.width << " tier " << int{c.tier};
        else EXPECT_EQ(r.s, c.s) << c.width << " tier " << int{c.tier};
    }
}

TEST(SDraw, HorizontalAndVerticalLinesSnapToThePixelGrid) {
    std::vector<PathEl> els = {PathEl::move_to({5, 10.3}), PathEl::line_to({50, 10.3}), PathEl::line_to({60, 40})};
    std::vector<std::uint8_t> flags;
    // Elements are changed in place. y = 10.3 goes to 10 at both ends of the horizontal line, so
    // it stays level; its x values and the slanted line's end are left alone.
    ASSERT_TRUE(prs::strata::snap_lines(els, flags, 2, 2));
    EXPECT_EQ(els[0].p[0], (Point{5, 10}));
    EXPECT_EQ(els[1].p[0], (Point{50, 10}));
    EXPECT_EQ(els[2].p[0], (Point{60, 40}));
    std::vector<PathEl> diagonal = {PathEl::move_to({0, 0}), PathEl::line_to({10, 10})};
    EXPECT_FALSE(prs::strata::snap_lines(diagonal, flags, 2, 2));
}

TEST(SDraw, ThinQuadraticsAreFollowedInSteps) {
    prs::strata::ThinStroker t;
    // (0, 0) - (30, 30) - (60, 0): ten steps, no rotated normals: nine pairs
    // inside, one at the end, one at the start (butt caps: one cap point each end).
    const std::vector<PathEl> arc = {PathEl::move_to({0, 0}), PathEl::quad_to({30, 30}, {60, 0})};
    ASSERT_TRUE(prs::strata::thin_outline(t, arc, 1, 2, true));
    EXPECT_EQ(t.outline.size(), 1u + 10 + 1 + 10 + 1);
    // (0, 0) - (10, 0) - (5, 0) runs out and back: two straight pieces through x = 20/3.
    t.outline.clear();
    const std::vector<PathEl> back = {PathEl::move_to({0, 0}), PathEl::quad_to({10, 0}, {5, 0})};
    ASSERT_TRUE(prs::strata::thin_outline(t, back, 1, 2, true));
    bool turn = false;
    for (const auto& el : t.outline)
        if (el.kind == PathElKind::LineTo && std::fabs(el.p[0].x - 20.0 / 3.0) < 1e-9) turn = true;
    EXPECT_TRUE(turn);
    // A cubic sends the item to the general stroker.
    const std::vector<PathEl> cubic = {PathEl::move_to({0, 0}), PathEl::line_to({5, 0}),
                                       PathEl::curve_to({6, 1}, {7, 1}, {8, 0})};
    EXPECT_FALSE(prs::strata::thin_outline(t, cubic, 1, 2, true));
    // The cubic comes after a line that could already be outlined, and the outline still held the
    // previous curve. Both must be gone after a refusal, so that no half-made outline is left
    // behind.
    EXPECT_TRUE(t.outline.empty());
}

}  // namespace
}  // namespace sdraw_test::sdraw_test_cases
