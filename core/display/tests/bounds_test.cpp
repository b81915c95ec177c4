// Bounds, coordinate spaces and point hit tests.
#include "core/display/tests/fixture.hpp"

#include <cmath>
#include <cstdlib>

namespace pennon_display::bounds_test {
namespace {

using namespace testing;

// Checks how bounds, points and the mouse are carried between an object's own space and the stage,
// and which points count as hits. The tests build small trees of objects, use at for translations,
// and compare the results with values worked out in twips, 20 to a pixel. Hit tests take points in
// global coordinates, which must first be brought into the object's space, so an object whose
// matrix has no inverse cannot be hit. Scroll rectangles, masks, clip layers and visibility each
// change the plain answer.
pennon_render::Matrix at(std::int32_t x, std::int32_t y) {
    pennon_render::Matrix m;
    m.tx = swf::Twips{x};
    m.ty = swf::Twips{y};
    return m;
}

TEST(Bounds, GlobalMatricesLeaveTheStageOutAndFollowScrollRectangles) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        set_matrix(stage, at(999, 999));  // never applied
        auto sprite = make(ctx, Kind::MovieClip, movie);
        auto shape = make_graphic(ctx.mc, movie, rect_shape(0, 0, 400, 400));
        insert_at_index(ctx, stage, sprite, 0);
        insert_at_index(ctx, sprite, shape, 0);
        set_matrix(sprite, at(200, 200));   // (10, 10) px
        set_matrix(shape, at(2000, 1000));  // (100, 50) px
        // Parent and child translations add up: 200 + 2000 across and 200 + 1000 down, with
        // nothing from the stage's 999.
        auto g = local_to_global_matrix(shape);
        EXPECT_EQ(g.tx.get(), 2200);
        EXPECT_EQ(g.ty.get(), 1200);
        EXPECT_EQ(local_to_global_matrix(stage), pennon_render::Matrix::identity());

        // The rectangle's left edge, 200, is taken off whatever lies inside: 200 - 200 + 2000 =
        // 2000 for the shape. The sprite's own global matrix includes it as well and gives 0,
        // while the variant without its own scroll rectangle still gives 200.
        sprite.base_mut().rare_mut().scroll_rect = rect(200, 2200, 0, 1000);
        EXPECT_EQ(local_to_global_matrix(shape).tx.get(), 2000);
        EXPECT_EQ(local_to_global_matrix(sprite).tx.get(), 0);
        EXPECT_EQ(local_to_global_matrix_without_own_scroll_rect(sprite).tx.get(), 200);
        // A scroll rectangle is the bounds, whatever is drawn.
        EXPECT_EQ(bounds_with_transform(sprite, sprite.base().matrix, BoundsMode::Content), rect(200, 2200, 200, 1200));
        // 2000 by 1000 twips make 100 by 50 pixels. The shape's 400 by 400 twips play no part.
        EXPECT_EQ(width(sprite), 100);
        EXPECT_EQ(height(sprite), 50);
    });
}

TEST(Bounds, ContainersUniteTheirChildrenUnderTheirMatrices) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto sprite = make(ctx, Kind::MovieClip, movie);
        // An empty container has invalid bounds and not a zero-sized box at its origin, which
        // would stretch a union towards that point. Its width still reads as 0.
        EXPECT_FALSE(is_valid(bounds_with_transform(sprite, {}, BoundsMode::Content)));
        EXPECT_EQ(width(sprite), 0);
        auto a = make_graphic(ctx.mc, movie, rect_shape(0, 0, 100, 100));
        auto b = make_graphic(ctx.mc, movie, rect_shape(0, 0, 100, 100));
        auto inner = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, sprite, a, 0);
        insert_at_index(ctx, sprite, inner, 1);
        insert_at_index(ctx, inner, b, 0);
        set_matrix(inner, at(500, -300));
        // a covers 10 to 110 on both axes. b is moved by inner as well, to 510..610 across and
        // -290..-190 down, and the union spans the two.
        EXPECT_EQ(bounds_with_transform(sprite, at(10, 10), BoundsMode::Content), rect(10, 610, -290, 110));
        EXPECT_FALSE(is_valid(bounds_in_space_of(invalid_rect(), sprite, inner)));
        // From b's space the rectangle goes up through inner, by +500 and -300, then down into a,
        // which has no offset.
        EXPECT_EQ(bounds_in_space_of(rect(0, 100, 0, 100), b, a), rect(500, 600, -300, -200));
    });
}

TEST(HitTest, ShapesAreTestedExactlyAndScaleZeroHitsNothing) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        auto sprite = make(ctx, Kind::MovieClip, movie);
        // The last argument turns the box into a triangle over its lower left half: local point
        // (100, 900) is in it and (900, 100) is not.
        auto tri = make_graphic(ctx.mc, movie, rect_shape(0, 0, 1000, 1000, true));
        insert_at_index(ctx, stage, sprite, 0);
        insert_at_index(ctx, sprite, tri, 0);
        set_matrix(sprite, at(1000, 1000));
        struct Case {
            Point p;
            std::uint8_t options;
            bool hit;
        };
        const Case cases[] = {
            {pt(1100, 1900), hit::MOUSE_PICK, true},   // inside the triangle
            {pt(1900, 1100), hit::MOUSE_PICK, false},  // inside its box, outside the triangle
            {pt(900, 1500), hit::MOUSE_PICK, false},   // outside the box
            {pt(1100, 1900), hit::SKIP_CHILDREN, false},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(hit_test_shape(ctx, sprite, c.p, c.options), c.hit) << c.p.x.get() << "," << c.p.y.get();
            // All four points have y between 1000 and 2000 and none lies right of 2000, so x >=
            // 1000 alone decides whether they are in the stage's bounds. SKIP_CHILDREN makes no
            // difference to the stage.
            EXPECT_EQ(hit_test_shape(ctx, stage, c.p, c.options), c.p.x.get() >= 1000)
                << "the stage answers by its bounds";
        }
        // An invisible child is passed over under MOUSE_PICK, while SKIP_MASK still finds it.
        set_visible(ctx, tri, false);
        EXPECT_FALSE(hit_test_shape(ctx, sprite, pt(1100, 1900), hit::MOUSE_PICK));
        EXPECT_TRUE(hit_test_shape(ctx, sprite, pt(1100, 1900), hit::SKIP_MASK));
        set_visible(ctx, tri, true);

        // A flattened axis leaves the matrix without an inverse, so a global point has no local
        // one. The triangle misses too, because its global matrix includes the sprite's.
        set_scale_y(sprite, 0);
        EXPECT_FALSE(global_to_local(sprite, pt(1100, 1000)));
        EXPECT_FALSE(hit_test_shape(ctx, sprite, pt(1100, 1000), hit::MOUSE_PICK));
        EXPECT_FALSE(hit_test_shape(ctx, tri, pt(1100, 1000), 0));
        // The mouse maps through the identity then.
        EXPECT_EQ(local_mouse_position(sprite, pennon_render::Matrix::identity(), pt(40, 60)), pt(2, 3));
    });
}

// A pointer on a whole window pixel, brought to the stage as the input does,
// reads back in an object's space as that same point: the snap to device
// pixels takes each axis at its own scale (exact fit stretches them apart).
TEST(Bounds, TheMouseSnapsToDevicePixelsOnEachAxisAtItsOwnScale) {
    struct Scale {
        float sx, sy;
    };
    const Scale scales[] = {{1.85f, 1.85f}, {1.9425f, 1.85f}, {4.75f, 3.8333333f}, {0.5f, 3.0f}, {1.0f, 0.6f}};
    const int pixels[] = {0, 1, 5, 9, 10, 11, 12, 277, 554};
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        auto sprite = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, stage, sprite, 0);
        for (const Scale& s : scales) {
            pennon_render::Matrix view;
            view.a = s.sx;
            view.d = s.sy;
            for (int px : pixels) {
                // The stage point of window pixel (px, px).
                const auto stage_twips = [&](float scale) {
                    // There are 20 twips to a pixel, divided by the view's scale and rounded.
                    // Pixel 10 under {0.5, 3.0} lands at 400 across and 67 down.
                    return std::int32_t(std::nearbyint(px * 20.0 / double(scale)));
                };
                const Point mouse = pt(stage_twips(s.sx), stage_twips(s.sy));
                // The sprite has no matrix of its own, so its space is the stage's and the result
                // compares directly with mouse. Snapping y at the x scale would show up here:
                // under {0.5, 3.0}, 67 would be read as pixel 2 and come back as 80.
                const Point local = local_mouse_position(sprite, view, mouse);
                SCOPED_TRACE(::testing::Message() << "scale " << s.sx << " x " << s.sy << ", pixel " << px);
                // One twip of slack covers the rounding to whole twips.
                EXPECT_LE(std::abs(local.x.get() - mouse.x.get()), 1);
                EXPECT_LE(std::abs(local.y.get() - mouse.y.get()), 1);
            }
        }
    });
}

TEST(HitTest, BitmapsAreHitUpToTheirRightEdge) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto bmp = make(ctx, Kind::Bitmap, movie);
        auto& leaf = bmp.as<LeafRecord>().write(ctx.mc);
        // The size is written straight into the record, with no BitmapData involved. 10 by 5
        // pixels make a box of 200 by 100 twips.
        leaf.width_px = 10;
        leaf.height_px = 5;
        EXPECT_TRUE(hit_test_shape(ctx, bmp, pt(200, 50), 0));
        EXPECT_FALSE(hit_test_shape(ctx, bmp, pt(201, 50), 0));
        EXPECT_EQ(*global_to_local(bmp, pt(200, 50)), pt(200, 50));
    });
}

TEST(HitTest, MasksAndClipLayersLimitWhatCounts) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto clip = make(ctx, Kind::MovieClip, movie);
        auto content = make_graphic(ctx.mc, movie, rect_shape(0, 0, 1000, 1000));
        auto layer = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, layer, make_graphic(ctx.mc, movie, rect_shape(0, 0, 500, 500)), 1);
        replace_at_depth(ctx, clip, layer, 1);
        replace_at_depth(ctx, clip, content, 2);
        // The layer's drawing is 500 by 500 and the content 1000 by 1000, so (100, 100) lies in
        // both and (800, 800) in the content alone.
        layer.base_mut().clip_depth = 2;  // masks depth 2
        EXPECT_TRUE(hit_test_shape(ctx, clip, pt(100, 100), 0));
        EXPECT_FALSE(hit_test_shape(ctx, clip, pt(800, 800), 0)) << "outside the clip layer";

        // A masker: the clip is hit only where its mask is.
        auto masked = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, masked, make_graphic(ctx.mc, movie, rect_shape(0, 0, 1000, 1000)), 1);
        auto mask = make_graphic(ctx.mc, movie, rect_shape(600, 600, 1000, 1000));
        // The link is set from both ends: masked gets its mask, and mask gets the object it masks.
        set_masker(ctx, masked, mask);
        set_maskee(ctx, mask, masked);
        // The point is on the drawing but outside the mask, which starts at 600.
        EXPECT_FALSE(hit_test_shape(ctx, masked, pt(100, 100), 0));
        EXPECT_TRUE(hit_test_shape(ctx, masked, pt(700, 700), 0));
        EXPECT_TRUE(hit_test_shape(ctx, masked, pt(700, 700), hit::SKIP_MASK));  // masked, not a mask
        // The clip draws nothing itself, so without its child there is nothing left to hit.
        EXPECT_FALSE(hit_test_shape(ctx, masked, pt(700, 700), hit::SKIP_MASK | hit::SKIP_CHILDREN));
    });
}

}  // namespace
}  // namespace pennon_display::bounds_test
