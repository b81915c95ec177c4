// Delayed removal of AVM1 clips whose unload handlers must run first, with the
// player's null AVM1 side: the clip waits at a negative depth, still drawn,
// and goes when a later frame finishes the unload list.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/display/tests/fixture.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::unload_test {
namespace {

using namespace testing;

void give_on_unload(UpdateContext& ctx, const DisplayObject& clip) {
    ctx.avm1.define_value(ctx, avm1_object(clip), "onUnload", pennon_core::ScriptValue(true));
}

DisplayObject placed_clip(UpdateContext& ctx, const DisplayObject& parent, SwfMovie movie, const char* name,
                          std::int32_t depth) {
    auto clip = make(ctx, Kind::MovieClip, movie, name);
    post_instantiation(ctx, clip, Instantiator::Timeline);
    replace_at_depth(ctx, parent, clip, depth);
    return clip;
}

TEST(Unload, AClipWithAnUnloadHandlerWaitsAtANegativeDepthUntilALaterFrame) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto root = placed_clip(ctx, *stage_of(ctx), movie, "root", 0);
        auto ball = placed_clip(ctx, root, movie, "ball", 5);
        give_on_unload(ctx, ball);
        ASSERT_TRUE(avm1_object(ball));

        remove_child(ctx, root, ball);  // a RemoveObject of the timeline
        EXPECT_EQ(ball.base().depth, -6);
        EXPECT_TRUE(ball.base().has(flag::AVM1_PENDING_REMOVAL));
        EXPECT_EQ(container_of(root)->render_list_ref(), (RenderList{ball}));  // still drawn
        EXPECT_EQ(*container_of(root)->child_at_depth(-6), ball);
        EXPECT_TRUE(container_of(root)->has_pending_removals);
        ASSERT_EQ(ctx.root.avm1_unload_queue.size(), 1u);

        auto fresh = placed_clip(ctx, root, movie, "ball", 5);
        auto name = pennon_wstr::WString::from_utf8("ball");
        EXPECT_EQ(*child_by_name(root, name.as_wstr(), true), ball);  // the waiting one wins
        EXPECT_EQ(utf8(path(ball)), "_level0.ball");

        // A second removal of the waiting clip changes nothing: it keeps its
        // depth and the live clip at depth 5 stays.
        remove_child(ctx, root, ball);
        EXPECT_EQ(ball.base().depth, -6);
        EXPECT_EQ(*container_of(root)->child_at_depth(5), fresh);
        EXPECT_EQ(fresh.base().depth, 5);
        EXPECT_EQ(ctx.root.avm1_unload_queue.size(), 1u);
    });

    h.player->run_frame();

    h.run([&](UpdateContext& ctx) {
        EXPECT_TRUE(ctx.root.avm1_unload_queue.empty());
        auto root = *container_of(*stage_of(ctx))->child_at_depth(0);
        const auto& list = container_of(root)->render_list_ref();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].base().depth, 5);
        EXPECT_FALSE(container_of(root)->child_at_depth(-6));
        auto name = pennon_wstr::WString::from_utf8("ball");
        EXPECT_EQ(*child_by_name(root, name.as_wstr(), true), list[0]);
    });
}

TEST(Unload, WithoutAHandlerTheClipGoesAtOnce) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto root = placed_clip(ctx, *stage_of(ctx), movie, "root", 0);
        auto ball = placed_clip(ctx, root, movie, "ball", 5);
        remove_child(ctx, root, ball);
        EXPECT_TRUE(container_of(root)->render_list_ref().empty());
        EXPECT_TRUE(ball.base().has(flag::AVM1_REMOVED));
        EXPECT_EQ(*ball.base().parent, root);  // unloaded AVM1 objects keep their link
        EXPECT_TRUE(ctx.root.avm1_unload_queue.empty());
    });
}

TEST(Unload, AContainerQueuesFromItsFirstWaitingChildOn) {
    // Children 2 and 5 of 6 have handlers: child 1 goes at once, 2 to 6 wait.
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto root = placed_clip(ctx, *stage_of(ctx), movie, "root", 0);
        auto holder = placed_clip(ctx, root, movie, "holder", 1);
        std::vector<DisplayObject> kids;
        for (int i = 1; i <= 6; ++i) {
            kids.push_back(placed_clip(ctx, holder, movie, nullptr, i));
            if (i == 2 || i == 5) give_on_unload(ctx, kids.back());
        }
        remove_child(ctx, root, holder);
        EXPECT_EQ(holder.base().depth, -2);
        EXPECT_TRUE(kids[0].base().has(flag::AVM1_REMOVED));
        EXPECT_FALSE(kids[0].base().has(flag::AVM1_PENDING_REMOVAL));
        for (int i = 1; i < 6; ++i) EXPECT_TRUE(kids[i].base().has(flag::AVM1_PENDING_REMOVAL)) << i;
        EXPECT_EQ(container_of(holder)->render_list_ref().size(), 5u);
        EXPECT_EQ(ctx.root.avm1_unload_queue.size(), 6u);  // the holder and five children
    });
}

// This thread's processor time: on a loaded machine the clock on the wall also
// counts the time another process held the processor.
std::chrono::nanoseconds thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds{t.tv_sec} + std::chrono::nanoseconds{t.tv_nsec};
}

// The unload list of a chain `depth` clips deep whose bottom clip has an unload
// handler: every level waits. Gives the processor time the frame's drain of the list took.
std::chrono::nanoseconds drain_waiting_chain(int depth) {
    Harness h;
    std::chrono::nanoseconds took{};
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 8, false);
        auto stage = *stage_of(ctx);
        auto top = make(ctx, Kind::MovieClip, movie);
        replace_at_depth(ctx, stage, top, 0);
        DisplayObject cur = top;
        for (int i = 0; i < depth; ++i) {
            auto next = make(ctx, Kind::MovieClip, movie);
            replace_at_depth(ctx, cur, next, 1);
            cur = next;
        }
        cur.as<MovieClipRecord>().write(ctx.mc).clip_event_flags = swf::types::ClipEventFlag::UNLOAD;
        remove_child(ctx, stage, top);
        ASSERT_EQ(ctx.root.avm1_unload_queue.size(), static_cast<std::size_t>(depth) + 1);

        const auto start = thread_cpu_now();
        finish_pending_removals(ctx);
        took = thread_cpu_now() - start;

        EXPECT_TRUE(container_of(stage)->render_list_ref().empty());
        EXPECT_TRUE(cur.base().has(flag::AVM1_REMOVED));
        EXPECT_TRUE(container_of(*cur.base().parent)->render_list_ref().empty()) << "the bottom left its parent";
        int levels = 0;
        for (auto o = cur.base().parent; o && !(*o == top); o = o->base().parent) ++levels;
        EXPECT_EQ(levels, depth - 1) << "unloaded clips keep their links";
    });
    return took;
}

TEST(Unload, DrainingADeepChainOfWaitingClipsTakesLinearTime) {
    // The best of a few runs, so that a busy machine does not decide.
    auto best = [](int depth) {
        auto t = drain_waiting_chain(depth);
        for (int i = 0; i < 4; ++i) t = std::min(t, drain_waiting_chain(depth));
        return std::max(t, std::chrono::nanoseconds{1});
    };
    const auto small = best(2000);
    const auto large = best(32000);
    std::printf("unload list drain: %lld ns for 2,000 levels, %lld ns for 32,000\n",
                static_cast<long long>(small.count()), static_cast<long long>(large.count()));
    // Sixteen times the clips: about sixteen times the time when linear (up to
    // three times that again once the chain no longer fits the caches), 256
    // times when each level walks the levels below it again.
    EXPECT_LT(large.count(), 120 * small.count())
        << small.count() << " ns for 2,000, " << large.count() << " ns for 32,000";
}

}  // namespace
}  // namespace pennon_display::unload_test
