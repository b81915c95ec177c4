// AVM1 unloadMovie as a later task, content replacement, property clearing,
// the root's default projection, and the unload of a 100,000-deep chain of
// script-made clips, children before their parents.
#include "core/timeline/clip_unload.hpp"
#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/display/avm2_pick.hpp"
#include "core/display/interactive.hpp"
#include "core/timeline/replace_movie.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::clip_unload_test {
namespace {

using F = swf::types::ClipEventFlag;

// Builds an AVM1 call: the argument, the argument count 1 and the function name are pushed,
// CallFunction consumes them, and Pop drops the result so that the stack ends level. The text goes
// between quotes unescaped, so it must hold no quote or backslash.
swfbuild::Bytes trace_of(const char* text) {
    return *avm1asm::assemble_block(std::string("Push \"") + text + "\", 1, \"trace\"\nCallFunction\nPop\n");
}

// Sprite 10 (three frames, a square in each) placed at depth 1 with an
// unload handler that traces "unload".
swfbuild::MovieBuilder unloading_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1));
    swfbuild::TagStream s;
    // The square is placed once and stays on the display list through the later frames. The three
    // frames also let a test tell this timeline from an empty one, which has a single frame.
    s.place(place(1, 1)).show_frame().show_frame().show_frame().end();
    mb.define_sprite(10, s);
    auto p = place(1, 10);
    // An explicit name, so that a test can check that the clip keeps it when its content is
    // replaced.
    p.name = "child";
    p.clip_actions = swfbuild::clip_actions(8, {{F::UNLOAD, std::nullopt, trace_of("unload")}});
    mb.place(p).show_frame().show_frame();
    return mb;
}

// The executor is declared before the player because the player's navigator is built from its
// spawner. Members are destroyed in reverse order, so the executor also outlives the player.
struct UnloadRig {
    pennon_core::NullExecutor executor;
    TimelinePlayer p;
    UnloadRig()
        : p(unloading_movie(), std::nullopt, std::make_unique<pennon_core::avm1::PlayerAvm1Side>(), nullptr,
            std::make_unique<pennon_core::NullNavigatorBackend>(".", executor.spawner())) {}
    // Looks the child up anew at each call, so a test can compare what stands at depth 1 now with
    // a handle it took earlier. A child must be there.
    DisplayObject clip() { return *pennon_display::container_of(p.root())->child_at_depth(1); }
};

TEST(UnloadMovie, TheOldContentStaysUntilTheTaskRuns) {
    UnloadRig rig;
    rig.p.tick();
    // The second tick takes the clip to frame 2, so a later frame number of 0 can only come from
    // the replacement.
    rig.p.tick();
    const DisplayObject clip = rig.clip();
    ASSERT_EQ(current_frame(clip), 2);
    rig.p.run([&](UpdateContext& ctx) {
        const auto object = pennon_display::avm1_object(clip);
        ASSERT_TRUE(object);
        // Two properties that differ in whether they can be deleted: the clearing must take
        // "score" and leave "kept".
        ctx.avm1.define_value(ctx, object, "score", 5.0);
        ctx.avm1.define_with_attributes(ctx, object, "kept", 1.0, 2);  // not deletable
        // This only queues a task. The clip's frame, children and properties stay as they are
        // until the executor runs.
        avm1_unload_movie(ctx, clip);
        // Same update: nothing changed yet.
        EXPECT_EQ(current_frame(clip), 2);
        EXPECT_EQ(pennon_display::container_of(clip)->render_list_ref().size(), 1u);
        EXPECT_TRUE(ctx.avm1.get_property(ctx, object, "score").has_value());
    });
    EXPECT_TRUE(rig.p.traces->empty());
    // Running the executor performs the one queued task. The trace list was still empty just
    // before, so the Unload event belongs to the task and not to the call that queued it.
    EXPECT_EQ(rig.executor.run(), 1u);
    EXPECT_EQ(*rig.p.traces, (std::vector<std::string>{"unload"})) << "one Unload event";
    // Frame 0 is the state of a clip that has not run a frame yet.
    EXPECT_EQ(current_frame(clip), 0);
    EXPECT_TRUE(pennon_display::container_of(clip)->render_list_ref().empty());
    EXPECT_EQ(clip.base().depth, 1) << "back at its depth, which stayed free";
    // Found again through the root, which shows that depth 1 is occupied and that the name "child"
    // survived.
    EXPECT_EQ(*rig.clip().base().name, *clip.base().name) << "the same clip under the same name";
    rig.p.run([&](UpdateContext& ctx) {
        const auto object = pennon_display::avm1_object(clip);
        EXPECT_FALSE(ctx.avm1.get_property(ctx, object, "score").has_value());
        EXPECT_TRUE(ctx.avm1.get_property(ctx, object, "kept").has_value());
        // An empty movie of its parent's version and URL.
        EXPECT_EQ(clip.base().movie->version(), 8);
        EXPECT_EQ(clip.base().movie->url, "file:///t.swf");
    });
    // A second unloadMovie of the emptied clip unloads nothing new.
    rig.p.tick();
    // The clip is already empty here, so the trace list must stay at its one entry.
    rig.p.run([&](UpdateContext& ctx) { avm1_unload_movie(ctx, clip); });
    rig.executor.run();
    EXPECT_EQ(rig.p.traces->size(), 1u);
}

TEST(UnloadMovie, AClipAlreadyRemovedIsLeftAsItIs) {
    UnloadRig rig;
    rig.p.tick();
    const DisplayObject clip = rig.clip();
    rig.p.run([&](UpdateContext& ctx) {
        avm1_unload_movie(ctx, clip);
        // The removal comes while the task is still waiting. It fires the Unload event itself, and
        // the task must then notice that the clip is gone and do nothing.
        pennon_display::remove_child(ctx, rig.p.root(), clip);
    });
    rig.executor.run();
    EXPECT_EQ(*rig.p.traces, (std::vector<std::string>{"unload"})) << "the removal's Unload, no second one";
    // Three frames are those of sprite 10. A replaced timeline would report the single frame of an
    // empty clip.
    EXPECT_EQ(clip_data(clip)->shared->total_frames, 3) << "its timeline was not replaced";
}

TEST(ReplaceWithMovie, ARootGetsTheDefaultProjectionOfItsNewMovie) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto clip = new_movie_clip(ctx, p.root().base().movie);
        pennon_display::replace_at_depth(ctx, p.root(), clip, 3);
        // Both flags are set beforehand to show which one the replacement keeps: LOCK_ROOT stays,
        // HAS_EXPLICIT_NAME is dropped.
        clip.base_mut().flags |= pennon_display::flag::HAS_EXPLICIT_NAME | pennon_display::flag::LOCK_ROOT;
        swfbuild::MovieBuilder next(9);
        next.show_frame();
        auto data = *pennon_common::tag_utils::SwfMovieData::from_data(next.build(), "file:///n.swf", std::nullopt);
        // At twenty twips to the pixel, 6400 by 4000 twips is a stage of 320 by 200 pixels. Its
        // centre gives the 160 and 100 expected below.
        data.header.header.stage_size = {swf::Twips{0}, swf::Twips{6400}, swf::Twips{0}, swf::Twips{4000}};
        replace_with_movie(ctx, clip, pennon_display::SwfMovie::make(ctx.mc, std::move(data)), true);
        ASSERT_TRUE(clip.base().rare && clip.base().rare->perspective_projection);
        EXPECT_EQ(*clip.base().rare->perspective_projection, (pennon_display::PerspectiveProjection{160, 100, 55}));
        EXPECT_TRUE(clip.base().has(pennon_display::flag::LOCK_ROOT));
        EXPECT_FALSE(clip.base().has(pennon_display::flag::HAS_EXPLICIT_NAME));
        EXPECT_TRUE(clip.base().has(pennon_display::flag::IS_ROOT));
        // The clip is back before its first frame but set to play, unlike a clip fresh from
        // new_movie_clip, which is stopped.
        EXPECT_EQ(current_frame(clip), 0);
        EXPECT_TRUE(playing(clip));
        // Without a movie: an empty one, whose stage is empty.
        replace_with_movie(ctx, clip, std::nullopt, true);
        // An empty stage has its centre at 0, 0, while the third value stays 55 as for the real
        // movie.
        EXPECT_EQ(*clip.base().rare->perspective_projection, (pennon_display::PerspectiveProjection{0, 0, 55}));
        // The empty movie takes version 9 from the movie it replaces, although the player's own
        // movie is version 8.
        EXPECT_EQ(clip.base().movie->version(), 9);
    });
}

TEST(PerspectiveProjection, OnlyAChangeInvalidatesTheAncestors) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto clip = new_movie_clip(ctx, p.root().base().movie);
        pennon_display::replace_at_depth(ctx, p.root(), clip, 1);
        // Looks at the parent, not at the clip: the change has to reach the ancestor's cache flag.
        auto invalidated = [&] { return p.root().base().has(pennon_display::flag::CACHE_INVALIDATED); };
        auto clear = [&] { p.root().base_mut().flags &= ~pennon_display::flag::CACHE_INVALIDATED; };
        // The flag stays up once set, so it is lowered before each step that is to be judged on
        // its own.
        clear();
        set_perspective_projection(clip, std::nullopt);
        // The rare record stays unallocated, so asking for no projection costs a plain clip
        // nothing.
        EXPECT_FALSE(clip.base().rare) << "none on a clip that never had one does nothing";
        EXPECT_FALSE(invalidated());
        const pennon_display::PerspectiveProjection pp{1, 2, 30};
        set_perspective_projection(clip, pp);
        EXPECT_TRUE(invalidated());
        clear();
        set_perspective_projection(clip, pp);
        EXPECT_FALSE(invalidated()) << "the same projection again";
        set_perspective_projection(clip, pennon_display::PerspectiveProjection{1, 2, std::nan("")});
        EXPECT_TRUE(invalidated());
        clear();
        // A NaN compares unequal even to itself, so storing the same triple again still counts as
        // a change.
        set_perspective_projection(clip, pennon_display::PerspectiveProjection{1, 2, std::nan("")});
        EXPECT_TRUE(invalidated()) << "a NaN always differs";
    });
}

// The timelines' clip rules, keeping the order of the clips' own unload steps.
class RecordingUnloads final : public pennon_core::MovieClipRules {
public:
    // Takes over the real rules but only refers to the list, so the list must outlive the player
    // that ends up owning this object.
    RecordingUnloads(std::unique_ptr<pennon_core::MovieClipRules> rules, std::vector<const void*>& order)
        : rules_(std::move(rules)), order_(order) {}
    bool dispatch(UpdateContext& ctx, const DisplayObject& clip, const pennon_display::ClipEvent& e) override {
        return rules_->dispatch(ctx, clip, e);
    }
    bool is_button_mode(UpdateContext& ctx, const DisplayObject& clip) override {
        return rules_->is_button_mode(ctx, clip);
    }
    std::optional<DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const DisplayObject& clip, pennon_display::Point p,
                                                 bool require) override {
        return rules_->mouse_pick_avm1(ctx, clip, p, require);
    }
    pennon_display::Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const DisplayObject& clip,
                                                  pennon_display::Point p, bool require,
                                                  const pennon_render::Matrix& m) override {
        return rules_->mouse_pick_avm2(ctx, clip, p, require, m);
    }
    void avm1_unload(UpdateContext& ctx, const DisplayObject& clip) override {
        // The address is noted before the wrapped rules run, so the list shows the order in which
        // the unload steps are entered.
        order_.push_back(clip.gc().get());
        rules_->avm1_unload(ctx, clip);
    }

private:
    std::unique_ptr<pennon_core::MovieClipRules> rules_;
    std::vector<const void*>& order_;
};

TEST(DeepUnload, AHundredThousandDeepChainUnloadsChildrenFirst) {
    constexpr int kDepth = 100'000;
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    std::vector<const void*> order;
    std::vector<const void*> made;
    auto kinds = make_display_kinds();
    // The original rules are moved into the wrapper, which then takes their place. Every call is
    // passed on, so the clips behave as usual.
    kinds.movie_clip = std::make_unique<RecordingUnloads>(std::move(kinds.movie_clip), order);
    TimelinePlayer p(mb, std::nullopt, nullptr, nullptr, nullptr, std::move(kinds));
    p.run([&](UpdateContext& ctx) {
        auto movie = p.root().base().movie;
        DisplayObject top = new_movie_clip(ctx, movie);
        pennon_display::replace_at_depth(ctx, p.root(), top, 1);
        DisplayObject cur = top;
        made.push_back(top.gc().get());
        // Starts at 1 because the top clip is already in the list: it ends with exactly kDepth
        // entries, parents before children.
        for (int i = 1; i < kDepth; ++i) {
            auto next = new_movie_clip(ctx, movie);
            pennon_display::replace_at_depth(ctx, cur, next, 1);
            made.push_back(next.gc().get());
            cur = next;
        }
        // Runs the task's work directly, without an executor. One native call per level would mean
        // 100,000 nested calls here.
        run_unload_movie_task(ctx, top);
        EXPECT_TRUE(pennon_display::container_of(top)->render_list_ref().empty());
        // After the loop cur is the deepest clip, so its flag shows that the removal went all the
        // way down.
        EXPECT_TRUE(cur.base().has(pennon_display::flag::AVM1_REMOVED));
    });
    // This must stop the test on a mismatch: the comparison below takes its length from the first
    // list alone and would read past the end of a shorter second one.
    ASSERT_EQ(order.size(), made.size());
    EXPECT_TRUE(std::equal(order.begin(), order.end(), made.rbegin())) << "the deepest first, the top last";
}

}  // namespace
}  // namespace pennon_timeline::testing::clip_unload_test
