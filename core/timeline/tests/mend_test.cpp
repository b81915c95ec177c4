// Sprites that place themselves, unloading in place next to a script depth,
// and frame counters at their end.
#include "core/timeline/tests/harness.hpp"
#include "core/timeline/unload_in_place.hpp"

namespace pennon_timeline::testing::mend_test {
namespace {

// How deep the chain of clips below the root goes.
int nesting_below(const DisplayObject& clip) {
    int n = 0;
    DisplayObject cur = clip;
    for (;;) {
        const auto* c = pennon_display::container_of(cur);
        if (!c || c->render_list_ref().empty()) return n;
        cur = c->render_list_ref().front();
        ++n;
    }
}

class SelfPlacing : public ::testing::TestWithParam<bool> {};

TEST_P(SelfPlacing, ASpriteThatPlacesItselfIsRefusedPastTheNestingLimit) {
    bool as3 = GetParam();
    swfbuild::MovieBuilder mb(as3 ? 10 : 8);
    if (as3) mb.file_attributes(0x08);
    swfbuild::TagStream self;
    self.place(place(1, 2)).show_frame();
    mb.define_sprite(2, self);
    mb.place(place(1, 2)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    ASSERT_FALSE(p.warnings->empty());
    EXPECT_EQ(p.warnings->front(), "Failed to place object at depth 1.");
    EXPECT_EQ(first_frame_nesting(), 0u);
    int depth = 0;
    p.run([&](UpdateContext&) { depth = nesting_below(p.root()); });
    EXPECT_LE(depth, static_cast<int>(kMaxFirstFrameNesting) + 1);
    EXPECT_GT(depth, 1);
}

INSTANTIATE_TEST_SUITE_P(BothMachines, SelfPlacing, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ActionScript3" : "Avm1"; });

// Clips in the tree below `clip`.
int clips_below(const DisplayObject& clip) {
    int n = 0;
    if (const auto* c = pennon_display::container_of(clip))
        for (const auto& child : c->render_list_ref()) n += 1 + clips_below(child);
    return n;
}

// Placing itself at two depths doubles the clips at every level: the repeats
// have a budget, so the first frame ends (it would make 2^256 clips).
TEST(SelfPlacing, ASpriteThatPlacesItselfTwiceEndsWithinItsBudget) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream self;
    self.place(place(1, 2)).place(place(2, 2)).show_frame();
    mb.define_sprite(2, self);
    mb.place(place(1, 2)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    int clips = 0;
    p.run([&](UpdateContext&) { clips = clips_below(p.root()); });
    EXPECT_GT(clips, static_cast<int>(kMaxFirstFrameNesting));
    EXPECT_LE(clips, 1 + 4 * static_cast<int>(kMaxFirstFrameNesting));
    EXPECT_EQ(first_frame_nesting(), 0u);
}

// A sprite placing itself in its first frame and again in its second: each
// new clip's next frame would start a chain of its own (256, then 65,792,
// then 6.9 million clips). The budget is the frame's, so each frame adds at
// most that many and the next frame has one again.
TEST(SelfPlacing, ASpriteThatPlacesItselfEveryFrameGrowsWithinEachFramesBudget) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream self;
    self.place(place(1, 2)).show_frame().place(place(2, 2)).show_frame();
    // Frames to spare, so that no clip loops back and drops its second child.
    for (int i = 0; i < 6; ++i) self.show_frame();
    mb.define_sprite(2, self);
    mb.place(place(1, 2)).show_frame();
    TimelinePlayer p(mb);
    const int budget = 4 * static_cast<int>(kMaxFirstFrameNesting);
    int before = 0;
    for (int frame = 0; frame < 4; ++frame) {
        p.tick();
        int clips = 0;
        p.run([&](UpdateContext&) { clips = clips_below(p.root()); });
        EXPECT_LE(clips - before, 1 + budget) << "frame " << frame;
        if (frame > 0) {
            EXPECT_GT(clips - before, static_cast<int>(kMaxFirstFrameNesting)) << "frame " << frame;
        }
        before = clips;
    }
    EXPECT_EQ(first_frame_nesting(), 0u);
}

TEST(SelfPlacing, APairThatPlacesEachOtherIsRefusedToo) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream a, b;
    a.place(place(1, 4)).show_frame();
    b.place(place(1, 3)).show_frame();
    mb.define_sprite(3, a).define_sprite(4, b);
    mb.place(place(1, 3)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.tick();
    ASSERT_FALSE(p.warnings->empty());
    EXPECT_EQ(p.warnings->front(), "Failed to place object at depth 1.");
    EXPECT_EQ(first_frame_nesting(), 0u);
}

TEST(UnloadInPlace, AClipNextToAScriptDepthDoesNotDisplaceItsHolder) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto movie = p.root().base().movie;
        auto x = new_movie_clip(ctx, movie);
        auto y = new_movie_clip(ctx, movie);
        pennon_display::replace_at_depth(ctx, p.root(), x, -16385);
        pennon_display::replace_at_depth(ctx, p.root(), y, 16384);  // the complement of -16385
        avm1_unload_in_place(ctx, x);
        const auto* c = pennon_display::container_of(p.root());
        ASSERT_TRUE(c->child_at_depth(16384).has_value());
        EXPECT_EQ(*c->child_at_depth(16384), y);
        ASSERT_TRUE(c->child_at_depth(-16385).has_value());
        EXPECT_EQ(*c->child_at_depth(-16385), x) << "back at its depth, which stayed free";
        EXPECT_EQ(c->depth_list.size(), 2u);
    });
}

TEST(UnloadInPlace, TheClipsChildrenGoAndItWaitsAtTheComplementWhileItsDepthIsTaken) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1));
    mb.show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto movie = p.root().base().movie;
        auto x = new_movie_clip(ctx, movie);
        pennon_display::replace_at_depth(ctx, p.root(), x, 5);
        pennon_display::replace_at_depth(ctx, x, new_movie_clip(ctx, movie), 1);
        avm1_unload_in_place(ctx, x);
        EXPECT_EQ(pennon_display::container_of(x)->num_children(), 0u);
        EXPECT_EQ(x.base().depth, 5);
        EXPECT_FALSE(x.base().has(pennon_display::flag::AVM1_REMOVED));
    });
}

TEST(FrameCounters, SaturateInsteadOfWrapping) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream many;
    for (int i = 0; i < 65540; ++i) many.show_frame();
    mb.define_sprite(2, many);
    mb.place(place(1, 2)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.run([&](UpdateContext& ctx) {
        auto sprite = *pennon_display::container_of(p.root())->child_at_depth(1);
        auto& d = clip_data_mut(sprite);
        EXPECT_EQ(d.shared->preloading_frame, 65535);
        EXPECT_EQ(d.shared->frames_loaded(), 65534);
        // A timeline still loading at the counter's end waits there instead of wrapping to 0.
        d.current_frame = 65535;
        d.next_frame_offset = d.shared->swf.len();
        auto shared = std::make_shared<MovieClipShared>(*d.shared);
        shared->preload_offset = 0;
        d.shared = shared;
        run_frame_internal(ctx, sprite, true, true, false);
        EXPECT_EQ(d.current_frame, 65535);
    });
}

}  // namespace
}  // namespace pennon_timeline::testing::mend_test
