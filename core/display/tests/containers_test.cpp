// Depth order, render order, replacement, AS3 indices, swaps and lookups by name.
#include <algorithm>

#include "core/display/tests/fixture.hpp"

namespace pennon_display::containers_test {
namespace {

using namespace testing;

// Tests the two lists a container keeps: the render list, which fixes drawing order and
// ActionScript 3 indices, and the depth list, which leads from timeline depths to children.
// Placing by depth updates both, while inserting by index leaves the depth list alone. The tests
// make changes through the display functions and read the result back through container_of. One of
// them runs pseudo-random sequences of changes and compares render_index_of with a plain scan
// after every step.
std::vector<std::int32_t> render_depths(const DisplayObject& c) {
    std::vector<std::int32_t> out;
    for (const auto& child : container_of(c)->render_list_ref()) out.push_back(child.base().depth);
    return out;
}

// The drawn depths are read from the children themselves, so a child in the right place with a
// stale depth would fail as well. After 1 and 3, placing 2 must put it between them. {2, 2} ends
// with one child in both lists, since the second placement replaces the first.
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

// Replacing at a depth normally takes the old child off the render list too. One flagged
// PLACED_BY_SCRIPT stays drawn and loses only its depth entry, so the list grows to four while
// child_at_depth(2) returns the new child.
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
        // Has to be set before the second placement at depth 2, which goes by this flag when it
        // decides whether the old child stays.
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
        // Index 3 and not 2, because the extra child at depth 2 has moved everything above it up
        // by one.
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
        // c is already at index 0 of {c, a, b}. It is taken out and put at the end, so the list
        // keeps three entries and no duplicate.
        insert_at_index(ctx, sprite, c, 7);  // beyond the end: last
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{a, b, c}));
        swap_at_index(ctx, sprite, 0, 2);
        EXPECT_EQ(container_of(sprite)->render_list_ref(), (RenderList{c, b, a}));
        // Children inserted by index take no timeline depth.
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
        // Holds the list as it stands now, which later changes must leave alone. A loop over such
        // a list can add or remove children without upsetting its iterators, while render_list_ref
        // shows the current state.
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
        // Given a value so that the check for 0 below proves that the swap clears it.
        a.base_mut().clip_depth = 5;
        // c holds depth 3, so it goes to depth 1 in exchange, and the two change places in the
        // render list. The displaced child is the one marked as transformed by script, not the one
        // being moved.
        swap_at_depth(ctx, clip, a, 3);
        EXPECT_EQ(render_depths(clip), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{c, b, a}));
        EXPECT_EQ(a.base().clip_depth, 0);
        EXPECT_TRUE(c.base().has(flag::TRANSFORMED_BY_SCRIPT));
        EXPECT_FALSE(a.base().has(flag::TRANSFORMED_BY_SCRIPT));
        // To an empty depth below every other child: the front.
        swap_at_depth(ctx, clip, b, -20);
        EXPECT_EQ(container_of(clip)->render_list_ref(), (RenderList{b, c, a}));
        // Moving to an empty depth is no exchange, so b's old depth is left vacant.
        EXPECT_FALSE(container_of(clip)->child_at_depth(2));
    });
}

// The index lookup answers from a child's slot or from whether the list ever
// took the child in; a scan of the list is the reference it must agree with
// after every step, for every container and every object.
TEST(Containers, IndexLookupsAgreeWithAScanAfterEveryChange) {
    // CutParentLink and CopyChildren bypass the insert and remove functions to make lists that
    // parent links do not describe: a listed child with no parent, or one child in several lists.
    // The lookup must still give the right answer for each list.
    enum class Op { Insert, Remove, SwapIndices, PlaceAtDepth, SwapDepth, CutParentLink, CopyChildren };
    struct Case {
        const char* name;
        std::uint32_t seed;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"moves between containers", 1, {Op::Insert, Op::Insert, Op::Remove, Op::SwapIndices}},
        {"timeline depths and swaps", 2, {Op::PlaceAtDepth, Op::SwapDepth, Op::Insert}},
        // A parent link cut without a removal (a button state let go while
        // a container shows it) leaves the child in a list it never left.
        {"parent links cut", 3, {Op::Insert, Op::CutParentLink, Op::Insert, Op::Remove}},
        {"copied children", 4, {Op::Insert, Op::CopyChildren, Op::Insert, Op::Remove, Op::SwapIndices}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.run([&](UpdateContext& ctx) {
            auto as3 = make_movie(ctx.mc, 10, true), avm1 = make_movie(ctx.mc, 8, false);
            std::vector<DisplayObject> sprites, clips, kids;
            // Few containers and few children make the same child come back often, in different
            // lists and after removals.
            for (int i = 0; i < 3; ++i) sprites.push_back(make(ctx, Kind::MovieClip, as3));
            clips.push_back(make(ctx, Kind::MovieClip, avm1));
            for (int i = 0; i < 12; ++i) kids.push_back(make(ctx, Kind::Graphic, as3));
            std::vector<DisplayObject> clip_kids;
            std::uint32_t r = c.seed;
            // A linear congruential generator in wrapping 32-bit arithmetic, started from the
            // case's fixed seed. The low 16 bits are dropped because, with a power-of-two modulus,
            // low bits repeat after short cycles. n must not be 0.
            auto next = [&](std::size_t n) {
                r = r * 1103515245u + 12345u;
                return static_cast<std::size_t>((r >> 16) % n);
            };
            // Looks up every graphic in every sprite, including those not listed there, where the
            // answer must be empty and not an index left over from another container.
            auto check = [&](int step) {
                for (const auto& holder : sprites) {
                    const auto* cc = container_of(holder);
                    const auto& list = cc->render_list_ref();
                    for (const auto& o : kids) {
                        auto it = std::find(list.begin(), list.end(), o);
                        std::optional<std::size_t> want;
                        if (it != list.end()) want = static_cast<std::size_t>(it - list.begin());
                        ASSERT_EQ(cc->render_index_of(o), want) << "step " << step;
                    }
                }
                // The timeline clip is checked only for children it should contain, so clip_kids
                // has to be kept in step with its list.
                for (const auto& o : clip_kids) {
                    const auto& list = container_of(clips[0])->render_list_ref();
                    auto it = std::find(list.begin(), list.end(), o);
                    ASSERT_NE(it, list.end());
                    ASSERT_EQ(container_of(clips[0])->render_index_of(o), static_cast<std::size_t>(it - list.begin()))
                        << "step " << step;
                }
            };
            for (int step = 0; step < 400; ++step) {
                const auto& holder = sprites[next(sprites.size())];
                const auto& kid = kids[next(kids.size())];
                const auto n = container_of(holder)->num_children();
                switch (c.ops[next(c.ops.size())]) {
                    // The index runs from 0 to n + 1, which takes in appending at n and one value
                    // past the end.
                    case Op::Insert: insert_at_index(ctx, holder, kid, next(n + 2)); break;
                    case Op::Remove:
                        // A child whose link was cut has no parent to be removed from, so it is
                        // left where it is listed.
                        if (kid.base().parent) remove_child(ctx, *kid.base().parent, kid);
                        break;
                    case Op::SwapIndices:
                        // The two draws may be equal and may be evaluated in either order. Neither
                        // matters, since a swap is symmetric.
                        if (n > 1) swap_at_index(ctx, holder, next(n), next(n));
                        break;
                    case Op::PlaceAtDepth: {
                        auto fresh = make(ctx, Kind::Graphic, avm1);
                        replace_at_depth(ctx, clips[0], fresh, static_cast<std::int32_t>(next(8)));
                        // Depths run from 0 to 7 only, so a placement can push out an older child.
                        // That child has to leave clip_kids, or the next check would fail on
                        // something that is rightly gone.
                        std::erase_if(clip_kids, [&](const DisplayObject& o) {
                            const auto& l = container_of(clips[0])->render_list_ref();
                            return std::find(l.begin(), l.end(), o) == l.end();
                        });
                        clip_kids.push_back(fresh);
                        break;
                    }
                    case Op::SwapDepth:
                        // Target depths run from -2 to 9, wider than the range used for placing,
                        // so that occupied and empty depths both come up.
                        if (!clip_kids.empty())
                            swap_at_depth(ctx, clips[0], clip_kids[next(clip_kids.size())],
                                          static_cast<std::int32_t>(next(12)) - 2);
                        break;
                    case Op::CutParentLink: kid.base_write(ctx.mc).parent.reset(); break;
                    case Op::CopyChildren: {
                        const auto& from = sprites[next(sprites.size())];
                        // Assigns the whole record without inserting the children one by one, so
                        // they end up listed in both sprites. Copying a sprite onto itself would
                        // change nothing and is skipped.
                        if (!(from == holder)) container_write(ctx.mc, holder) = *container_of(from);
                        break;
                    }
                }
                check(step);
                // A failed ASSERT inside check returns from that lambda alone. Without this test
                // the loop would run on and report the same broken state at later steps.
                if (::testing::Test::HasFatalFailure()) return;
            }
        });
    }
}

// Once case is ignored, both names match. The answer is then the child drawn first, the one at
// depth 2, although the other was placed earlier.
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
        // Differs in case from both names, so an exact search finds neither.
        EXPECT_FALSE(child_by_name(clip, other.as_wstr(), true));
    });
}

}  // namespace
}  // namespace pennon_display::containers_test
