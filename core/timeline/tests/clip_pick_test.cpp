// The mouse's picks of clips (AVM1 and AS3), their clip layers, bounds and the
// point-in-bounds test, on movies placed by their timelines.
#include <gtest/gtest.h>

#include "core/display/interactive.hpp"
#include "core/timeline/clip_pick.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::clip_pick_test {
namespace {

using namespace testing;
using pennon_display::Avm2MousePick;
using pennon_display::BoundsMode;
using pennon_display::InteractiveObject;

Point pt(std::int32_t x, std::int32_t y) { return Point{swf::Twips{x}, swf::Twips{y}}; }
Rect rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

// A filled rectangle shape of the given size at the origin.
swfbuild::ShapeBuilder box(std::uint16_t id, std::int32_t w, std::int32_t h) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, w, 0, h});
    auto f = s.fill(swfbuild::Fill::solid({0, 128, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    return s;
}

DisplayObject at(const DisplayObject& clip, std::int32_t depth) {
    return *pennon_display::container_of(clip)->child_at_depth(depth);
}

swfbuild::TagStream sprite_of(std::uint16_t shape) {
    swfbuild::TagStream s;
    s.place(place(1, shape)).show_frame().end();
    return s;
}

TEST(ClipPick, ClipLayersNestAndCloseByDepth) {
    // depth:clip depth of each child in render order, and the expected layer
    // (index into the opened layers, -1 for none) of each non-mask child.
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(box(1, 100, 100));
    auto mask = [](std::uint16_t depth, std::uint16_t clip_depth) {
        auto p = place(depth, 1);
        p.clip_depth = clip_depth;
        return p;
    };
    mb.place(place(1, 1)).place(mask(2, 10)).place(place(3, 1)).place(mask(4, 6)).place(place(5, 1));
    mb.place(place(7, 1)).place(place(11, 1)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext&) {
        const auto& list = pennon_display::container_of(tp.root())->render_list_ref();
        ASSERT_EQ(list.size(), 7u);
        auto layers = ClipLayers::of(list, 0, list.size());
        ASSERT_EQ(layers.layer_count(), 2u);
        EXPECT_EQ(layers.layer(0).render_index, 1u);
        EXPECT_EQ(layers.layer(0).clip_depth, 10);
        EXPECT_FALSE(layers.layer(0).enclosing.has_value());
        EXPECT_EQ(layers.layer(1).enclosing, std::optional<std::uint32_t>(0));
        const std::optional<std::uint32_t> none;
        const std::optional<std::uint32_t> expected[] = {none, none, 0u, none, 1u, 0u, none};
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(layers.layer_of(i), expected[i]) << "child " << i;
        auto run = ClipLayers::of(list, 2, 2);
        EXPECT_EQ(run.layer_count(), 0u);
    });
}

TEST(ClipPick, Avm1ShapesPickTheirClipAndMasksLimitWhatCounts) {
    // Depth 1: a wide sprite; depth 2 masks depths 3..3 with a 200-wide shape;
    // depth 3: another wide sprite. Where the mask covers, depth 3 is picked;
    // elsewhere the search goes on below the mask.
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(box(1, 400, 400)).define_shape(box(2, 200, 400));
    mb.define_sprite(10, sprite_of(1)).define_sprite(11, sprite_of(1));
    auto m = place(2, 2);
    m.clip_depth = 3;
    mb.place(place(1, 10)).place(m).place(place(3, 11)).place(place(4, 1, 1000, 0)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        auto low = at(root, 1), high = at(root, 3);
        struct Case {
            Point p;
            bool button_mode;
            std::optional<DisplayObject> picked;
        } cases[] = {
            {pt(100, 100), false, high},                                               // inside the mask
            {pt(300, 100), false, low},                                                // outside it: the clip below
            {pt(1100, 100), false, root},                                              // a shape of the root itself
            {pt(1500, 100), false, std::nullopt}, {pt(100, 100), true, std::nullopt},  // nothing acts as a button
        };
        for (const auto& c : cases)
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, c.p, c.button_mode), c.picked)
                << c.p.x.get() << "," << c.p.y.get() << " button mode " << c.button_mode;
        // Through the player's clip rules as the button pick calls them.
        auto* clips = pennon_display::display_kinds(ctx).movie_clip.get();
        ASSERT_NE(clips, nullptr);
        EXPECT_EQ(clips->mouse_pick_avm1(ctx, root, pt(300, 100), false), low);
        // An invisible or disabled clip.
        pennon_display::set_visible(ctx, low, false);
        EXPECT_EQ(movie_clip_pick_avm1(ctx, root, pt(300, 100), false), std::nullopt);
        pennon_display::set_visible(ctx, low, true);
        InteractiveObject::from(low)->base_mut().interactive_flags &= ~pennon_display::interactive_flag::MOUSE_ENABLED;
        EXPECT_EQ(movie_clip_pick_avm1(ctx, root, pt(300, 100), false), std::nullopt);
    });
}

TEST(ClipPick, Avm2MouseChildrenAndMouseEnabledDecideTheTarget) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    mb.define_shape(box(1, 400, 400));
    mb.define_sprite(10, sprite_of(1));
    mb.place(place(1, 10, 1000, 0)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        auto sprite = at(root, 1);
        auto root_io = *InteractiveObject::from(root);
        auto sprite_io = *InteractiveObject::from(sprite);
        auto pick = [&] {
            return movie_clip_pick_avm2(ctx, root, pt(1100, 100), false, pennon_display::local_to_global_matrix(root));
        };
        auto r = pick();
        ASSERT_EQ(r.kind, Avm2MousePick::Kind::Hit);
        EXPECT_EQ(*r.target, sprite_io) << "the sprite takes its shape's hit";
        EXPECT_EQ(
            movie_clip_pick_avm2(ctx, root, pt(900, 100), false, pennon_display::local_to_global_matrix(root)).kind,
            Avm2MousePick::Kind::Miss);
        pennon_display::container_write(ctx.mc, sprite).mouse_children = false;
        r = pick();
        EXPECT_EQ(*r.target, sprite_io) << "mouseChildren off: the sprite reports itself";
        sprite_io.base_mut().interactive_flags &= ~pennon_display::interactive_flag::MOUSE_ENABLED;
        r = pick();
        ASSERT_EQ(r.kind, Avm2MousePick::Kind::Hit) << "the sprite propagates; its parent takes it";
        EXPECT_EQ(*r.target, root_io);
        root_io.base_mut().interactive_flags &= ~pennon_display::interactive_flag::MOUSE_ENABLED;
        EXPECT_EQ(pick().kind, Avm2MousePick::Kind::PropagateToParent);
    });
}

TEST(ClipPick, Avm2HitAreaCountsOnlyOnTheStage) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    mb.define_shape(box(1, 400, 400));
    mb.define_sprite(10, sprite_of(1));
    mb.define_sprite(11, swfbuild::TagStream().show_frame().end());
    mb.place(place(1, 10, 0, 0)).place(place(2, 11, 5000, 0)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        auto area = at(root, 1);
        auto target = at(root, 2);
        target.as<pennon_display::MovieClipRecord>().write(ctx.mc).as3_hit_area = area;
        auto pick = [&] {
            return movie_clip_pick_avm2(ctx, target, pt(100, 100), false,
                                        pennon_display::local_to_global_matrix(target));
        };
        auto r = pick();
        ASSERT_EQ(r.kind, Avm2MousePick::Kind::Hit);
        EXPECT_EQ(r.target->display(), target);
        // A shape covering the point, but on no stage.
        auto loose = *instantiate_by_id(ctx, root, 1);
        EXPECT_TRUE(pennon_display::hit_test_shape(ctx, loose, pt(100, 100), pennon_display::hit::SKIP_MASK));
        target.as<pennon_display::MovieClipRecord>().write(ctx.mc).as3_hit_area = loose;
        EXPECT_EQ(pick().kind, Avm2MousePick::Kind::Miss) << "a hit area off the stage never hits";
    });
}

TEST(ClipPick, BoundsScrollRectsAndTheBoundsTest) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(box(1, 400, 300));
    mb.define_sprite(10, sprite_of(1));
    mb.define_sprite(11, swfbuild::TagStream().show_frame().end());
    auto scaled = place(1, 10);
    scaled.matrix = swfbuild::Matrix::scale(2.0, 0.5, 1000, 2000);
    mb.place(scaled).place(place(2, 11, 300, 300)).place(place(3, 10, 20, 40)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext&) {
        auto root = tp.root();
        auto sprite = at(root, 1), empty = at(root, 2), scrolled = at(root, 3);
        EXPECT_EQ(world_bounds(sprite), rect(1000, 1800, 2000, 2150));
        EXPECT_EQ(world_bounds(empty), pennon_display::invalid_rect());
        EXPECT_FALSE(hit_test_bounds(empty, swf::Twips{300}, swf::Twips{300}));
        struct Case {
            std::int32_t x, y;
            bool inside;
        } cases[] = {{1000, 2000, true}, {1800, 2150, true}, {1801, 2150, false}, {1400, 1999, false}};
        for (const auto& c : cases)
            EXPECT_EQ(hit_test_bounds(sprite, swf::Twips{c.x}, swf::Twips{c.y}), c.inside) << c.x << "," << c.y;
        // A scroll rectangle's size, whatever the children cover.
        scrolled.base_mut().rare_mut().scroll_rect = rect(100, 150, 0, 60);
        EXPECT_EQ(world_bounds(scrolled), rect(20, 70, 40, 100));
        EXPECT_EQ(pennon_display::rect_union(world_bounds(empty), world_bounds(sprite)), world_bounds(sprite));
    });
}

TEST(ClipPick, DeepTreesPickWithinTheNativeStack) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(box(1, 200, 200)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    for (int depth : {50, 100000}) {
        tp.run([&](UpdateContext& ctx) {
            auto root = tp.root();
            auto movie = root.base().movie;
            auto top = new_movie_clip(ctx, movie);
            pennon_display::replace_at_depth(ctx, root, top, 2);
            DisplayObject cur = top;
            for (int i = 0; i < depth; ++i) {
                auto next = new_movie_clip(ctx, movie);
                pennon_display::replace_at_depth(ctx, cur, next, 1);
                cur = next;
            }
            auto shape = *instantiate_by_id(ctx, root, 1);
            pennon_display::replace_at_depth(ctx, cur, shape, 1);
            auto picked = movie_clip_pick_avm1(ctx, root, pt(100, 100), false);
            if (depth == 50) EXPECT_EQ(picked, cur) << "the deepest clip holds the shape";
            else EXPECT_EQ(picked, std::nullopt) << "the subtree past the soft line is left out";
            auto as3 =
                movie_clip_pick_avm2(ctx, root, pt(100, 100), false, pennon_display::local_to_global_matrix(root));
            (void)as3;  // an AVM1 tree: the AS3 pick only has to come back
            EXPECT_EQ(world_bounds(top), rect(0, 200, 0, 200));
            EXPECT_TRUE(pennon_display::hit_test_shape(ctx, top, pt(100, 100), pennon_display::hit::MOUSE_PICK));
            pennon_display::remove_child(ctx, root, top);
        });
    }
}

TEST(ClipPick, NestedClipLayersBothLimitTheShapeTest) {
    // Depth 2 masks up to 10 with a 100-wide shape; inside it depth 4 masks up
    // to 6 with a 400-wide one; depth 7 is past the inner layer but still
    // under the outer one.
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(box(1, 400, 400)).define_shape(box(2, 100, 400));
    auto outer = place(2, 2);
    outer.clip_depth = 10;
    auto inner = place(4, 1);
    inner.clip_depth = 6;
    mb.place(outer).place(inner).place(place(7, 1)).show_frame().end();
    TimelinePlayer tp(mb);
    tp.tick();
    tp.run([&](UpdateContext& ctx) {
        auto root = tp.root();
        const struct {
            std::int32_t x;
            bool hit;
        } cases[] = {{50, true}, {300, false}, {450, false}};
        for (const auto& c : cases) {
            EXPECT_EQ(pennon_display::hit_test_shape(ctx, root, pt(c.x, 100), pennon_display::hit::MOUSE_PICK), c.hit)
                << c.x;
            EXPECT_EQ(movie_clip_pick_avm1(ctx, root, pt(c.x, 100), false).has_value(), c.hit) << c.x;
        }
    });
}

}  // namespace
}  // namespace pennon_timeline::clip_pick_test
