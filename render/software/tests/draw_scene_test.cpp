// Command lists drawn through the path-rasteriser handler (Draw) against the
// same lists drawn through the strip-rasterizer handler (SDraw): two renderers
// written apart must agree on fills, gradients of every spread, bitmaps,
// strokes, colour transforms, masks and every blend mode.
#include "render/software/tests/draw_support.hpp"

namespace draw_test::draw_scene_test {
namespace {

// Each scene here is drawn at this size. expect_like_sdraw also wants more than a quarter of the
// pixels, 160 * 120 / 4 = 4800, to count as interior, so a scene crowded with edges fails even
// when the pictures agree.
constexpr int W = 160, H = 120;

const swf::Color kBlue{40, 90, 200, 255}, kYellow{250, 220, 30, 255}, kRed{210, 30, 40, 255}, kGreen{30, 170, 80, 255};

// A backdrop every scene starts from: a full-target rectangle and a blob.
void backdrop(pr::CommandList& list) {
    // The matrix stretches a unit square to the whole target. Being opaque, it covers the
    // transparent pixels draw_path starts from, so later commands blend with a solid colour.
    list.draw_rect(kBlue, matrix(W, 0, 0, H, 0, 0));
    list.render_shape(shape({{blob(0, 0, 30), color_source(kYellow.r, kYellow.g, kYellow.b)}}),
                      transform(translate(55, 50)));
}

prs::PaintSource gradient_stops_source(std::optional<float> focal, std::vector<prs::GradientStop> stops,
                                       const Affine& to_shape, prs::raster::Spread spread) {
    // The two colours are placeholders: the stops built from them are replaced on the next line,
    // which lets a ramp of any length reuse the helper. std::get throws if the helper ever returns
    // another kind of paint.
    prs::PaintSource s = gradient_source(focal, {}, {}, to_shape, spread);
    std::get<prs::GradientData>(s.value).stops = std::move(stops);
    return s;
}

TEST(DrawScene, SolidFills) {
    pr::CommandList list;
    backdrop(list);
    BezPath ring = blob(0, 0, 22);
    const auto inner = blob(0, 0, 10);
    // Appending the elements puts both outlines in one path. Inside the small one the winding
    // count is 2, which is even, so EvenOdd leaves it open, and not zero, so NonZero fills it.
    for (const auto& el : inner.elements()) ring.push(el);
    // The same ring even-odd (hole) and non-zero (filled), translucent.
    list.render_shape(shape({{ring, color_source(200, 20, 60, 160), pr::FillRule::EvenOdd}}),
                      transform(translate(120, 35)));
    list.render_shape(shape({{ring, color_source(20, 200, 60, 200), pr::FillRule::NonZero}}),
                      transform(translate(120, 90)));
    // Rotated and sheared rectangles, one translucent over the other.
    list.render_shape(shape({{rect_path(-20, -10, 20, 10), color_source(255, 255, 255)}}),
                      transform(matrix(0.8f, 0.6f, -0.6f, 0.8f, 40, 95)));
    // Black at alpha 100 over the white rectangle leaves 255 * 155 / 255 = 155 where it covers
    // fully, so a wrong blend shows as a flat interior difference, not just at an edge.
    list.render_shape(shape({{rect_path(-15, -15, 15, 15), color_source(0, 0, 0, 100)}}),
                      transform(matrix(1, 0, 0.5f, 1, 50, 95)));
    // The limits read: interior pixels within 2, edge pixels within 64, and a mean of at most 4
    // over the edge pixels.
    expect_like_sdraw(list, W, H, {2, 64, 4.0}, "solid");
    // The same list can be drawn again because the helper copies it for each renderer. Without
    // anti-aliasing a pixel is either in or out, so one edge pixel may differ by a full 255; the
    // mean of 60 is what still bounds the edges.
    expect_like_sdraw(list, W, H, {2, 255, 60.0}, "solid_aliased", false);
}

TEST(DrawScene, GradientsOfEverySpread) {
    using Spread = prs::raster::Spread;
    // Each spread is paired with no focal value, with 0, and with one off zero, on either side.
    // The order matters only for the place in the grid below.
    const struct {
        std::optional<float> focal;
        Spread spread;
    } cases[] = {{std::nullopt, Spread::Pad}, {std::nullopt, Spread::Reflect}, {std::nullopt, Spread::Repeat},
                 {0.0f, Spread::Pad},         {0.0f, Spread::Reflect},         {0.0f, Spread::Repeat},
                 {0.6f, Spread::Pad},         {-0.5f, Spread::Reflect},        {0.5f, Spread::Repeat}};
    // Three colours through the 256-entry ramp the shapes keep.
    const swf::types::GradientRecord recs[] = {{0, kRed}, {128, {250, 250, 250, 255}}, {255, kGreen}};
    const auto ramp = prs::ramp_of(recs, false);
    // The first pass uses the ramp, the second just two stops, so that long and short stop lists
    // are both compared.
    for (int two = 0; two < 2; ++two) {
        pr::CommandList list;
        backdrop(list);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Three columns and three rows: case 5 lands in column 2, row 1, at x = 28 + 104 = 132
            // and y = 22 + 38 = 60.
            const double x = 28 + 52.0 * static_cast<double>(i % 3), y = 22 + 38.0 * static_cast<double>(i / 3);
            // The gradient square spans 16 px, so that the spreads show within the shape.
            const Affine g = Affine{{16.0 / 32768, 0, 0, 16.0 / 32768, 0, 0}};
            // A fresh copy for each case, since it is moved into the paint below while the ramp
            // has to serve all nine.
            std::vector<prs::GradientStop> stops = two ? std::vector<prs::GradientStop>{{0, kRed}, {1, kGreen}} : ramp;
            list.render_shape(shape({{rect_path(-24, -17, 24, 17),
                                      gradient_stops_source(cases[i].focal, std::move(stops), g, cases[i].spread)}}),
                              transform(matrix(1, 0.15f, -0.1f, 1, x, y)));
        }
        // The repeat seams of the ramp may fall half a texel apart: hard edges differ there.
        expect_like_sdraw(list, W, H, {4, 128, 3.0}, two ? "gradients_two_stops" : "gradients_ramp");
    }
}

TEST(DrawScene, BitmapFillsAndBitmaps) {
    const auto pix = checker(16, 16);
    const auto bm = bitmap(16, 16, pix);
    // Premultiplied pixels at alpha 160.
    auto faded = checker(16, 16, 160);
    // Premultiplied colour may not exceed its alpha. Scaling gives 255 -> 160 and 200 -> 125,
    // rounded down, so no channel passes 160; the alpha byte itself is left alone.
    for (auto& p : faded)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * 160 / 255);
    const auto translucent = bitmap(16, 16, faded);
    pr::CommandList list;
    backdrop(list);
    // Repeated and smoothed, rotated.
    list.render_shape(shape({{rect_path(-20, -16, 20, 16),
                              prs::PaintSource{prs::PaintSource::Bitmap{bm, {1, 0, 0, 1, -8, -8}, true, true}}}}),
                      transform(matrix(0.94f, 0.34f, -0.34f, 0.94f, 30, 28)));
    // Clipped (the edge texels stretch out) and scaled up, nearest.
    list.render_shape(shape({{rect_path(-22, -18, 22, 18),
                              prs::PaintSource{prs::PaintSource::Bitmap{bm, {2, 0, 0, 2, -16, -16}, false, false}}}}),
                      transform(translate(90, 28)));
    // Repeated, not smoothed, translucent texels.
    list.render_shape(shape({{rect_path(-14, -14, 14, 14), prs::PaintSource{prs::PaintSource::Bitmap{
                                                               translucent, {1, 0, 0, 1, 0, 0}, false, true}}}}),
                      transform(translate(140, 28)));
    // Bitmaps drawn 1:1, scaled and smoothed, and a region of one.
    list.render_bitmap(bm, transform(translate(10, 70)), false, pr::PixelSnapping::Auto, {0, 0, 16, 16});
    // 16 texels at 2.5 make a 40 px square from (40, 70) to (80, 110), which still fits the
    // target.
    list.render_bitmap(bm, transform(matrix(2.5f, 0, 0, 2.5f, 40, 70)), true, pr::PixelSnapping::Never, {0, 0, 16, 16});
    list.render_bitmap(bm, transform(translate(90, 70)), false, pr::PixelSnapping::Always, {0, 0, 8, 12});
    list.render_bitmap(translucent, transform(matrix(1.5f, 0, 0, 1.5f, 110, 80)), false, pr::PixelSnapping::Never,
                       {0, 0, 16, 16});
    // Byte channels cannot differ by more than 255, so the edge maximum never fails here; the
    // interior limit of 6 and the edge mean of 12 do the checking.
    expect_like_sdraw(list, W, H, {6, 255, 12.0}, "bitmaps");
}

TEST(DrawScene, ColourTransforms) {
    const auto pix = checker(16, 16);
    const auto bm = bitmap(16, 16, pix);
    // Multipliers are in 256ths, so 128 halves the alpha: 255 becomes 127.
    const swf::ColorTransform half_alpha = color_transform({256, 256, 256, 128}, {0, 0, 0, 0});
    // For the fill (200, 60, 30) used below, red becomes 200 * 128 / 256 + 60 = 160, green about
    // 46 - 20 = 26 and blue 30 + 10 = 40.
    const swf::ColorTransform tint = color_transform({128, 200, 256, 256}, {60, -20, 10, 0});
    // Each colour becomes 255 - c, so 200 turns into 55. The product is negative until the 255 is
    // added, so a renderer that clamps before adding would give 255 everywhere.
    const swf::ColorTransform invert = color_transform({-256, -256, -256, 256}, {255, 255, 255, 0});
    pr::CommandList list;
    backdrop(list);
    const swf::ColorTransform cts[] = {half_alpha, tint, invert};
    // One column for each transform, at x = 30, 80 and 130, with a solid fill, a gradient and a
    // bitmap below one another.
    for (int i = 0; i < 3; ++i) {
        const double x = 30 + 50.0 * i;
        list.render_shape(shape({{blob(0, 0, 14), color_source(200, 60, 30, 255)}}),
                          transform(translate(x, 20), cts[i]));
        const Affine g = Affine{{30.0 / 32768, 0, 0, 30.0 / 32768, 0, 0}};
        list.render_shape(shape({{blob(0, 0, 14), gradient_source(std::nullopt, kRed, kGreen, g)}}),
                          transform(translate(x, 55), cts[i]));
        // The bitmap is 16 * 1.5 = 24 px wide, so x - 12 centres it on its column.
        list.render_bitmap(bm, transform(matrix(1.5f, 0, 0, 1.5f, x - 12, 78), cts[i]), false, pr::PixelSnapping::Never,
                           {0, 0, 16, 16});
    }
    expect_like_sdraw(list, W, H, {6, 48, 5.0}, "colour_transforms");
}

TEST(DrawScene, StrokesOfEveryCapAndJoin) {
    using prs::raster::Cap;
    using prs::raster::Join;
    // Six of the nine pairings, chosen so that each cap and each join appears twice, with
    // different widths.
    const struct {
        Cap cap;
        Join join;
        float width;
    } cases[] = {{Cap::Butt, Join::miter(4), 6}, {Cap::Round, Join::round(), 6},   {Cap::Square, Join::bevel(), 6},
                 {Cap::Butt, Join::bevel(), 3},  {Cap::Round, Join::miter(10), 4}, {Cap::Square, Join::round(), 8}};
    pr::CommandList list;
    list.draw_rect({255, 255, 255, 255}, matrix(W, 0, 0, H, 0, 0));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The path stays open so that both ends show their caps. The joins fall at (14, 22),
        // between two lines, and at (26, 2), where a line meets the curve.
        BezPath zig;
        zig.move_to({0, 0});
        zig.line_to({14, 22});
        zig.line_to({26, 2});
        zig.quad_to({38, 30}, {44, 12});
        StrokeSpec s{zig, color_source(20, 30, 160, 255), cases[i].width, cases[i].cap, cases[i].join, false};
        list.render_shape(shape({}, {s}), transform(translate(8 + 52.0 * static_cast<double>(i % 3),
                                                              12 + 56.0 * static_cast<double>(i / 3))));
    }
    expect_like_sdraw(list, W, H, {2, 128, 6.0}, "strokes");
}

TEST(DrawScene, NestedMasks) {
    pr::CommandList list;
    backdrop(list);
    // An outer mask (a disc), an inner one (a band) inside it.
    list.push_mask();
    list.render_shape(shape({{blob(0, 0, 40), color_source(0, 0, 0)}}), transform(translate(80, 60)));
    list.activate_mask();
    // Reaches down to y = 60, so within the disc the band below, y 48 to 72, lies half over red
    // and half over the backdrop.
    list.draw_rect(kRed, matrix(W, 0, 0, H / 2.0f, 0, 0));
    list.push_mask();
    list.draw_rect({0, 0, 0, 255}, matrix(W, 0, 0, 24, 0, 48));
    list.activate_mask();
    // Covers the whole target, so the visible part is decided by the masks alone: it should show
    // only where disc and band overlap.
    list.render_shape(shape({{rect_path(0, 0, W, H), color_source(30, 220, 90, 200)}}), transform(translate(0, 0)));
    list.deactivate_mask();
    // The mask's content is repeated between deactivate and pop, with the same matrix as when it
    // was set up. Keep both copies alike when changing either.
    list.draw_rect({0, 0, 0, 255}, matrix(W, 0, 0, 24, 0, 48));
    list.pop_mask();
    // The masks nest, so the outer one is taken down only after the inner one has been popped.
    list.deactivate_mask();
    list.render_shape(shape({{blob(0, 0, 40), color_source(0, 0, 0)}}), transform(translate(80, 60)));
    list.pop_mask();
    // After both masks are gone, drawing is whole again.
    list.draw_rect(kGreen, matrix(20, 0, 0, 20, 130, 95));
    // The last green square starts at x = 130, beyond the disc's right side at 120, so a mask left
    // active would hide it and show up as an interior difference.
    expect_like_sdraw(list, W, H, {2, 255, 12.0}, "masks");
}

// Alpha and Erase differ on purpose: the strip rasterizer leaves them out on
// an opaque target, the path rasteriser composites them (checked by hand elsewhere).
TEST(DrawScene, EveryBlendMode) {
    const pr::BlendMode modes[] = {pr::BlendMode::Layer,   pr::BlendMode::Multiply, pr::BlendMode::Screen,
                                   pr::BlendMode::Lighten, pr::BlendMode::Darken,   pr::BlendMode::Difference,
                                   pr::BlendMode::Add,     pr::BlendMode::Subtract, pr::BlendMode::Invert,
                                   pr::BlendMode::Overlay, pr::BlendMode::HardLight};
    // A new list for each mode, so that no mode blends over the result of another.
    for (const pr::BlendMode mode : modes) {
        pr::CommandList list;
        backdrop(list);
        // Drawn before the group and partly beneath its rectangle, so the modes also meet a
        // backdrop other than the plain blue and yellow.
        list.render_shape(shape({{blob(0, 0, 20), color_source(240, 240, 240, 120)}}), transform(translate(120, 70)));
        pr::CommandList group;
        group.render_shape(shape({{blob(0, 0, 26), color_source(200, 60, 150, 255)}}), transform(translate(70, 55)));
        group.render_shape(shape({{rect_path(-20, -15, 20, 15), color_source(20, 200, 120, 128)}}),
                           transform(translate(105, 70)));
        // The box holds the group's whole content, roughly x 44 to 125 and y 29 to 85, so the
        // bounds cut nothing off. In twips it is 800 to 2600 by 500 to 1800.
        list.blend(std::move(group), builtin(mode), twips_box(40, 25, 130, 90));
        // The mode's number goes into the name to tell failures apart and to keep the dumped
        // pictures from overwriting one another.
        expect_like_sdraw(list, W, H, {8, 64, 6.0}, fmt::format("blend_{}", static_cast<int>(mode)));
    }
}

TEST(DrawScene, NestedLayers) {
    pr::CommandList list;
    backdrop(list);
    // A Multiply group holding a Screen group and an alpha mask; bounds inverted on the outer one.
    pr::CommandList inner;
    inner.render_shape(shape({{blob(0, 0, 18), color_source(220, 40, 40, 255)}}), transform(translate(60, 40)));
    pr::CommandList maskee, mask;
    maskee.draw_rect({250, 250, 250, 255}, matrix(60, 0, 0, 40, 70, 55));
    // The mask counts by its alpha, not its black: at 160 of 255 it lets about 63% of the maskee
    // through.
    mask.render_shape(shape({{blob(0, 0, 22), color_source(0, 0, 0, 160)}}), transform(translate(100, 75)));
    pr::CommandList outer;
    outer.draw_rect({120, 200, 120, 255}, matrix(90, 0, 0, 70, 30, 20));
    // The Screen group blends with the rectangle drawn just before it in the outer group, not with
    // the backdrop, so these two commands can't be swapped.
    outer.blend(std::move(inner), builtin(pr::BlendMode::Screen), twips_box(40, 20, 80, 60));
    outer.render_alpha_mask(std::move(maskee), std::move(mask));
    // The minimum, 100 twips or 5 px, lies above the maximum of -5 px on both axes, so the box
    // encloses no area; both renderers must still treat such a group alike.
    list.blend(std::move(outer), builtin(pr::BlendMode::Multiply),
               {swf::Twips{100}, swf::Twips{-100}, swf::Twips{100}, swf::Twips{-100}});
    // draw_path also expects a single layer once the list has run, so a nested group that is not
    // closed fails here even if the pixels match.
    expect_like_sdraw(list, W, H, {3, 64, 6.0}, "nested_layers");
}

}  // namespace
}  // namespace draw_test::draw_scene_test
