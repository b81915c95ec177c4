// Play, loop and stop of whole movies through the frame loop, in both
// script machines' orders.
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::playback_test {
namespace {

// Frame 1 places a square at depth 1, frame 2 moves it, frame 3 removes it.
swfbuild::MovieBuilder three_frames(bool as3) {
    swfbuild::MovieBuilder mb(as3 ? 10 : 8);
    // Bit 0x08 of the FileAttributes tag marks a movie as ActionScript 3. The tags after it are
    // the same for both machines, so one set of expectations serves both.
    if (as3) mb.file_attributes(0x08);
    mb.define_shape(square(1));
    mb.place(place(1, 1, 0, 0)).show_frame();
    // This modifies the object already at depth 1 instead of placing another, which is why the
    // test below sees the same identity before and after the move.
    mb.place(move(1, 100, 0)).show_frame();
    mb.remove(1).show_frame();
    return mb;
}

class Playback : public ::testing::TestWithParam<bool> {};

// The number after # in a dump is the object's identity. The square is #2 through frames 1 and 2
// and comes back as #3 after the loop, so it was built afresh, while the root stays #1 throughout.
TEST_P(Playback, ThreeFramesMoveThenRemoveThenLoopWithANewIdentity) {
    TimelinePlayer p(three_frames(GetParam()));
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(0,0)]");
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(100,0)]");
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[]");
    EXPECT_EQ(current_frame(p.root()), 3);
    // The loop goes back to frame 1 and makes the square again.
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#3@(0,0)]");
    EXPECT_EQ(current_frame(p.root()), 1);
    EXPECT_TRUE(playing(p.root()));
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#3@(100,0)]");
}

INSTANTIATE_TEST_SUITE_P(BothMachines, Playback, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ActionScript3" : "Avm1"; });

// With no second frame to enter, the second tick stops the clip instead of looping. The square is
// still #2, so frame 1 was not run again.
TEST(Playback, AOneFrameRootStopsAtItsSecondTick) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1));
    mb.place(place(1, 1)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    EXPECT_TRUE(playing(p.root()));
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(0,0)]");
    EXPECT_FALSE(playing(p.root()));
    EXPECT_EQ(current_frame(p.root()), 1);
}

TEST(Playback, WithoutAnEndTagAFullyLoadedTimelineStopsAtItsLastFrame) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame().show_frame();
    mb.raw(0, {});  // the End tag is what lets a timeline loop
    TimelinePlayer looping(mb);
    // Two frames and three ticks give frames 1, 2 and 1 again.
    looping.tick(), looping.tick(), looping.tick();
    EXPECT_EQ(current_frame(looping.root()), 1);
    EXPECT_TRUE(playing(looping.root()));

    TimelinePlayer stopping(mb);
    // Clearing the flag by hand before the first tick makes the same movie data act as if no End
    // tag had been read, so the third tick stays on frame 2 and stops the clip.
    stopping.run([&](UpdateContext&) { clip_data_mut(stopping.root()).shared->end_reached = false; });
    stopping.tick(), stopping.tick(), stopping.tick();
    EXPECT_EQ(current_frame(stopping.root()), 2);
    EXPECT_FALSE(playing(stopping.root()));
}

TEST(Playback, AStillLoadingTimelineWaitsAtItsLastLoadedFrame) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame().show_frame().show_frame();
    // Two of the three frames are loaded. Ticks one and two enter them, and ticks three and four
    // wait. The clip still counts as playing, which lets the tick after the rest has loaded move
    // on to frame 3.
    TimelinePlayer p(mb, 2);
    p.stall_loading();
    p.tick(), p.tick(), p.tick(), p.tick();
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_TRUE(playing(p.root()));
    p.preload_rest();
    p.tick();
    EXPECT_EQ(current_frame(p.root()), 3);
}

TEST(Playback, TheFirstBackgroundColourOfAnyTimelineColoursTheStage) {
    // Root frame 1 places sprite 10, whose own first frame sets green; a short
    // tag on frame 2 is an error; frame 3 asks for red.
    swfbuild::MovieBuilder mb(8);
    swfbuild::TagStream sprite;
    sprite.raw(9, std::vector<std::uint8_t>{0, 200, 0}).show_frame().end();
    mb.define_sprite(10, sprite);
    mb.show_frame();
    mb.place(place(1, 10)).show_frame();
    mb.raw(9, std::vector<std::uint8_t>{255, 0}).show_frame();
    mb.background({255, 0, 0, 0}).show_frame();
    // The stage record is reached through an update context, so the colour is copied out of a
    // short run. An empty result means that no colour has been set yet.
    auto background = [](TimelinePlayer& p) {
        std::optional<swf::Color> c;
        p.run([&](UpdateContext& ctx) { c = pennon_display::stage_record(ctx)->background_color; });
        return c;
    };
    TimelinePlayer p(mb);
    p.tick();
    EXPECT_EQ(background(p), std::nullopt);
    // The second tick places the sprite and runs its first frame as well, so the colour is there
    // at once. The tag holds three bytes and no alpha, hence the 255.
    p.tick();
    EXPECT_EQ(background(p), (swf::Color{0, 200, 0, 255})) << "opaque, from a placed sprite's frame";
    p.tick(), p.tick();
    EXPECT_EQ(background(p), (swf::Color{0, 200, 0, 255})) << "a set colour is never replaced";

    // Here no colour is set before the short tag, which shows that a failed tag leaves the stage
    // open for a later valid one.
    swfbuild::MovieBuilder late(8);
    late.show_frame();
    late.raw(9, std::vector<std::uint8_t>{1, 2}).show_frame();
    late.background({10, 20, 30, 255}).show_frame();
    TimelinePlayer q(late);
    q.tick(), q.tick();
    EXPECT_EQ(background(q), std::nullopt) << "a tag of two bytes sets nothing";
    q.tick();
    EXPECT_EQ(background(q), (swf::Color{10, 20, 30, 255}));
}

TEST(Playback, ActionsOfAFrameAreQueuedAndRefusedInActionScript3) {
    for (bool as3 : {false, true}) {
        swfbuild::MovieBuilder mb(as3 ? 10 : 8);
        if (as3) mb.file_attributes(0x08);
        swfbuild::ActionBuilder a;
        a.stop().end();
        mb.do_action(a.bytes()).show_frame();
        TimelinePlayer p(mb);
        bool queued = false;
        p.run([&](UpdateContext& ctx) {
            // Running the frame directly, and looking at the queue within the same run, catches
            // the actions before a tick could pop them.
            run_frame_internal(ctx, p.root(), true, true, as3);
            queued = !ctx.root.actions.empty();
        });
        EXPECT_EQ(queued, !as3);
        // The tag is found on frame 1 under both machines. What differs is whether running the
        // frame queues it.
        EXPECT_EQ(actions_on_frame(p.root(), 1).size(), 1u);
        EXPECT_TRUE(actions_on_frame(p.root(), 2).empty());
    }
}

}  // namespace
}  // namespace pennon_timeline::testing::playback_test
