/*
 * Checks the geometry that damage planning rests on: where a snapped bitmap lands, how far a list
 * of draws reaches, whether its draws can overlap, and what room a blend gets. A blend's room is
 * chosen from such a reach together with the mode, the switches, the target and the content.
 * Reaches are in twips, 20 to the pixel, while layer regions are whole pixels of the target. An
 * invalid rectangle says that nothing is drawn; nullopt from `reach_of` says that no bound is
 * known.
 */
#include "render/damage/blend_geometry.hpp"

#include <gtest/gtest.h>

#include "render/damage/tests/fakes.hpp"

namespace pennon_render::damage::blend_geometry_test {
namespace {

using namespace testing;

struct Case {
    const char* name;
    Matrix m;
    PixelSnapping snapping;
    Matrix expected;
};

// 30 twips are 1.5 pixels and become 2 pixels, or 40 twips. Auto snaps a nearly unscaled, unskewed
// matrix, so 31 and 9 twips become 40 and 0 and the scale becomes exactly 1. The last row must end
// on 2147483640, as the next multiple of 20 no longer fits an int32.
TEST(BitmapDrawMatrix, SnapsByRuleAndScalesByRegion) {
    auto m = [](float a, float d, std::int32_t tx, std::int32_t ty, float b = 0, float c = 0) {
        Matrix r;
        r.a = a;
        r.b = b;
        r.c = c;
        r.d = d;
        r.tx = swf::Twips{tx};
        r.ty = swf::Twips{ty};
        return r;
    };
    const Case cases[] = {
        {"always snaps halves away from zero", m(2, 2, 30, -30), PixelSnapping::Always, m(2, 2, 40, -40)},
        {"always keeps a whole pixel", m(1, 1, 40, 60), PixelSnapping::Always, m(1, 1, 40, 60)},
        {"auto squares a near-1 scale", m(1.0005f, 0.9995f, 31, 9), PixelSnapping::Auto, m(1, 1, 40, 0)},
        {"auto leaves a real scale", m(1.01f, 1, 31, 9), PixelSnapping::Auto, m(1.01f, 1, 31, 9)},
        {"auto leaves a skew", m(1, 1, 31, 9, 0.0f, 0.5f), PixelSnapping::Auto, m(1, 1, 31, 9, 0.0f, 0.5f)},
        {"never", m(1, 1, 31, 9), PixelSnapping::Never, m(1, 1, 31, 9)},
        {"stays in range at the ends", m(1, 1, INT32_MAX, INT32_MIN), PixelSnapping::Always,
         m(1, 1, 2147483640, -2147483640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snapped_matrix(c.m, c.snapping), c.expected);
        Matrix scaled = c.expected;
        // The region {2, 1, 9, 4} is 7 pixels wide and 3 high, so a and b grow by 7 and c and d by
        // 3. The translation stays as snapped: the region's own corner does not shift the draw.
        scaled.a *= 7;
        scaled.b *= 7;
        scaled.c *= 3;
        scaled.d *= 3;
        EXPECT_EQ(bitmap_draw_matrix(c.m, c.snapping, PixelRegion{2, 1, 9, 4}), scaled);
    }
}

TEST(ShapeReach, VertexBoundsWhenBuiltAndStrokeGrowth) {
    ShapeExtent e;
    e.bounds = twips(0, 0, 100, 100);
    e.vertex_bounds = twips(-20, 0, 100, 140);
    e.built = false;
    EXPECT_EQ(shape_reach_by(e, at(1, 2)), twips(20, 40, 120, 140));
    // Before building, only the plain bounds count. Once built, the vertex bounds widen the reach:
    // left -20 + 20 = 0, bottom 140 + 40 = 180.
    e.built = true;
    EXPECT_EQ(shape_reach_by(e, at(1, 2)), twips(0, 40, 120, 180));

    tessellate::StrokeReach stroke;
    stroke.note(LineScaleMode::None, 2.0f, 1.0f);
    e.stroke_reach = stroke;
    const float g = stroke.pixels(1, 0, 0, 1);
    ASSERT_GT(g, 0.0f);
    // Rounded up to whole twips, since rounding down could leave the outer edge of a stroke
    // outside the reach.
    const auto l = static_cast<std::int32_t>(std::ceil(static_cast<double>(g) * 20));
    EXPECT_EQ(shape_reach_by(e, at(1, 2)), twips(0 - l, 40 - l, 120 + l, 180 + l));

    // The stroke reach is still set, so this also shows that growth can't make an invalid
    // rectangle valid.
    e.bounds = INVALID_TWIPS_RECT;
    e.vertex_bounds.reset();
    EXPECT_FALSE(is_valid(shape_reach_by(e, at(1, 2))));
}

// Reads the fake's stored extent at each call, so a test can change it between calls. The
// reference cast throws std::bad_cast for any other kind of shape.
struct Shapes final : ShapeExtents {
    ShapeExtent extent(const ShapeHandle& s) const override { return dynamic_cast<const FakeShape&>(*s).extent; }
};

TEST(ReachOf, BoundedDrawsAndWhatCannotBeBounded) {
    Shapes shapes;
    EXPECT_EQ(reach_of({}, shapes), INVALID_TWIPS_RECT) << "nothing drawn is a reach, not an unknown one";

    auto b = bitmap(10, 10);
    EXPECT_EQ(reach_of(list_of(draw_bitmap(b, 5, 5)).commands(), shapes), pixels(5, 5, 15, 15));
    // Lines reach a pixel further on every side.
    EXPECT_EQ(reach_of(list_of(cmd::DrawLine{{}, at(10, 10, 5, 0)}).commands(), shapes), pixels(9, 9, 16, 11));

    // Stage3D pictures, transforms with depth and shader blends give nullopt, which must stay
    // distinct from the invalid rectangle of the empty list.
    CommandList stage = list_of(cmd::RenderStage3D{b, transform_at(0, 0)});
    EXPECT_EQ(reach_of(stage.commands(), shapes), std::nullopt);

    Command deep = draw_bitmap(b, 0, 0);
    std::get<cmd::RenderBitmap>(deep).transform.tz = 1.0;
    EXPECT_EQ(reach_of(list_of(std::move(deep)).commands(), shapes), std::nullopt);

    CommandList shader = list_of(shader_blend({}, pixels(0, 0, 1, 1)));
    EXPECT_EQ(reach_of(shader.commands(), shapes), std::nullopt);

    // A blend reaches its own bounds too; an alpha mask only as far as its maskee.
    CommandList nested = list_of(blend(list_of(rect(0, 0, 2, 2)), BlendMode::Multiply, pixels(50, 50, 60, 60)),
                                 alpha_mask(list_of(rect(100, 100, 1, 1)), list_of(rect(0, 0, 500, 500))));
    // The blend gives (0, 0, 60, 60), its child joined with its bounds, and the maskee extends
    // that to 101. The 500-pixel mask must not count.
    EXPECT_EQ(reach_of(nested.commands(), shapes), pixels(0, 0, 101, 101));
}

TEST(ReachOf, MasksClipAndCollect) {
    Shapes shapes;
    auto s = shape(0, 0, 10, 10);
    // Drawn while the mask is drawn: part of the mask, not of the reach.
    CommandList drawing = list_of(push(), draw_shape(s, 100, 100), activate(), rect(95, 95, 10, 10), deactivate(),
                                  draw_shape(s, 100, 100), pop());
    // The maskee spans 95 to 105 and the mask 100 to 110, which leaves 100 to 105. Counting the
    // mask's own draws would end the reach at 110.
    EXPECT_EQ(reach_of(drawing.commands(), shapes), pixels(100, 100, 105, 105)) << "clipped to the mask";

    // With nothing in the mask the masked content adds nothing.
    CommandList empty_mask = list_of(push(), activate(), rect(0, 0, 10, 10), deactivate(), pop(), rect(50, 50, 1, 1));
    EXPECT_EQ(reach_of(empty_mask.commands(), shapes), pixels(50, 50, 51, 51));
}

TEST(DrawsWithoutOverlap, OnePixelApartIsTooClose) {
    Shapes shapes;
    auto b = bitmap(1, 1);
    auto pair = [&](std::int32_t gap_twips) {
        Command second = draw_bitmap(b, 0, 0);
        std::get<cmd::RenderBitmap>(second).transform.matrix.tx = swf::Twips{20 + gap_twips};
        return list_of(draw_bitmap(b, 0, 0), std::move(second));
    };
    // 30 twips are 1.5 pixels and still too close; 41 twips, just over two pixels, are enough.
    EXPECT_FALSE(draws_without_overlap(pair(30).commands(), shapes));
    EXPECT_TRUE(draws_without_overlap(pair(41).commands(), shapes));

    CommandList nine_list;
    // One-pixel bitmaps 10 pixels apart can't touch, so the refusal below comes from the count
    // alone: eight are accepted, nine are not.
    for (int i = 0; i < 9; ++i) nine_list.commands().push_back(draw_bitmap(b, i * 10, 0));
    EXPECT_TRUE(draws_without_overlap(std::span(nine_list.commands()).first(8), shapes));
    EXPECT_FALSE(draws_without_overlap(nine_list.commands(), shapes));
    EXPECT_FALSE(draws_without_overlap({}, shapes));

    // Only single fills count for shapes; lines never.
    auto s = shape(0, 0, 10, 10);
    EXPECT_FALSE(draws_without_overlap(list_of(draw_shape(s, 0, 0)).commands(), shapes));
    s->extent.single_fill = true;
    EXPECT_TRUE(draws_without_overlap(list_of(draw_shape(s, 0, 0)).commands(), shapes));
    EXPECT_FALSE(draws_without_overlap(list_of(cmd::DrawLine{{}, at(0, 0)}).commands(), shapes));
}

TEST(LayerRegion, PowerOfTwoSidesInsideTheTarget) {
    const TargetPlace target{0, 0, 1000, 1000, true};
    // 10 × 200 grows on both axes, so it starts a pixel early.
    EXPECT_EQ(layer_region(pixels(20, 30, 30, 230), target), (Rect{19, 29, 83, 285}));
    EXPECT_EQ(layer_region(pixels(5, 5, 69, 69), target), (Rect{5, 5, 69, 69}));
    // 200 goes up to 256, and a start at 99 would end at 355, past the target, so the region is
    // pushed back to 300 - 256 = 44. On the other axis it can't start before 0.
    EXPECT_EQ(layer_region(pixels(100, 0, 300, 200), TargetPlace{0, 0, 300, 300, true}), (Rect{44, 0, 300, 256}));
    EXPECT_EQ(layer_region(pixels(2000, 0, 2100, 10), target), std::nullopt);
    EXPECT_EQ(layer_region(INVALID_TWIPS_RECT, target), std::nullopt);
    // The origin moves the region into the target's own pixels.
    EXPECT_EQ(layer_region(pixels(120, 120, 184, 184), TargetPlace{100, 100, 200, 200, false}), (Rect{20, 20, 84, 84}));
}

TEST(BlendRoom, ByModeSwitchesAndContent) {
    Shapes shapes;
    auto b = bitmap(10, 10);
    CommandList one = list_of(draw_bitmap(b, 10, 10));
    CommandList overlapping = list_of(draw_bitmap(b, 10, 10), draw_bitmap(b, 15, 15));
    CommandList masked =
        list_of(push(), draw_bitmap(b, 10, 10), activate(), draw_bitmap(b, 10, 10), deactivate(), pop());
    const TwipsRect small = pixels(10, 10, 25, 25);
    const TwipsRect wide = pixels(0, 0, 257, 20);
    const TargetPlace opaque{0, 0, 800, 600, true};
    const TargetPlace clear{0, 0, 800, 600, false};
    // In the order used here, the switches are the direct way, the advanced equations and the
    // atlas.
    const BlendSwitches none{false, false, true};
    const BlendSwitches advanced{false, true, true};
    const BlendSwitches direct{true, false, true};
    const BlendSwitches no_atlas{false, false, false};
    // The 15-pixel sides of `small` go up to 64, starting a pixel early: 9 + 64 = 73.
    const Rect small_layer{9, 9, 73, 73};
    using K = BlendRoom::Kind;

    struct Row {
        const char* name;
        BlendMode mode;
        const CommandList* commands;
        TwipsRect reach;
        BlendSwitches switches;
        TargetPlace target;
        BlendRoom expected;
    };
    // Several rows repeat another with one input changed, so a failure points at one rule:
    // Multiply over a single bitmap needs a layer on a clear target until the direct switch is on.
    // In the wide row 257 pixels go up to 512 and 20 to 64.
    const Row rows[] = {
        {"normal, one bitmap", BlendMode::Normal, &one, small, none, clear, {K::Direct, {}}},
        {"multiply overlapping on opaque",
         BlendMode::Multiply,
         &overlapping,
         small,
         none,
         opaque,
         {K::Atlas, small_layer}},
        {"same without the atlas", BlendMode::Multiply, &overlapping, small, no_atlas, opaque, {K::Layer, small_layer}},
        {"multiply one bitmap, clear target", BlendMode::Multiply, &one, small, none, clear, {K::Layer, small_layer}},
        {"multiply one bitmap, clear target, direct way",
         BlendMode::Multiply,
         &one,
         small,
         direct,
         clear,
         {K::Direct, {}}},
        {"darken with advanced equations on opaque", BlendMode::Darken, &one, small, advanced, opaque, {K::Direct, {}}},
        {"darken with advanced equations on clear",
         BlendMode::Darken,
         &one,
         small,
         advanced,
         clear,
         {K::Layer, small_layer}},
        {"invert ignores advanced equations",
         BlendMode::Invert,
         &one,
         small,
         advanced,
         opaque,
         {K::Layer, small_layer}},
        {"alpha never direct", BlendMode::Alpha, &one, small, direct, opaque, {K::Layer, small_layer}},
        {"erase never atlas", BlendMode::Erase, &overlapping, small, direct, opaque, {K::Layer, small_layer}},
        {"257 pixels is too wide for the atlas",
         BlendMode::Add,
         &overlapping,
         wide,
         none,
         opaque,
         {K::Layer, {0, 0, 512, 64}}},
        {"masks keep a blend out of the atlas",
         BlendMode::Normal,
         &masked,
         small,
         none,
         opaque,
         {K::Layer, small_layer}},
        {"nothing on the target",
         BlendMode::Normal,
         &overlapping,
         pixels(900, 0, 950, 10),
         none,
         opaque,
         {K::Nothing, {}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(
            blend_room(RenderBlendMode{r.mode, nullptr}, r.commands->commands(), r.reach, r.switches, r.target, shapes),
            r.expected);
    }
    // A shader blend takes the whole 800 × 600 target, although the reach is small and a plain
    // Normal blend of the same bitmap is drawn directly.
    EXPECT_EQ(blend_room(RenderBlendMode{BlendMode::Normal, std::make_shared<pennon_pixel_bender::ParsedShader>(
                                                                pennon_pixel_bender::PixelBenderShader{})},
                         one.commands(), small, direct, opaque, shapes),
              (BlendRoom{K::Layer, {0, 0, 800, 600}}));
}

}  // namespace
}  // namespace pennon_render::damage::blend_geometry_test
