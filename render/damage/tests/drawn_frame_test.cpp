/*
 * Checks how a command list turns into a `DrawnFrame`: a tree of entries for comparing frames,
 * beside flat `cull` and `work` lists that keep a slot even for mask markers. The expected
 * rectangles are in pixels and lie two pixels outside the drawn geometry, joined with the layer's
 * rectangle for a blend that needs one. Versions are copied while recording, so a later change to
 * a bitmap shows only in a new record or after `refresh_versions`.
 */
#include "render/damage/drawn_frame.hpp"

#include <gtest/gtest.h>

#include "base/panic.hpp"
#include "render/damage/tests/fakes.hpp"

namespace pennon_render::damage::drawn_frame_test {
namespace {

using namespace testing;

// `bounds` keeps a reference to `soft`, so both are static and declared in this order. The last
// argument marks the frame as opaque.
DrawnFrame record_cpu(const CommandList& list, std::uint32_t w = 1000, std::uint32_t h = 1000) {
    static const Soft soft;
    static const Bounds bounds(soft);
    return DrawnFrame::new_(list.commands(), bounds, w, h, true);
}

TEST(DrawnFrame, EmptyListRecordsNothing) {
    const DrawnFrame f = record_cpu(CommandList{});
    EXPECT_TRUE(f.entries.empty());
    EXPECT_TRUE(f.cull.empty());
    EXPECT_TRUE(f.work.empty());
    EXPECT_TRUE(f.structured);
    EXPECT_FALSE(f.shader_blend);
    EXPECT_EQ(f.commands, 0u);
}

TEST(DrawnFrame, LeafRectanglesVersionsAndWork) {
    auto b = bitmap(30, 20, 7);
    auto s = shape(0, 0, 10, 5);
    auto filled = shape(0, 0, 10, 10);
    auto fill_a = bitmap(1, 1, 100);
    auto fill_b = bitmap(1, 1, 23);
    filled->fills = {fill_a, fill_b};
    Command snapped = draw_bitmap(b, 0, 0, PixelSnapping::Auto);
    {
        // A scale of 1.0005 and 31 twips fall under the Auto rule, so the draw is recorded at 2
        // pixels: 2 + 30 + 2 = 34 on the right.
        auto& m = std::get<cmd::RenderBitmap>(snapped).transform.matrix;
        m.a = m.d = 1.0005f;
        m.tx = swf::Twips{31};
        m.ty = swf::Twips{0};
    }
    Command region = draw_bitmap(b, 10, 10);
    // The region's size counts but not its corner: 5 × 3 pixels at (10, 10), widened by two, give
    // (8, 8, 17, 15).
    std::get<cmd::RenderBitmap>(region).region = PixelRegion{5, 5, 10, 8};

    const DrawnFrame f = record_cpu(list_of(
        rect(0, 0, 1, 1), std::move(snapped), std::move(region), draw_shape(s, 100, 50), draw_shape(filled, 0, 0),
        cmd::RenderStage3D{b, transform_at(200, 200)}, Command{cmd::DrawLine{{}, at(0, 0)}}));
    ASSERT_EQ(f.entries.size(), 7u);
    struct Want {
        Rect rect;
        std::uint64_t version;
        Work work;
    };
    // The Stage3D entry records version 0 although its bitmap has 7, so versions cannot tell two
    // such pictures apart.
    const Want want[] = {
        {{-2, -2, 3, 3}, 0, {1, 6, false}},        // the unit square, two pixels around
        {{0, -2, 34, 22}, 7, {1, 6, true}},        // as if a = d = 1 and tx = 40 twips
        {{8, 8, 17, 15}, 7, {1, 6, true}},         // only the region's 5 × 3 pixels
        {{98, 48, 112, 57}, 0, {1, 6, false}},     // the CPU renderer prices every shape alike
        {{-2, -2, 12, 12}, 123, {1, 6, false}},    // fill bitmaps' versions summed
        {{198, 198, 232, 222}, 0, {1, 6, false}},  // Stage3D by the bitmap's size
        {{-2, -2, 3, 3}, 0, {1, 6, false}},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.entries[i].rect, want[i].rect);
        EXPECT_EQ(f.entries[i].version, want[i].version);
        EXPECT_EQ(f.entries[i].placed, 0u);
        EXPECT_EQ(f.cull[i], want[i].rect);
        EXPECT_EQ(f.work[i], want[i].work);
    }
    EXPECT_EQ(f.commands, 7u);
}

// Where no finite rectangle can be worked out the entry covers everything, so a frame is damaged
// too much rather than too little. A foreign shape gets the same treatment and version 0, whereas
// a foreign bitmap panics in the next test.
TEST(DrawnFrame, NonFiniteOrForeignReachCoversEverything) {
    Command huge = rect(0, 0, 1, 1);
    std::get<cmd::DrawRect>(huge).matrix.a = INFINITY;
    ShapeHandle foreign = std::make_shared<ForeignShape>();
    const DrawnFrame f = record_cpu(list_of(std::move(huge), cmd::RenderShape{foreign, transform_at(0, 0)}));
    EXPECT_EQ(f.entries[0].rect, Rect::everything());
    EXPECT_EQ(f.entries[1].rect, Rect::everything());
    EXPECT_EQ(f.entries[1].version, 0u);
}

TEST(DrawnFrame, ForeignBitmapStopsTheCpuRecording) {
    BitmapHandle foreign = std::make_shared<ForeignBitmap>();
    CommandList list = list_of(cmd::RenderBitmap{foreign, {}, false, PixelSnapping::Never, {0, 0, 1, 1}});
    try {
        record_cpu(list);
        FAIL() << "recorded a foreign bitmap";
    } catch (const pennon::Panic& p) {
        EXPECT_EQ(p.message(), "Bitmap handle must be a software bitmap");
    }
}

// The group folds into one entry, yet `cull` and `work` stay flat, with a slot for each of the
// seven commands. Markers get no rectangle and no draws.
TEST(DrawnFrame, StencilMaskGroupIsOneEntryWithSevenSlots) {
    auto s = shape(0, 0, 10, 10);
    const DrawnFrame f = record_cpu(
        list_of(push(), draw_shape(s, 0, 0), activate(), rect(5, 5, 20, 20), deactivate(), draw_shape(s, 0, 0), pop()));
    ASSERT_EQ(f.entries.size(), 1u);
    const auto& masked = std::get<node::Masked>(f.entries[0].node);
    EXPECT_EQ(masked.mask.size(), 1u);
    EXPECT_EQ(masked.maskee.size(), 1u);
    EXPECT_EQ(masked.unmask.size(), 1u);
    EXPECT_EQ(masked.mask_rect, (Rect{-2, -2, 12, 12}));
    // The maskee reaches 3 to 27 and the mask -2 to 12, so the entry keeps 3 to 12. The maskee's
    // cull slot below is not clipped and stays at 3 to 27.
    EXPECT_EQ(f.entries[0].rect, (Rect{3, 3, 12, 12})) << "the maskee shows only through the mask";
    const std::optional<Rect> want_cull[] = {std::nullopt, Rect{-2, -2, 12, 12}, std::nullopt, Rect{3, 3, 27, 27},
                                             std::nullopt, Rect{-2, -2, 12, 12}, std::nullopt};
    ASSERT_EQ(f.cull.size(), 7u);
    ASSERT_EQ(f.work.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(f.cull[i], want_cull[i]) << i;
        EXPECT_EQ(f.work[i].draws, want_cull[i] ? 1u : 0u) << i;
    }
    EXPECT_TRUE(f.structured);
    EXPECT_EQ(f.commands, 7u);
}

// The unclosed push shows only at the end of the list, so anything counted on the way there must
// not be counted again in the flat record. That record has one leaf per command and no cull
// rectangles or work.
TEST(DrawnFrame, MarkersThatDoNotNestGiveAFlatRecord) {
    struct Case {
        const char* name;
        CommandList list;
    };
    Case cases[] = {
        {"lone activate", list_of(rect(0, 0, 1, 1), activate(), rect(5, 5, 1, 1))},
        {"unclosed push", list_of(push(), rect(0, 0, 1, 1), activate(), rect(5, 5, 1, 1))},
        {"pop before deactivate", list_of(push(), activate(), rect(5, 5, 1, 1), pop())},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnFrame f = record_cpu(c.list);
        EXPECT_FALSE(f.structured);
        ASSERT_EQ(f.entries.size(), c.list.commands().size());
        for (std::size_t i = 0; i < f.entries.size(); ++i) {
            EXPECT_TRUE(std::holds_alternative<node::Leaf>(f.entries[i].node));
            EXPECT_FALSE(f.cull[i].has_value());
            EXPECT_EQ(f.work[i], Work{});
            // This relies on the order of alternatives in `Command`: in these lists the branch has
            // to pick out the mask markers, which draw nothing and so have an empty rectangle.
            if (c.list.commands()[i].index() >= 7) {
                EXPECT_EQ(f.entries[i].rect, Rect{});
            }
        }
        EXPECT_EQ(f.cull.size(), c.list.commands().size());
        EXPECT_EQ(f.commands, c.list.commands().size()) << "each command counted once";
    }
}

TEST(DrawnFrame, AlphaMaskCoversWhereMaskeeAndMaskMeet) {
    const DrawnFrame f =
        record_cpu(list_of(alpha_mask(list_of(rect(0, 0, 50, 50)), list_of(rect(40, 40, 50, 50), rect(0, 100, 1, 1)))));
    const auto& alpha = std::get<node::AlphaMask>(f.entries[0].node);
    EXPECT_EQ(alpha.maskee.size(), 1u);
    EXPECT_EQ(alpha.mask.size(), 2u);
    // The two mask draws are joined into one box, (-2, 38, 92, 103), before it meets the maskee's
    // (-2, -2, 52, 52). That is why the left edge is -2 although the larger mask rectangle starts
    // at 38.
    EXPECT_EQ(f.entries[0].rect, (Rect{-2, 38, 52, 52}));
    EXPECT_EQ(f.commands, 4u);
}

TEST(DrawnFrame, BlendLayerRectangleAndNesting) {
    // 10 × 10 pixels at (100, 100) get a 64-pixel layer one pixel early.
    const DrawnFrame f =
        record_cpu(list_of(blend(list_of(rect(100, 100, 10, 10), blend(list_of(rect(120, 120, 1, 1)), BlendMode::Screen,
                                                                       pixels(500, 500, 600, 600))),
                                 BlendMode::Multiply, pixels(100, 100, 110, 110))));
    ASSERT_EQ(f.entries.size(), 1u);
    // The layer alone is (99, 99, 163, 163); the child at 100 with its two-pixel margin brings the
    // corner to 98.
    EXPECT_EQ(f.entries[0].rect, (Rect{98, 98, 163, 163})) << "the layer and the children's anti-aliasing";
    const auto& outer = std::get<node::Blend>(f.entries[0].node);
    EXPECT_FALSE(outer.without_layer);
    ASSERT_EQ(outer.children.size(), 2u);
    // The inner blend takes the outer layer as its own, whatever its bounds.
    EXPECT_EQ(outer.children[1].rect, (Rect{99, 99, 163, 163}));
    EXPECT_FALSE(f.shader_blend);

    // The shader blend sits inside a plain one, so the flag has to come up from a nested list.
    const DrawnFrame shader = record_cpu(
        list_of(blend(list_of(shader_blend({}, pixels(0, 0, 1, 1))), BlendMode::Normal, pixels(0, 0, 1, 1))));
    EXPECT_TRUE(shader.shader_blend);
}

TEST(DrawnFrame, GpuShapesCountOnceBuiltAndBlendsGetPlaced) {
    Gpu gpu;
    const DrawnBounds bounds(gpu, BlendSwitches{false, false, true});
    auto s = shape(0, 0, 10, 10);
    // Until its mesh is built the shape has an empty rectangle and no work. Its version is twice
    // the fill bitmap's, plus one once built: 5 gives 10, then 11, so building alone makes the
    // entry differ.
    s->extent.built = false;
    auto fill = bitmap(1, 1, 5);
    s->fills = {fill};
    CommandList shapes = list_of(draw_shape(s, 10, 10));
    DrawnFrame before = DrawnFrame::new_(shapes.commands(), bounds, 500, 500, true);
    EXPECT_EQ(before.entries[0].rect, Rect{});
    EXPECT_EQ(before.entries[0].version, 10u);
    EXPECT_EQ(before.work[0], Work{});
    s->extent.built = true;
    DrawnFrame after = DrawnFrame::new_(shapes.commands(), bounds, 500, 500, true);
    EXPECT_EQ(after.entries[0].rect, (Rect{8, 8, 22, 22}));
    EXPECT_EQ(after.entries[0].version, 11u);
    EXPECT_EQ(after.work[0], (Work{3, 120, false}));

    // Two overlapping multiplies on an opaque frame go into the atlas; the second
    // one's placement depends on the first.
    auto b = bitmap(10, 10);
    auto pair = [&](double x) {
        return blend(list_of(draw_bitmap(b, x, 10), draw_bitmap(b, x + 5, 10)), BlendMode::Multiply,
                     pixels(x, 10, x + 15, 20));
    };
    CommandList blends = list_of(pair(10), pair(200),
                                 blend(list_of(draw_bitmap(b, 300, 10)), BlendMode::Normal, pixels(300, 10, 310, 20)));
    DrawnFrame f = DrawnFrame::new_(blends.commands(), bounds, 500, 500, true);
    // The hash runs on from blend to blend as it is; only the stored value gets `| 1`, which keeps
    // a placed blend apart from the 0 of one drawn directly.
    const std::uint64_t first = placement_mix(0, 1, 64, 64);
    EXPECT_EQ(f.entries[0].placed, first | 1);
    EXPECT_EQ(f.entries[1].placed, placement_mix(first, 1, 64, 64) | 1);
    EXPECT_EQ(f.entries[2].placed, 0u) << "drawn directly";
    EXPECT_TRUE(std::get<node::Blend>(f.entries[2].node).without_layer);
    EXPECT_FALSE(std::get<node::Blend>(f.entries[0].node).without_layer);

    // A Stage3D picture can't be bounded: its blend takes the whole frame.
    CommandList unbounded =
        list_of(blend(list_of(cmd::RenderStage3D{b, transform_at(5, 5)}), BlendMode::Normal, pixels(5, 5, 15, 15)),
                blend(list_of(draw_bitmap(b, 0, 0), draw_bitmap(b, 3, 3)), BlendMode::Multiply, pixels(0, 0, 13, 13)));
    DrawnFrame u = DrawnFrame::new_(unbounded.commands(), bounds, 300, 200, true);
    EXPECT_EQ(u.entries[0].rect, (Rect{0, 0, 300, 200}));
    EXPECT_EQ(u.entries[0].placed, 0u);
    // The whole-frame layer has `placed` 0 itself but still enters the hash, with 2 instead of 1
    // as its kind, so it changes the value of the blend after it.
    EXPECT_EQ(u.entries[1].placed, placement_mix(placement_mix(0, 2, 300, 200), 1, 64, 64) | 1)
        << "placed after a layer of the whole frame";
}

TEST(DrawnFrame, RefreshVersionsReadsEveryDepth) {
    auto b = bitmap(4, 4, 1);
    auto s = shape(0, 0, 4, 4);
    s->fills = {b};
    CommandList list = list_of(blend(list_of(draw_bitmap(b, 0, 0)), BlendMode::Normal, pixels(0, 0, 4, 4)), push(),
                               draw_shape(s, 0, 0), activate(), draw_bitmap(b, 0, 0), deactivate(), pop());
    DrawnFrame f = record_cpu(list);
    // The recorded versions are copies and stay at 1 until `refresh_versions` reads the bitmap
    // again. The shape follows through its fill, while the blend entry itself keeps 0.
    b->version = 9;
    static const Soft soft;
    f.refresh_versions(Bounds(soft));
    EXPECT_EQ(std::get<node::Blend>(f.entries[0].node).children[0].version, 9u);
    const auto& masked = std::get<node::Masked>(f.entries[1].node);
    EXPECT_EQ(masked.mask[0].version, 9u);
    EXPECT_EQ(masked.maskee[0].version, 9u);
    EXPECT_EQ(f.entries[0].version, 0u);
}

}  // namespace
}  // namespace pennon_render::damage::drawn_frame_test
