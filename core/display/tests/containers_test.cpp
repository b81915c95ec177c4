// Depth order, render order, replacement, AS3 indices, swaps and lookups by name.
#include "core/display/tests/fixture.hpp"

namespace pennon_display::containers_test {
namespace {

using namespace testing;

std::vector<std::int32_t> render_depths(const DisplayObject& c) {
    std::vector<std::int32_t> out;
    for (const auto& child : container_of(c)->render_list_ref()) out.push_back(child.base().depth);
    return out;
}

TEST(Containers, TimelineDepthsRenderInDepthOrderAndAHigherDepthAppends) {
    struct Case {
        std::vector<std::int32_t> placed;
        std::vector<std::int32_t> drawn;
    };
    const Case cases[] = {
        {{1, 3, 2}, {1, 2, 3}},
        {{1, 3, 2, 10}, {1, 2, 3, 10}},
        {{5, -3, 0}, {-3, 0, 5}},
        {{2, 2}, {2}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto movie = make_movie(ctx.mc, 8, false);
            auto clip = make(ctx, Kind::MovieClip, movie);
            for (auto d : c.placed) replace_at_depth(ctx, clip, make(ctx, Kind::Graphic, movie), d);
            EXPECT_EQ(render_depths(clip), c.drawn);
            EXPECT_EQ(container_of(clip)->depth_list.size(), c.drawn.size());
        });
    }
}

TEST(Containers, AScriptPlacedChildReplacedByTheTimelineKeepsBoth) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto clip = make(ctx, Kind::MovieClip, movie);
        auto below = make(ctx, Kind::Graphic, movie);
        auto scripted = make(ctx, Kind::Graphic, movie);
        auto above = make(ctx, Kind::Graphic, movie);
        replace_at_depth(ctx, clip, below, 1);
        replace_at_depth(ctx, clip, scripted, 2);
        replace_at_depth(ctx, clip, above, 3);
        scripted.base_mut().flags |= flag::PLACED_BY_SCRIPT;
        auto timeline = make(ctx, Kind::Graphic, movie);
        replace_at_depth(ctx, clip, timeline, 2);
        const auto& list = container_of(clip)->render_list_ref();
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0], below);
        EXPECT_EQ(list[1], scripted);
        EXPECT_EQ(list[2], timeline);  // right above the old one
        EXPECT_EQ(list[3], above);
        EXPECT_EQ(*container_of(clip)->child_at_depth(2), timeline);

        // Without the script flag the new child takes the old one's place.
        auto again = make(ctx, Kind::Graphic, movie);
        replace_at_depth(ctx, clip, again, 3);
        EXPECT_EQ(container_of(clip)->render_list_ref()[3], again);
        EXPECT_TRUE(above.base().has(flag::REMOVED_FROM_LIST));
        EXPECT_TRUE(above.base().has(flag::AVM1_REMOVED));  // unloaded from an AVM1 list
    });
}

TEST(Containers, IndicesOfAnActionScript3Container) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto sprite = make(ctx, Kind::MovieClip, movie);
        auto a = make(ctx, Kind::Graphic, movie), b = make(ctx, Kind::Graphic, movie);
        auto c = make(ctx, Kind::Graphic, movie);
        insert_at_index(ctx, sprite, a, 0);
        insert_at_index(ctx, sprite, b, 1);  // index equal to the count appends
        insert_at_index(ctx, sprite, c, 0);
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{c, a, b}));
        insert_at_index(ctx, sprite, c, 7);  // beyond the end: last
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{a, b, c}));
        swap_at_index(ctx, sprite, 0, 2);
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{c, b, a}));
        EXPECT_TRUE(container_of(sprite)->depth_list.empty());

        // Moving to another container takes it out of the first.
        auto other = make(ctx, Kind::MovieClip, movie);
        insert_at_index(ctx, other, b, 0);
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{c, a}));
        EXPECT_EQ(*b.base().parent, other);
    });
}

TEST(Containers, AnIterationKeepsTheListItStartedWith) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto sprite = make(ctx, Kind::MovieClip, movie);
        auto a = make(ctx, Kind::Graphic, movie), b = make(ctx, Kind::Graphic, movie);
        insert_at_index(ctx, sprite, a, 0);
        auto seen = container_of(sprite)->render_list();
        insert_at_index(ctx, sprite, b, 0);
        remove_child(ctx, sprite, a);
        EXPECT_EQ(*seen, (RenderList{a}));
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{b}));
        // An AS3 child without an AVM2 object keeps its parent link.
        EXPECT_EQ(*a.base().parent, sprite);
    });
}

TEST(Containers, SwapDepths) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto clip = make(ctx, Kind::MovieClip, movie);
        auto a = make(ctx, Kind::MovieClip, movie), b = make(ctx, Kind::MovieClip, movie);
        auto c = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, clip, a, 1);
        replace_at_depth(ctx, clip, b, 2);
        replace_at_depth(ctx, clip, c, 3);
        a.base_mut().clip_depth = 5;
        swap_at_depth(ctx, clip, a, 3);
        EXPECT_EQ(render_depths(clip), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{c, b, a}));
        EXPECT_EQ(a.base().clip_depth, 0);
        EXPECT_TRUE(c.base().has(flag::TRANSFORMED_BY_SCRIPT));
        EXPECT_FALSE(a.base().has(flag::TRANSFORMED_BY_SCRIPT));
        // To an empty depth below every other child: the front.
        swap_at_depth(ctx, clip, b, -20);
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{b, c, a}));
        EXPECT_FALSE(container_of(clip)->child_at_depth(2));
    });
}

TEST(Containers, ChildByNameFollowsTheRenderListOrIgnoresCase) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto clip = make(ctx, Kind::MovieClip, movie);
        auto first = make(ctx, Kind::MovieClip, movie, "Ball");
        auto second = make(ctx, Kind::MovieClip, movie, "ball");
        replace_at_depth(ctx, clip, first, 4);
        replace_at_depth(ctx, clip, second, 2);
        auto ball = pennon_wstr::WString::from_utf8("ball");
        EXPECT_EQ(*child_by_name(clip, ball.as_wstr(), true), second);
        EXPECT_EQ(*child_by_name(clip, ball.as_wstr(), false), second);  // first in drawing order
        auto other = pennon_wstr::WString::from_utf8("BALL");
        EXPECT_FALSE(child_by_name(clip, other.as_wstr(), true));
    });
}

}  // namespace
}  // namespace pennon_display::containers_test
