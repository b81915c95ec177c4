// Blend layers and alpha masks of the path-rasteriser handler: layer
// rectangles and their trace, the manual composites (Subtract, Invert, Alpha,
// Erase) by hand, alpha masks, and layers nested in layers and masks.
#include <cstdlib>

#include "render/software/tests/draw_support.hpp"

namespace draw_test::draw_layers_test {
namespace {

const swf::Color kRed{255, 0, 0, 255}, kWhite{255, 255, 255, 255};

// A list that paints the whole w × h target one colour first.
pr::CommandList over(swf::Color base, int w, int h) { return solid_rect(base, 0, 0, w, h); }

// The trace a list writes while PENNON_SW_TRACE_BLEND is set to `env` (unset when null).
std::string blend_trace(pr::CommandList list, int w, int h, const char* env, bool traced) {
    if (env) ::setenv("PENNON_SW_TRACE_BLEND", env, 1);
    else ::unsetenv("PENNON_SW_TRACE_BLEND");
    raster::DrawTally tally;
    ::testing::internal::CaptureStderr();
    draw_path(std::move(list), w, h, {true, traced ? &tally : nullptr});
    ::unsetenv("PENNON_SW_TRACE_BLEND");
    return ::testing::internal::GetCapturedStderr();
}

pr::CommandList one_blend(pr::BlendMode mode, swf::Rectangle<swf::Twips> bounds) {
    pr::CommandList l;
    l.blend(solid_rect(kRed, 6, 6, 12, 8), builtin(mode), bounds);
    return l;
}

TEST(DrawLayers, LayerRectanglesAndTheirTrace) {
    const auto box = swf::Rectangle<swf::Twips>{swf::Twips{100}, swf::Twips{300}, swf::Twips{100}, swf::Twips{200}};
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Multiply, box), 800, 600, "", true),
              "SW blend Multiply bounds (3,3)-(17,12) layer (3, 3, 14, 9) whole (0, 0, 800, 600)\n");
    // Only with the tally of a traced raster thread and the switch both.
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Multiply, box), 800, 600, "1", false), "");
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Multiply, box), 800, 600, nullptr, true), "");
    // Inverted bounds take the whole layer; bounds beside it take nothing, without a trace.
    const auto inverted =
        swf::Rectangle<swf::Twips>{swf::Twips{300}, swf::Twips{100}, swf::Twips{100}, swf::Twips{200}};
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Screen, inverted), 40, 30, "", true),
              "SW blend Screen bounds (13,3)-(7,12) layer (0, 0, 40, 30) whole (0, 0, 40, 30)\n");
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Screen, twips_box(-50, 0, -10, 20)), 40, 30, "", true), "");
    // A bound partly outside is clipped to the layer.
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Add, twips_box(-5, 20, 10, 40)), 40, 30, "", true),
              "SW blend Add bounds (-7,18)-(12,42) layer (0, 18, 12, 12) whole (0, 0, 40, 30)\n");
    // Normal and shader blends make no layer.
    EXPECT_EQ(blend_trace(one_blend(pr::BlendMode::Normal, box), 40, 30, "", true), "");
}

TEST(DrawLayers, BlendsOutsideTheLayerDrawNothing) {
    pr::CommandList l = over({0, 0, 255, 255}, 20, 10);
    l.blend(solid_rect(kRed, 0, 0, 20, 10), builtin(pr::BlendMode::Layer), twips_box(30, 0, 40, 10));
    const auto p = draw_path(std::move(l), 20, 10);
    EXPECT_TRUE(near_px(p, 20, 19, 5, {0, 0, 255, 255}));
}

TEST(DrawLayers, ManualCompositesByHand) {
    const struct {
        pr::BlendMode mode;
        swf::Color base, content;
        std::array<int, 4> want;
    } cases[] = {
        {pr::BlendMode::Subtract, {100, 100, 100, 255}, {255, 0, 0, 255}, {0, 100, 100, 255}},
        {pr::BlendMode::Subtract, {100, 150, 200, 255}, {30, 50, 70, 255}, {70, 100, 130, 255}},
        {pr::BlendMode::Invert, {100, 150, 200, 255}, {255, 255, 255, 255}, {155, 105, 55, 255}},
        // Erase clears under opaque content, Alpha keeps it.
        {pr::BlendMode::Erase, {200, 100, 50, 255}, {10, 10, 10, 255}, {0, 0, 0, 0}},
        {pr::BlendMode::Alpha, {200, 100, 50, 255}, {10, 10, 10, 255}, {200, 100, 50, 255}},
        // Half-transparent content halves (Alpha) or keeps half (Erase) of what is below.
        {pr::BlendMode::Alpha, {200, 100, 50, 255}, {10, 10, 10, 128}, {100, 50, 25, 128}},
        {pr::BlendMode::Erase, {200, 100, 50, 255}, {10, 10, 10, 128}, {100, 50, 25, 127}},
    };
    for (const auto& c : cases) {
        pr::CommandList l = over(c.base, 12, 6);
        l.blend(solid_rect(c.content, 2, 0, 6, 6), builtin(c.mode), twips_box(0, 0, 12, 6));
        const auto p = draw_path(std::move(l), 12, 6);
        EXPECT_TRUE(near_px(p, 12, 3, 3, c.want, 1)) << static_cast<int>(c.mode);
        // Within the layer but under transparent content: unchanged (Subtract takes nothing off).
        EXPECT_TRUE(near_px(p, 12, 9, 3, {c.base.r, c.base.g, c.base.b, c.base.a})) << static_cast<int>(c.mode);
    }
}

TEST(DrawLayers, ManualCompositeThroughAMask) {
    auto parent = *raster::Surface::from_bytes(
        3, 1, std::vector<std::uint8_t>{200, 100, 50, 255, 200, 100, 50, 255, 200, 100, 50, 255});
    const auto child = *raster::Surface::from_bytes(2, 1, std::vector<std::uint8_t>{9, 9, 9, 255, 9, 9, 9, 255});
    raster::CoverageMask mask(3, 1);
    mask.row(0)[0] = 255;
    mask.row(0)[1] = 100;
    mask.row(0)[2] = 0;
    raster::composite_manual(parent, child, 1, 0, pr::BlendMode::Erase, &mask);
    const std::vector<std::uint8_t> got(parent.data().begin(), parent.data().end());
    // Pixel 0 is outside the child, pixel 2 hidden by the mask; pixel 1 mixes
    // the cleared pixel with the old one by 100 / 255.
    EXPECT_EQ(got, (std::vector<std::uint8_t>{200, 100, 50, 255, 121, 60, 30, 155, 200, 100, 50, 255}));
    // The child hanging off the left: only the overlap is touched.
    raster::composite_manual(parent, child, -1, 0, pr::BlendMode::Erase, nullptr);
    EXPECT_EQ(parent.data()[3], 0);
    EXPECT_EQ(parent.data()[7], 155);
}

TEST(DrawLayers, AlphaMasks) {
    // A mask that draws nothing leaves the layer below as it was.
    {
        pr::CommandList l = over({0, 0, 255, 255}, 8, 8);
        l.render_alpha_mask(solid_rect(kRed, 0, 0, 8, 8), pr::CommandList{});
        const auto p = draw_path(std::move(l), 8, 8);
        EXPECT_TRUE(near_px(p, 8, 4, 4, {0, 0, 255, 255}));
    }
    // Mask alpha 128 over an opaque white maskee: (128, 128, 128, 128) put down.
    {
        pr::CommandList l;
        l.render_alpha_mask(solid_rect(kWhite, 0, 0, 8, 8), solid_rect({0, 0, 0, 128}, 0, 0, 4, 8));
        const auto p = draw_path(std::move(l), 8, 8);
        EXPECT_TRUE(near_px(p, 8, 1, 4, {128, 128, 128, 128}));
        EXPECT_TRUE(near_px(p, 8, 6, 4, {0, 0, 0, 0}));
    }
}

TEST(DrawLayers, BlendInsideAMaskDefinitionIsDrawnNotMasked) {
    pr::CommandList l;
    l.push_mask();
    l.blend(solid_rect(kRed, 0, 0, 4, 4), builtin(pr::BlendMode::Layer), twips_box(0, 0, 4, 4));
    l.activate_mask();
    l.draw_rect({0, 255, 0, 255}, matrix(8, 0, 0, 8, 0, 0));
    const auto p = draw_path(std::move(l), 8, 8);
    EXPECT_TRUE(near_px(p, 8, 1, 1, {255, 0, 0, 255}));  // composited into the pixels
    EXPECT_TRUE(near_px(p, 8, 6, 6, {0, 0, 0, 0}));      // and the mask got nothing
}

TEST(DrawLayers, NestedLayersCompositeAtTheirOffsets) {
    // An outer Layer group at (8, 8) holds a base rectangle and a Subtract group
    // at (10, 10); both land where their commands put them.
    pr::CommandList inner = solid_rect({100, 100, 100, 255}, 13, 13, 15, 15);
    pr::CommandList outer = solid_rect({200, 200, 200, 255}, 12, 12, 16, 16);
    outer.blend(std::move(inner), builtin(pr::BlendMode::Subtract), twips_box(12, 12, 15, 15));
    pr::CommandList l;
    l.blend(std::move(outer), builtin(pr::BlendMode::Layer), twips_box(10, 10, 18, 18));
    raster::DrawTally tally;
    const auto p = draw_path(std::move(l), 24, 24, {true, &tally});
    EXPECT_TRUE(near_px(p, 24, 13, 13, {100, 100, 100, 255}));
    EXPECT_TRUE(near_px(p, 24, 12, 12, {200, 200, 200, 255}));
    EXPECT_TRUE(near_px(p, 24, 15, 15, {200, 200, 200, 255}));
    EXPECT_TRUE(near_px(p, 24, 11, 11, {0, 0, 0, 0}));
    EXPECT_EQ(tally.layers.count, 2u);
}

TEST(DrawLayers, ShaderBlendsDrawAsNormalAndWarnOnce) {
    std::set<std::string> warned;
    pr::RenderBlendMode shader;
    shader.shader = std::make_shared<pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    pr::CommandList l;
    l.blend(solid_rect(kRed, 0, 0, 4, 4), shader, twips_box(0, 0, 4, 4));
    l.blend(solid_rect(kRed, 4, 0, 8, 4), shader, twips_box(4, 0, 8, 4));
    raster::DrawTally tally;
    const auto p = draw_path(std::move(l), 8, 4, {true, &tally, &warned});
    EXPECT_TRUE(near_px(p, 8, 1, 1, {255, 0, 0, 255}));
    EXPECT_TRUE(near_px(p, 8, 6, 1, {255, 0, 0, 255}));
    EXPECT_EQ(warned, (std::set<std::string>{"Pixel Bender blend shaders"}));
    EXPECT_EQ(tally.layers.count, 0u);
}

}  // namespace
}  // namespace draw_test::draw_layers_test
