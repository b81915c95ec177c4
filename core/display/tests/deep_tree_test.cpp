// A script can nest clips without limit: a tree 100,000 levels deep, built
// through the container operations, must give its paths, bounds and hit tests
// and be removed without running out of native stack.
#include "core/display/tests/fixture.hpp"

namespace pennon_display::deep_tree_test {
namespace {

using namespace testing;

// Counts the clips nested below `top`, so a whole chain holds kDepth + 1 clips.
constexpr int kDepth = 100000;

TEST(DeepTree, PathsBoundsHitTestsAndRemovalComplete) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto stage = *stage_of(ctx);
        auto top = make(ctx, Kind::MovieClip, movie, "top");
        replace_at_depth(ctx, stage, top, 0);
        // Each nested clip moves one twip right of its parent while `top` stays put, so the
        // innermost clip lies kDepth twips from the stage's origin.
        pennon_render::Matrix step;
        step.tx = swf::Twips{1};
        DisplayObject cur = top;
        for (int i = 0; i < kDepth; ++i) {
            auto next = make(ctx, Kind::MovieClip, movie, "c");
            replace_at_depth(ctx, cur, next, 1);
            set_matrix(next, step);
            cur = next;
        }
        auto shape = make_graphic(ctx.mc, movie, rect_shape(0, 0, 200, 200));
        // The shape takes depth 1 of the innermost clip, the same depth that holds the next clip
        // on every other level. The walk after the removal can therefore follow depth 1 down to
        // the shape.
        replace_at_depth(ctx, cur, shape, 1);

        auto p = utf8(path(shape));
        // The clip on the stage is the level; the shape has no name.
        EXPECT_EQ(p.size(), std::string("_level0").size() + 2 * kDepth + 1);
        EXPECT_EQ(p.substr(0, 12), "_level0.c.c.");
        // Each of the kDepth clips named "c" gives a slash and its name, two characters, and `top`
        // gives none.
        EXPECT_EQ(utf8(slash_path(cur)).size(), 2u * kDepth);
        EXPECT_EQ(avm1_root(shape), top);

        // The shape spans 0 to 200 in its own space, and 100,000 steps of one twip carry it to
        // 100,000 to 100,200.
        EXPECT_EQ(bounds_with_transform(top, {}, BoundsMode::Content), rect(kDepth, kDepth + 200, 0, 200));
        EXPECT_EQ(local_to_global_matrix(shape).tx.get(), kDepth);
        EXPECT_TRUE(hit_test_shape(ctx, top, pt(kDepth + 100, 100), hit::MOUSE_PICK));
        // This point is one twip left of the shape's left edge, so an offset lost at even one
        // level would show.
        EXPECT_FALSE(hit_test_shape(ctx, top, pt(kDepth - 1, 100), hit::MOUSE_PICK));
        EXPECT_TRUE(hit_test_shape(ctx, stage, pt(kDepth + 100, 100), 0));
        EXPECT_EQ(*global_to_local(shape, pt(kDepth + 5, 7)), pt(5, 7));
    });

    // The frame phases reach as deep as the stack allows and stop there.
    h.player->mutate_with_update_context([](UpdateContext& ctx) {
        // These phases are called directly first, and then run_frame goes through the player's own
        // frame with the deep tree still on the stage.
        run_enter_frame_phase(ctx);
        run_construct_frame_phase(ctx);
        run_frame_scripts_phase(ctx);
    });
    h.player->run_frame();

    h.run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        // Taken before the removal, because the stage's list no longer leads to the tree
        // afterwards.
        auto top = *container_of(stage)->child_at_depth(0);
        remove_child(ctx, stage, top);
        EXPECT_TRUE(container_of(stage)->render_list_ref().empty());
        DisplayObject cur = top;
        int levels = 0;
        // The walk ends at the shape, which is no container and so yields nullopt.
        while (auto next = container_of(cur) ? container_of(cur)->child_at_depth(1) : std::nullopt) {
            cur = *next;
            ++levels;
        }
        // One level for each of the kDepth clips, plus one for the shape.
        EXPECT_EQ(levels, kDepth + 1);
        EXPECT_TRUE(cur.base().has(flag::AVM1_REMOVED)) << "the unload reached the bottom";
    });
    h.player->collect_garbage();
}

TEST(DeepTree, StageEventsAndUnloadChecksWalkWithoutRecursion) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, true);
        auto stage = *stage_of(ctx);
        auto top = make(ctx, Kind::MovieClip, movie);
        DisplayObject cur = top;
        for (int i = 0; i < kDepth; ++i) {
            auto next = make(ctx, Kind::MovieClip, movie);
            // The chain is built while `top` is still off the stage, unlike in the test above, so
            // the single insertion after the loop brings every level onto it at once.
            insert_at_index(ctx, cur, next, 0);
            cur = next;
        }
        insert_at_index(ctx, stage, top, 0);
        dispatch_added_to_stage_event(ctx, top);
        dispatch_removed_from_stage_event(ctx, top);
        // No clip here was given an unload handler, so nothing on any level asks for a delay.
        EXPECT_FALSE(should_delay_removal(ctx, top));
        // Dispatching the removed event detaches nothing: the innermost clip still reaches the
        // stage through all its parents.
        EXPECT_TRUE(is_on_stage(cur));
    });
}

TEST(DeepTree, AnUnloadHandlerAtTheBottomQueuesEveryLevel) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto stage = *stage_of(ctx);
        auto top = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, stage, top, 0);
        DisplayObject cur = top;
        for (int i = 0; i < kDepth; ++i) {
            auto next = make(ctx, Kind::MovieClip, movie);
            replace_at_depth(ctx, cur, next, 1);
            cur = next;
        }
        // Only the innermost clip gets the handler, so remove_child has to look through the whole
        // chain before it can tell that `top` must wait.
        cur.as<MovieClipRecord>().write(ctx.mc).clip_event_flags = swf::types::ClipEventFlag::UNLOAD;
        remove_child(ctx, stage, top);
        EXPECT_EQ(top.base().depth, -1);
        EXPECT_TRUE(cur.base().has(flag::AVM1_PENDING_REMOVAL));
        // `top` and the kDepth clips below it are all queued, though only one of them has a
        // handler.
        EXPECT_EQ(ctx.root.avm1_unload_queue.size(), static_cast<std::size_t>(kDepth) + 1);
        EXPECT_EQ(container_of(stage)->render_list_ref().size(), 1u);  // still drawn
    });
}

}  // namespace
}  // namespace pennon_display::deep_tree_test
