// The ActionScript 3 order behind the machine's answers: placements before any
// constructor, the clip's own object once, frame scripts once per frame
// change, gotos from scripts run after them, and a throwing script stops.
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/tests/harness.hpp"

namespace pennon_timeline::testing::as3_order_test {
namespace {

// Each override appends one line to `calls` at the moment the timeline asks, so a test can compare
// the whole list and check order and count together.
class RecordingHooks final : public As3Defaults {
public:
    std::optional<pennon_gc::GcErased> allocate(UpdateContext&, const DisplayObject& clip,
                                                const std::optional<std::string>& cls) override {
        calls.push_back("allocate " + name(clip) + (cls ? " as " + *cls : ""));
        return clip.base().movie.gc().erase();  // any arena object stands for the AS3 object
    }
    std::expected<void, As3Error> construct(UpdateContext&, const DisplayObject& clip) override {
        calls.push_back("construct " + name(clip));
        return {};
    }
    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased) override {
        // The line is recorded before the callback runs, so it stands ahead of anything the
        // callback causes. The frame number is the one the clip has on entry.
        calls.push_back("script " + std::to_string(current_frame(clip)));
        if (on_script) return on_script(ctx, clip);
        return {};
    }
    void uncaught_error(UpdateContext&, const DisplayObject&, std::string_view text, std::string_view error) override {
        calls.push_back(std::string(text) + ": " + std::string(error));
    }
    // An object without a name is recorded as "?", so tests that tell clips apart need named ones.
    static std::string name(const DisplayObject& o) {
        return o.base().name ? pennon_wstr::WStrToUtf8(o.base().name->as_wstr()).to_utf8_lossy().into_string() : "?";
    }

    std::vector<std::string> calls;
    std::function<std::expected<void, As3Error>(UpdateContext&, const DisplayObject&)> on_script;
};

// Recording answers for one player, which keeps them; `hooks` reads them.
struct Installed {
    // This must stay declared before `hooks`, which is initialised from it.
    std::unique_ptr<RecordingHooks> own = std::make_unique<RecordingHooks>();
    // The reference is bound to the heap object and not to the pointer, so it stays valid after
    // `own` is moved into a player, for as long as that player keeps the hooks.
    RecordingHooks& hooks = *own;
};

// A timeline player whose timelines ask the recording answers.
TimelinePlayer player_with(Installed& h, const swfbuild::MovieBuilder& mb,
                           std::unique_ptr<pennon_core::Avm2Side> avm2 = nullptr) {
    // The move leaves `h.own` empty, so one Installed serves one player.
    return TimelinePlayer(mb, std::nullopt, nullptr, std::move(avm2), nullptr, std::nullopt, std::move(h.own));
}

// Frame 1 places sprite 10 at depth 1 under the name "kid". Frame 2 has no tags of its own, so the
// child stays and a second tick has nothing new to build.
swfbuild::MovieBuilder two_frames_with_child() {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    swfbuild::TagStream child;
    child.show_frame();
    mb.define_sprite(10, child);
    auto p = place(1, 10);
    p.name = "kid";
    mb.place(p).show_frame();
    mb.show_frame();
    return mb;
}

// The index counts from zero while recorded frames count from one: index 0 is reported as "script
// 1". The object passed as the script is arbitrary, since the recorder ignores it.
void add_script(TimelinePlayer& p, std::uint16_t index) {
    p.run([&](UpdateContext& ctx) { add_frame_script(ctx, p.root(), index, p.root().base().movie.gc().erase()); });
}

TEST(As3Order, TheRootAndItsChildAreConstructedAfterThePlacements) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    p.tick();
    EXPECT_EQ(h.hooks.calls,
              (std::vector<std::string>{"allocate root1", "construct root1", "allocate kid", "construct kid"}));
    // The next tick enters frame 2, which has no script and no placement, so any line recorded now
    // would mean that an object was made again.
    h.hooks.calls.clear();
    p.tick();
    EXPECT_TRUE(h.hooks.calls.empty()) << "objects are made once";
}

// A set-up machine that notes the frame broadcasts among the hooks' calls.
class BroadcastRecorder final : public pennon_core::NullAvm2Side {
public:
    // The recorder shares the hooks' own vector, which is what puts broadcasts and timeline calls
    // into one ordered list.
    explicit BroadcastRecorder(std::vector<std::string>& calls) : calls_(calls) {}
    bool is_set_up() const override { return true; }
    bool set_up_globals(UpdateContext&) override { return true; }
    void broadcast_frame_event(UpdateContext&, std::string_view event) override {
        calls_.push_back("broadcast " + std::string(event));
    }

private:
    std::vector<std::string>& calls_;
};

TEST(As3Order, ThePlayersFramePhasesRunTheTimelinesBetweenTheBroadcasts) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child(), std::make_unique<BroadcastRecorder>(h.hooks.calls));
    add_script(p, 0);
    // Drops whatever was recorded while the player was built and the script was added, so that the
    // list covers exactly one tick.
    h.hooks.calls.clear();
    p.tick();
    EXPECT_EQ(h.hooks.calls, (std::vector<std::string>{"broadcast enterFrame", "allocate root1", "construct root1",
                                                       "allocate kid", "construct kid", "broadcast frameConstructed",
                                                       "script 1", "broadcast exitFrame"}));
    p.run([&](UpdateContext& ctx) { EXPECT_EQ(frame_phase(ctx), pennon_core::FramePhase::Idle); });
}

TEST(As3Order, AParentlessClipJoinsTheOrphansAtAllocationAndAPlacedOneDoesNot) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    p.tick();
    p.run([&](UpdateContext& ctx) {
        // The iterator is dereferenced without a check, which relies on the tick above having
        // placed the child.
        auto kid = *pennon_display::container_of(p.root())->render_list_ref().begin();
        EXPECT_FALSE(ctx.root.orphans.contains(kid.erase())) << "placed under the root";
        auto loose = new_movie_clip(ctx, p.root().base().movie);
        // Creating a clip does not enter it among the orphans; the allocation that follows does.
        EXPECT_FALSE(ctx.root.orphans.contains(loose.erase()));
        allocate_as_avm2_object(ctx, loose);
        EXPECT_TRUE(ctx.root.orphans.contains(loose.erase()));
        auto before = ctx.root.orphans.size();
        allocate_as_avm2_object(ctx, loose);
        EXPECT_EQ(ctx.root.orphans.size(), before) << "entered once";
    });
}

TEST(As3Order, FrameScriptsRunOncePerFrameChange) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    add_script(p, 0);
    add_script(p, 1);
    p.tick();
    p.tick();
    p.tick();  // the loop back to frame 1
    std::vector<std::string> scripts;
    // Allocations and constructions are filtered out by testing whether the line begins with
    // "script"; only the order of the scripts matters here.
    for (const auto& c : h.hooks.calls)
        if (c.rfind("script", 0) == 0) scripts.push_back(c);
    EXPECT_EQ(scripts, (std::vector<std::string>{"script 1", "script 2", "script 1"}));
    // The third tick has already run the script of frame 1, so the clip is stopped on a frame
    // whose script is done.
    p.run([&](UpdateContext& ctx) { stop(ctx, p.root()); });
    h.hooks.calls.clear();
    p.tick();
    EXPECT_TRUE(h.hooks.calls.empty()) << "a stopped clip does not run its frame's script again";
}

TEST(As3Order, OnlyClipsGivenNewWorkAreMarkedForTheNextFrame) {
    namespace flag = pennon_display::flag;
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    p.tick();
    p.run([&](UpdateContext& ctx) { stop(ctx, p.root()); });
    // Reads the flags between ticks, so it sees what is marked for the coming frame. It looks at
    // the root and its direct children, with the root listed first.
    auto marked = [&] {
        std::vector<std::string> out;
        p.run([&](UpdateContext&) {
            if (p.root().base().has(flag::FRAME_WORK)) out.push_back("root");
            for (const auto& kid : pennon_display::container_of(p.root())->render_list_ref())
                if (kid.base().has(flag::FRAME_WORK)) out.push_back("kid");
        });
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        p.tick();
        EXPECT_EQ(marked(), std::vector<std::string>{}) << "a stopped clip's frame is settled, tick " << i;
    }
    // A script added for the frame the clip stands on is new work: marked,
    // run once at the next frame, then settled again.
    h.hooks.calls.clear();
    // The frame counts from one and the script index from zero, hence the subtraction: a clip
    // standing on frame 1 gets its script at index 0.
    const std::uint16_t frame = current_frame(p.root());
    add_script(p, static_cast<std::uint16_t>(frame - 1));
    EXPECT_EQ(marked(), (std::vector<std::string>{"root"}));
    // Two ticks and one expected line: the second tick would expose a script that runs again.
    p.tick();
    p.tick();
    EXPECT_EQ(h.hooks.calls, std::vector<std::string>{"script " + std::to_string(frame)});
    EXPECT_EQ(marked(), std::vector<std::string>{});
}

TEST(As3Order, AGotoInAFrameScriptRunsAfterTheScript) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    add_script(p, 0);
    std::uint16_t seen_inside = 0;
    h.hooks.on_script = [&](UpdateContext& ctx, const DisplayObject& clip) -> std::expected<void, As3Error> {
        if (current_frame(clip) == 1) {
            goto_frame(ctx, clip, 2, false);
            // Read while the script is still running: the frame is still 1, because the goto is
            // held back until the script returns.
            seen_inside = current_frame(clip);
        }
        return {};
    };
    p.tick();
    // The variable starts at 0, so this also proves that the script ran and reached its goto.
    EXPECT_EQ(seen_inside, 1);
    EXPECT_EQ(current_frame(p.root()), 2);
    EXPECT_FALSE(playing(p.root()));
}

TEST(As3Order, InVersion9TheTargetOfAGotoInAScriptRunsItsScriptInTheSameFrame) {
    // Both versions are held to the same expectation, whatever the test's name says about version
    // 9.
    for (std::uint8_t version : {9, 10}) {
        Installed h;
        swfbuild::MovieBuilder mb(version);
        mb.file_attributes(0x08);
        // Three empty frames and no children, so the only clip in the recorded list is the root.
        mb.show_frame().show_frame().show_frame();
        TimelinePlayer p = player_with(h, mb);
        add_script(p, 0);
        add_script(p, 2);
        h.hooks.on_script = [&](UpdateContext& ctx, const DisplayObject& clip) -> std::expected<void, As3Error> {
            // The frame check matters because this callback also serves the script of frame 3,
            // which would otherwise send its own goto.
            if (current_frame(clip) == 1) goto_frame(ctx, clip, 3, false);
            return {};
        };
        p.tick();
        EXPECT_EQ(h.hooks.calls,
                  (std::vector<std::string>{"allocate root1", "construct root1", "script 1", "script 3"}))
            << int(version);
        h.hooks.calls.clear();
        p.tick();
        EXPECT_TRUE(h.hooks.calls.empty()) << "once; version " << int(version);
        p.run([&](UpdateContext& ctx) {
            // With the work done, neither the stage's queue nor the clip's own flag may still hold
            // an entry; the two have to be cleared together.
            EXPECT_TRUE(pennon_display::stage_record(ctx)->frame_script_queue.empty());
            EXPECT_FALSE(p.root().as<pennon_display::MovieClipRecord>()->frame_script_queued);
        });
    }
}

TEST(As3Order, AThrowingFrameScriptStopsItsClip) {
    Installed h;
    TimelinePlayer p = player_with(h, two_frames_with_child());
    add_script(p, 0);
    // The error passes through uncaught_error, where the recorder joins text and error with ": ".
    // That is how the last line becomes "Error running AVM2 frame script: Error: boom".
    h.hooks.on_script = [](UpdateContext&, const DisplayObject&) -> std::expected<void, As3Error> {
        return std::unexpected(As3Error{"Error: boom"});
    };
    p.tick();
    EXPECT_FALSE(playing(p.root()));
    EXPECT_EQ(h.hooks.calls.back(), "Error running AVM2 frame script: Error: boom");
}

TEST(As3Order, ALoopQueuesThePlacementsOfEmptyDepthsAndCancelsThemOnTheNextGoto) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    mb.define_shape(square(1));
    // Frame 1 fills depth 1 and frame 2 empties it, so after two ticks the clip stands on frame 2
    // with no children.
    mb.place(place(1, 1)).show_frame();
    mb.remove(1).show_frame();
    TimelinePlayer p(mb);
    p.tick();
    p.tick();
    bool queued = false;
    p.run([&](UpdateContext& ctx) {
        // Going back to frame 1 meets its placement at an empty depth. It is kept in `queued_tags`
        // under depth 1 with the loop flag set, and the child count stays at zero.
        run_goto(ctx, p.root(), 1, true);
        const auto& d = *clip_data(p.root());
        queued = d.queued_tags && d.queued_tags->contains(1) && d.has(clip_flag::LOOP_PENDING);
        EXPECT_EQ(pennon_display::container_of(p.root())->num_children(), 0u) << "nothing made at once";
        // This goto comes in the same run, before a tick could carry out the queued placement, and
        // it has to drop the entry.
        goto_frame(ctx, p.root(), 2, false);
        // Passes both when there is no queue at all and when the queue exists without depth 1.
        EXPECT_FALSE(clip_data(p.root())->queued_tags && clip_data(p.root())->queued_tags->contains(1));
    });
    EXPECT_TRUE(queued);
}

}  // namespace
}  // namespace pennon_timeline::testing::as3_order_test
