// Goto: only the target frame's objects are made, removals see the starting
// frame, a rewind keeps or renews identities by kind, and a goto stops at the
// frames loaded so far.
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::goto_test {
namespace {

// The null AVM1 side that also notes the frame of the parent of every clip
// that waits for its Unload handler.
class UnloadWatch final : public pennon_core::NullAvm1Side {
public:
    // The player takes ownership of the side, so the list is shared: the test keeps its own
    // pointer and reads the notes after the player has made them.
    explicit UnloadWatch(std::shared_ptr<std::vector<int>> frames) : frames_(std::move(frames)) {}
    void notify_listeners(UpdateContext&, std::string_view, std::string_view,
                          std::span<const pennon_core::ScriptValue>) override {}
    // The frame is read before the call is passed on, so the note shows the parent's frame counter
    // as it stood when the removal happened. The parent is dereferenced unchecked: a clip must
    // still have its parent when it is queued here.
    void queue_unload(UpdateContext& ctx, pennon_gc::GcErased d) override {
        auto o = DisplayObject::from_erased(d);
        frames_->push_back(current_frame(*o.base().parent));
        NullAvm1Side::queue_unload(ctx, d);
    }
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}

private:
    std::shared_ptr<std::vector<int>> frames_;
};

// A one-frame sprite holding character 1 at depth 1, so the movie has to define that shape as
// well. Each instance takes two numbers in the drawings, one for the clip and one for the Graphic
// inside it.
swfbuild::TagStream sprite_of_square() {
    swfbuild::TagStream s;
    s.place(place(1, 1)).show_frame();
    return s;
}

// The counter runs on for the whole life of the stage, so a test compares two readings. Shapes do
// not raise it: below, the goto brings in a clip and the Graphic within it, yet the difference is
// 1.
std::uint32_t instances_made(TimelinePlayer& p) {
    std::uint32_t n = 0;
    p.run([&](UpdateContext& ctx) { n = pennon_display::stage_record(ctx)->instance_counter; });
    return n;
}

TEST(Goto, ForwardMakesOnlyTheTargetFramesObjectsAndRemovesAtTheStartingFrame) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1));
    mb.define_sprite(10, sprite_of_square())
        .define_sprite(11, sprite_of_square())
        .define_sprite(12, sprite_of_square());
    auto watched = place(2, 11);
    watched.clip_actions = swfbuild::clip_actions(8, {{0x4, std::nullopt, {0x00}}});
    mb.place(place(1, 10)).place(watched).show_frame();              // 1: A, and X with an Unload handler
    mb.place(place(3, 12, 40, 40)).show_frame();                     // 2: B, skipped by the goto
    // B comes at frame 2 and leaves at frame 3, so a goto from 1 to 4 can cancel the pair without
    // making it. C is placed on a skipped frame too, but nothing removes it, so it has to be made.
    mb.remove(3).remove(2).place(place(4, 12, 60, 0)).show_frame();  // 3: B and X leave, C arrives
    mb.place(move(1, 300, 0)).show_frame();                          // 4: A moves
    auto frames = std::make_shared<std::vector<int>>();
    TimelinePlayer p(mb, std::nullopt, std::make_unique<UnloadWatch>(frames));
    // Numbers are given in drawing order, parents before children: root 1, A 2, its square 3, X 4,
    // its square 5. The next new objects therefore start at 6, which is how C is recognised after
    // the goto.
    EXPECT_EQ(p.tick(),
              "0:MovieClip0#1@(0,0)[1:MovieClip10#2@(0,0)[1:Graphic1#3@(0,0)] "
              "2:MovieClip11#4@(0,0)[1:Graphic1#5@(0,0)]]");
    auto before = instances_made(p);
    // With false as the last argument the clip stands still on arrival, which the playing check
    // below confirms.
    p.run([&](UpdateContext& ctx) { goto_frame(ctx, p.root(), 4, false); });
    EXPECT_EQ(current_frame(p.root()), 4);
    EXPECT_FALSE(playing(p.root()));
    EXPECT_EQ(instances_made(p) - before, 1u) << "only C is made";
    // One entry also shows that only X was queued for unloading. A 4 here would mean that the
    // removal ran after the frame counter had moved on.
    EXPECT_EQ(*frames, std::vector<int>{1}) << "X leaves while the clip reads its starting frame";
    // X waits at its negative depth (in its drawing place) for its Unload handler.
    EXPECT_EQ(p.draw(),
              "0:MovieClip0#1@(0,0)[1:MovieClip10#2@(300,0)[1:Graphic1#3@(0,0)] -3:MovieClip11#4@(0,0)[] "
              "4:MovieClip12#6@(60,0)[1:Graphic1#7@(0,0)]]");
}

// Both objects move by the same 50 at frame 2, so only their kind can explain the different
// outcome. Back at frame 1 the shape is a new object, number 5 in place of 2, while the sprite
// keeps number 3 and its inner square number 4, and only its position is set back.
TEST(Goto, Avm1RewindRenewsAShapeThatMovedAndKeepsASprite) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1)).define_sprite(10, sprite_of_square());
    mb.place(place(1, 1)).place(place(2, 10)).show_frame();
    mb.place(move(1, 50, 0)).place(move(2, 50, 0)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    EXPECT_EQ(p.tick(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(50,0) 2:MovieClip10#3@(50,0)[1:Graphic1#4@(0,0)]]");
    p.run([&](UpdateContext& ctx) { goto_frame(ctx, p.root(), 1, false); });
    EXPECT_EQ(current_frame(p.root()), 1);
    EXPECT_EQ(p.draw(), "0:MovieClip0#1@(0,0)[1:Graphic1#5@(0,0) 2:MovieClip10#3@(0,0)[1:Graphic1#4@(0,0)]]");
}

// Calls run_goto directly with the frame the clip is already on, 2 to 2. The square was placed at
// (10,0) and has not moved since, so it keeps number 2, unlike the moved shape of the test above.
TEST(Goto, RewindToTheCurrentFrameWalksBackToIt) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1));
    mb.show_frame();
    mb.place(place(1, 1, 10, 0)).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.tick();
    p.run([&](UpdateContext& ctx) { run_goto(ctx, p.root(), 2, false); });
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_EQ(p.draw(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(10,0)]");
}

TEST(Goto, PastTheLoadedFramesStopsAtTheLastLoadedOneWithoutItsActions) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::ActionBuilder a;
    a.play().end();
    mb.define_shape(square(1));
    mb.do_action(a.bytes()).show_frame();
    mb.place(place(1, 1)).do_action(a.bytes()).show_frame();
    mb.show_frame().show_frame();
    // Two of the four frames are read in by the constructor. The stall has to come before the
    // first tick, or that tick's preload step could read the rest and the goto would reach frame
    // 4.
    TimelinePlayer p(mb, 2);
    p.stall_loading();
    p.tick();
    // Clears what frame 1 has queued, so that anything found in the queue later comes from the
    // goto.
    p.player->run_actions();
    // Starts as true, so the check for false passes only if the lambda has really set it.
    bool queued = true;
    p.run([&](UpdateContext& ctx) {
        goto_frame(ctx, p.root(), 4, false);
        queued = !ctx.root.actions.empty();
    });
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_FALSE(queued);
    // The square of frame 2 is there although that frame's actions were not queued: stopping short
    // still builds the display list.
    EXPECT_EQ(p.draw(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(0,0)]");
    // A goto to a loaded frame then runs as usual.
    p.run([&](UpdateContext& ctx) {
        goto_frame(ctx, p.root(), 1, false);
        queued = !ctx.root.actions.empty();
    });
    EXPECT_EQ(current_frame(p.root()), 1);
    EXPECT_TRUE(queued);
    // The square belongs to frame 2, so going back to 1 takes it away.
    EXPECT_EQ(p.draw(), "0:MovieClip0#1@(0,0)[]");
}

// Frame 2 places shape 2 at depth 1 without the move flag while shape 1 is still there. The goto
// from 1 to 3 keeps shape 1 with its number and its position (0,0), and the refused placement
// leaves exactly one warning.
TEST(Goto, SkippedPlacementAtATakenDepthLeavesTheOccupantAndWarns) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1)).define_shape(square(2));
    mb.place(place(1, 1)).show_frame();
    mb.place(place(1, 2, 30, 0)).show_frame();
    mb.show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.run([&](UpdateContext& ctx) { goto_frame(ctx, p.root(), 3, false); });
    EXPECT_EQ(p.draw(), "0:MovieClip0#1@(0,0)[1:Graphic1#2@(0,0)]");
    EXPECT_EQ(*p.warnings, std::vector<std::string>{"Failed to place object at depth 1."});
}

TEST(Goto, NextAndPrevFrame) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame().show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.run([&](UpdateContext& ctx) { next_frame(ctx, p.root()); });
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_FALSE(playing(p.root()));
    // The clip is set playing first, because the earlier next_frame had already stopped it and the
    // check for a stop would otherwise prove nothing.
    p.run([&](UpdateContext& ctx) {
        play(ctx, p.root());
        next_frame(ctx, p.root());  // at the last frame an AVM1 clip only stops
    });
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_FALSE(playing(p.root()));
    p.run([&](UpdateContext& ctx) { prev_frame(ctx, p.root()); });
    EXPECT_EQ(current_frame(p.root()), 1);
    // Frame 0 lies below the first frame and ends up as frame 1, where the clip already is. The
    // true still takes effect and sets the clip playing.
    p.run([&](UpdateContext& ctx) { goto_frame(ctx, p.root(), 0, true); });
    EXPECT_EQ(current_frame(p.root()), 1);
    EXPECT_TRUE(playing(p.root()));
}

// Turns a queued action into a comparable string: the unload mark first, then the name. Kinds
// other than normal and method actions give a question mark, so an unexpected one shows up in the
// comparison.
std::string describe(const pennon_core::QueuedAction& a) {
    std::string out = a.is_unload ? "unload " : "";
    if (const auto* n = std::get_if<pennon_core::NormalAction>(&a.action)) return out + n->name;
    if (const auto* m = std::get_if<pennon_core::MethodAction>(&a.action)) return out + m->name;
    return out + "?";
}

TEST(Goto, Avm1RewindQueuesTheUnloadActionsOfItsRemovalsBehindTheTargetFramesActions) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1)).define_sprite(11, sprite_of_square());
    const std::uint8_t stop[] = {0x07, 0x00};
    mb.do_action(stop).show_frame();  // 1: stop
    auto watched = place(2, 11);
    watched.clip_actions = swfbuild::clip_actions(8, {{0x4, std::nullopt, {0x00}}});
    mb.place(watched).show_frame();  // 2: X with an Unload handler
    TimelinePlayer p(mb);
    p.tick();
    std::vector<std::string> queued;
    p.run([&](UpdateContext& ctx) {
        goto_frame(ctx, p.root(), 2, false);
        // Drops what the forward goto queued without running it, so the list collected below holds
        // only what the rewind adds.
        while (ctx.root.actions.pop()) {}
        goto_frame(ctx, p.root(), 1, false);
        while (auto a = ctx.root.actions.pop()) queued.push_back(describe(*a));
    });
    // Frame 1's own action comes first, then the two unload entries of X, its clip event before
    // its onUnload method.
    EXPECT_EQ(queued, (std::vector<std::string>{"[MovieClip action]", "unload [MovieClip event]", "unload onUnload"}));
}

}  // namespace
}  // namespace pennon_timeline::testing::goto_test
