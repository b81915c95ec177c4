// Script child operations: indices, moves, the range rules of
// removeChildren, swaps, lookups, contains, stopping clips, objects under a
// point, and receivers that are not containers.
#include "core/avm2/flash/display/logic/container_rules.hpp"
#include "core/avm2/flash/display/logic/tests/common.hpp"

namespace pennon_core::avm2::flash::display::testing::container_rules_test {
namespace {

namespace api = pennon_core::avm2::flash::display;

// Exercises the script-level child operations on small trees of sprites and shapes, and checks the
// outcome against the container's render list. Most tests begin with three(), which gives a parent
// holding a, b and c in that order, and then apply operations one after another, so the order
// expected at one step is the starting point of the next. Refusals are compared by error number
// and must leave the list unchanged. The list is copied on each call, so a copy taken earlier
// still holds the children that were removed since.
std::vector<DisplayObject> children(const DisplayObject& c) {
    return pennon_display::container_of(c)->render_list_ref();
}

// The parent is on no display list; its children are named "a", "Box" and "c", with the capital
// there for the case-sensitive lookup.
struct Tree {
    DisplayObject parent, a, b, c;
};
// Uses EXPECT because ASSERT can only be used in a function that returns void.
Tree three(UpdateContext& ctx, const DisplayObject& root) {
    Tree t{sprite(ctx, root), sprite(ctx, root, "a"), sprite(ctx, root, "Box"), sprite(ctx, root, "c")};
    for (const auto& child : {t.a, t.b, t.c}) EXPECT_TRUE(api::add_child(ctx, t.parent, child).has_value());
    return t;
}

TEST(Containers, AddingMovesAndIndices) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto t = three(ctx, p.root());
        EXPECT_EQ(children(t.parent), (std::vector{t.a, t.b, t.c}));
        ASSERT_TRUE(api::add_child(ctx, t.parent, t.a));
        EXPECT_EQ(children(t.parent), (std::vector{t.b, t.c, t.a})) << "a child already there moves to the top";
        // Back from b, c, a to a, b, c, so the append that follows starts from the original order.
        ASSERT_TRUE(api::add_child_at(ctx, t.parent, t.a, 0));
        auto d = sprite(ctx, p.root());
        ASSERT_TRUE(api::add_child_at(ctx, t.parent, d, 3)) << "the index equal to numChildren appends";
        EXPECT_EQ(children(t.parent), (std::vector{t.a, t.b, t.c, d}));
        // There are four children now, so 4 would still append and 5 is the first index refused.
        EXPECT_EQ(api::add_child_at(ctx, t.parent, sprite(ctx, p.root()), 5).error().code, 2006u);
        EXPECT_EQ(api::add_child_at(ctx, t.parent, sprite(ctx, p.root()), -1).error().code, 2006u);
        EXPECT_EQ(api::num_children(t.parent), 4);

        // Moving a from the bottom of a, b, c, d to index 4 gives b, c, d, a. The child is already
        // in the list, yet the count itself is accepted as an index.
        ASSERT_TRUE(api::set_child_index(ctx, t.parent, t.a, 4)) << "numChildren moves to the top";
        EXPECT_EQ(children(t.parent), (std::vector{t.b, t.c, d, t.a}));
        ASSERT_TRUE(api::set_child_index(ctx, t.parent, t.a, 1));
        EXPECT_EQ(children(t.parent), (std::vector{t.b, t.a, t.c, d}));
        EXPECT_EQ(api::set_child_index(ctx, t.parent, t.a, 5).error().code, 2006u);
        // Index 0 is in range, so the refusal is about the child: #2025 for an object that is not
        // in this parent, against #2006 for a bad index.
        EXPECT_EQ(api::set_child_index(ctx, t.parent, sprite(ctx, p.root()), 0).error().code, 2025u);
        EXPECT_EQ(api::get_child_index(t.parent, t.c).value(), 2);
        EXPECT_EQ(api::get_child_at(t.parent, 3).value(), d);
        EXPECT_EQ(api::get_child_at(t.parent, -1).error().code, 2006u);
        // Reading is stricter than inserting: with four children the last index is 3, and the
        // count itself is refused.
        EXPECT_EQ(api::get_child_at(t.parent, 4).error().code, 2006u);
        // scripted() set this flag when the sprite was made, and the moves must not have cleared
        // it.
        EXPECT_TRUE(t.a.base().has(pennon_display::flag::PLACED_BY_SCRIPT));
    });
}

TEST(Containers, LookupsAndContains) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto t = three(ctx, p.root());
        auto grandchild = sprite(ctx, p.root());
        ASSERT_TRUE(api::add_child(ctx, t.c, grandchild));
        EXPECT_EQ(api::get_child_by_name(t.parent, w("Box").as_wstr()), t.b);
        EXPECT_EQ(api::get_child_by_name(t.parent, w("box").as_wstr()), std::nullopt) << "case-sensitive";
        // An object counts as containing itself, and the search goes down through all levels, so
        // the grandchild under c is found from the parent. Siblings do not contain each other.
        EXPECT_TRUE(api::contains(t.parent, t.parent).value());
        EXPECT_TRUE(api::contains(t.parent, grandchild).value());
        EXPECT_FALSE(api::contains(t.c, t.a).value());
        EXPECT_EQ(api::contains(t.parent, std::nullopt).error().code, 2007u);
    });
}

// end is inclusive: with three children, 0 to 1 removes two and leaves one. An explicit end must
// name an existing child, so 3 is refused for three children, and 0 is refused for an empty
// parent. With the default end a begin that matches no child is not an error and removes nothing.
// A refused call removes nothing either.
TEST(Containers, RemoveChildrenRanges) {
    struct Case {
        int count;
        std::int32_t begin, end;
        std::optional<std::uint32_t> error;
        int left;
    };
    const Case cases[] = {
        {0, 0, kRemoveToEnd, std::nullopt, 0},   // nothing to remove
        {0, 0, 0, 2006, 0},                      //
        {2, 5, kRemoveToEnd, std::nullopt, 2},   // begin past the end with the default end
        {2, -1, kRemoveToEnd, std::nullopt, 2},  // a negative begin collects nothing
        {3, 2, 1, 2006, 3},                      //
        {3, 1, kRemoveToEnd, std::nullopt, 1},   //
        {3, 0, 1, std::nullopt, 1},              //
        {3, 1, 3, 2006, 3},                      // end past the last child
        {3, 0, -1, 2006, 3},                     //
    };
    TimelinePlayer p(scened_movie(10));
    for (const auto& c : cases) {
        p.run([&](UpdateContext& ctx) {
            // Each case gets its own parent, since the player is shared by all of them.
            auto parent = sprite(ctx, p.root());
            for (int i = 0; i < c.count; ++i) ASSERT_TRUE(api::add_child(ctx, parent, sprite(ctx, p.root())));
            // Taken before the call, as the removed children can no longer be reached through the
            // parent afterwards.
            auto before = children(parent);
            auto r = api::remove_children(ctx, parent, c.begin, c.end);
            EXPECT_EQ(r ? std::nullopt : std::optional(r.error().code), c.error) << c.begin << ".." << c.end;
            EXPECT_EQ(api::num_children(parent), c.left) << c.begin << ".." << c.end;
            for (const auto& child : before) {
                bool kept = pennon_display::container_of(parent)->render_index_of(child).has_value();
                // The two links must agree: a child still in the list has a parent, and a removed
                // one has none.
                EXPECT_EQ(kept, child.base().parent.has_value());
            }
        });
    }
}

// The order is traced from a, b, c: swapping a and c gives c, b, a, and swapping indices 0 and 1
// then gives b, c, a.
TEST(Containers, RemovingAndSwapping) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto t = three(ctx, p.root());
        ASSERT_TRUE(api::swap_children(ctx, t.parent, t.a, t.c));
        EXPECT_EQ(children(t.parent), (std::vector{t.c, t.b, t.a}));
        ASSERT_TRUE(api::swap_children_at(ctx, t.parent, 0, 1));
        EXPECT_EQ(children(t.parent), (std::vector{t.b, t.c, t.a}));
        // Swapping a child with itself succeeds and changes nothing; the removal at index 0 below
        // still finds b.
        ASSERT_TRUE(api::swap_children(ctx, t.parent, t.a, t.a));
        EXPECT_EQ(api::swap_children_at(ctx, t.parent, 0, 3).error().code, 2006u);
        auto stranger = sprite(ctx, p.root());
        // Both arguments are bad here, and the error is the one for the first.
        EXPECT_EQ(api::swap_children(ctx, t.parent, stranger, std::nullopt).error().code, 2025u)
            << "the first argument is looked at first";
        EXPECT_EQ(api::swap_children(ctx, t.parent, t.a, std::nullopt).error().code, 2007u);

        EXPECT_EQ(api::remove_child_at(ctx, t.parent, 0).value(), t.b);
        EXPECT_FALSE(t.b.base().parent.has_value());
        // b was removed just above, so a second removal is refused like that of any stranger.
        EXPECT_EQ(api::remove_child(ctx, t.parent, t.b).error().code, 2025u);
        EXPECT_EQ(api::remove_child(ctx, t.parent, t.a).value(), t.a);
        // While this flag is set, another removal of the same child fails with #2094, so a flag
        // left behind would make the child impossible to remove later.
        EXPECT_FALSE(t.a.base().has(pennon_display::flag::IN_REMOVAL)) << "cleared after the removal";
        EXPECT_EQ(children(t.parent), (std::vector{t.c}));
    });
}

// On a receiver that cannot hold children, adding and reading succeed with an empty optional,
// while operations that need an existing child fail with #2025. The value() calls therefore also
// check that no error was raised.
TEST(Containers, ReceiversThatAreNotContainers) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto shape = square(ctx, p.root(), 10);
        auto child = sprite(ctx, p.root());
        EXPECT_EQ(api::num_children(shape), 0);
        EXPECT_EQ(api::add_child(ctx, shape, child).value(), std::nullopt);
        EXPECT_EQ(api::add_child_at(ctx, shape, child, 0).value(), std::nullopt);
        EXPECT_EQ(api::get_child_at(shape, 0).value(), std::nullopt);
        EXPECT_EQ(api::get_child_by_name(shape, w("a").as_wstr()), std::nullopt);
        EXPECT_EQ(api::remove_child(ctx, shape, child).error().code, 2025u);
        EXPECT_EQ(api::get_child_index(shape, child).error().code, 2025u);
        EXPECT_EQ(api::tab_children(ctx, shape), std::nullopt);
        EXPECT_FALSE(api::mouse_children(shape));
        // The adds above reported success but must not have attached the child.
        EXPECT_FALSE(child.base().parent.has_value());
    });
}

TEST(Containers, StopAllMovieClipsStopsEveryClipBelow) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto t = three(ctx, p.root());
        auto deep = sprite(ctx, p.root());
        ASSERT_TRUE(api::add_child(ctx, t.b, deep));
        // Set directly, so that all five are known to be playing before the first stop.
        for (const auto& clip : {t.parent, t.a, t.b, t.c, deep}) pennon_timeline::set_playing(clip, true);
        // Stops the receiver itself and everything below it, here b and deep, while its sibling a
        // goes on.
        api::stop_all_movie_clips(ctx, t.b);
        EXPECT_FALSE(pennon_timeline::playing(t.b));
        EXPECT_FALSE(pennon_timeline::playing(deep));
        EXPECT_TRUE(pennon_timeline::playing(t.a));
        api::stop_all_movie_clips(ctx, t.parent);
        for (const auto& clip : {t.parent, t.a, t.c}) EXPECT_FALSE(pennon_timeline::playing(clip));
    });
}

TEST(Containers, ObjectsUnderAPointParentFirstBottomToTop) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        auto stage = *pennon_display::stage_of(ctx);
        auto holder = sprite(ctx, p.root());
        ASSERT_TRUE(api::add_child(ctx, stage, holder));
        auto lower = square(ctx, p.root(), 10), upper = square(ctx, p.root(), 10), away = square(ctx, p.root(), 10);
        auto inner = sprite(ctx, p.root());
        auto in_inner = square(ctx, p.root(), 10);
        // 2000 twips at 20 to the pixel are 100 pixels, so this square covers x from 100 to 110
        // and misses the point 5, 5.
        pennon_display::set_x(away, swf::Twips{2000});
        for (const auto& child : {lower, inner, upper, away}) ASSERT_TRUE(api::add_child(ctx, holder, child));
        ASSERT_TRUE(api::add_child(ctx, inner, in_inner));
        // inner has nothing drawn in it yet, so only its child is hit. It is listed where inner
        // stands among its siblings, between lower and upper.
        auto hits = api::objects_under_point(ctx, holder, PixelPoint{5, 5}).value();
        EXPECT_EQ(hits, (std::vector{lower, in_inner, upper}))
            << "a child of a container that does not hit itself is listed; never the receiver";
        // Gives inner an area of its own under the point, so that from here on only its visibility
        // decides whether it is listed.
        draw_square(inner, 10);
        pennon_display::set_visible(ctx, inner, false);
        hits = api::objects_under_point(ctx, holder, PixelPoint{5, 5}).value();
        EXPECT_EQ(hits, (std::vector{lower, in_inner, upper})) << "a visible child of a hidden container is listed";
        pennon_display::set_visible(ctx, inner, true);
        hits = api::objects_under_point(ctx, holder, PixelPoint{5, 5}).value();
        EXPECT_EQ(hits, (std::vector{lower, inner, in_inner, upper})) << "parent first, siblings bottom to top";
    });
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::testing::container_rules_test
