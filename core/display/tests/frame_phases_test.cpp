// The frame phases and a goto's inner phases on real display-list clips and
// the player's orphan list: the order of the steps (recorded by a pass-through
// around the display list's own services), the marks they read and leave, and
// the orphans' entry, walks and clean-up, also across a collection.
#include "core/display/frame_phases.hpp"

#include <map>
#include <string>
#include <vector>

#include "core/display/tests/fixture.hpp"
#include "core/player/player_frame.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_display::frame_phases_test {
namespace {

using namespace testing;
using pennon_core::FramePhase;
using Calls = std::vector<std::string>;

// Makes script objects and notes broadcasts, and answers nullopt or false to property reads,
// method and function calls and display events, so the recorded order comes from the phase code
// and the display list rather than from script results.
class Avm2 final : public pennon_core::Avm2Side {
public:
    // Both is_set_up and set_up_globals answer with this, so a test can clear it between two
    // frames to hold broadcasts back while the clips keep the script objects they already have.
    bool set_up = true;
    // Grows across frames; a test that wants one frame's broadcasts compares sizes or clears it
    // first.
    Calls broadcasts;

    bool is_set_up() const override { return set_up; }
    bool set_up_globals(UpdateContext&) override { return set_up; }
    // Gives a fresh bag on each call whatever object is passed, and doesn't look at set_up. The
    // fixture's clip() dereferences the result at once and relies on it never being nullopt.
    std::optional<GcErased> construct_script_object(UpdateContext& ctx, GcErased) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
    std::optional<pennon_core::ScriptValue> get_property(UpdateContext&, GcErased, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, GcErased, std::string_view, std::span<const pennon_core::ScriptValue>) override {
        return std::nullopt;
    }
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_function(
        UpdateContext&, GcErased, std::span<const pennon_core::ScriptValue>) override {
        return std::nullopt;
    }
    bool dispatch_display_event(UpdateContext&, GcErased, std::string_view) override { return false; }
    // The name is copied into a string, because a string_view may not outlive the call.
    void broadcast_frame_event(UpdateContext&, std::string_view event) override { broadcasts.emplace_back(event); }
};

// The display list's services, each call recorded with the object's name.
class Recorded final : public pennon_core::PhaseServices {
public:
    // Keeps a reference to the name map, not a copy, so the map must outlive this object, and
    // names added while it is in use are found too.
    explicit Recorded(UpdateContext& ctx, const std::map<const void*, std::string>& names)
        : real_(ctx), names_(names) {}
    Calls calls;

    // Plain questions are passed on without a record, so that the expected lists hold the steps
    // taken and not how often the phase code asked something.
    bool has_parent(GcErased o) override { return real_.has_parent(o); }
    bool created_by_script(GcErased o) override { return real_.created_by_script(o); }
    bool kept_timeline_clip(GcErased o) override { return real_.kept_timeline_clip(o); }
    FramePhase phase() const override { return real_.phase(); }
    void set_phase(FramePhase p) override {
        // Indexed by the enum's number, so the order here must match FramePhase. A phase added to
        // the enum needs its name at the same place, or the later labels shift and the last one
        // reads past the array.
        static const char* names[] = {"Enter", "Construct", "FrameScripts", "Exit", "Idle"};
        calls.push_back(std::string("phase ") + names[static_cast<int>(p)]);
        real_.set_phase(p);
    }
    std::vector<GcErased> stage_children() override { return real_.stage_children(); }
    // Not a pure question: it clears the mark as it reads it. It stays out of the record, and the
    // tests check its effect on HAS_ENTER_WORK instead.
    bool take_enter_mark(GcErased o) override { return real_.take_enter_mark(o); }
    bool has_construct_mark(GcErased o) override { return real_.has_construct_mark(o); }
    // The comma operator puts the note before the forwarded call, so the record keeps the order in
    // which steps start. What real_ does for an object's children stays inside real_ and doesn't
    // come back through this wrapper: clip 4, entered through its parent 1, gets no line of its
    // own.
    void enter_frame(GcErased o) override { note("enter ", o), real_.enter_frame(o); }
    void construct_frame(GcErased o) override { note("construct ", o), real_.construct_frame(o); }
    void run_frame_scripts(GcErased o) override { note("scripts ", o), real_.run_frame_scripts(o); }
    void run_frame_scripts_if_changed(GcErased o) override {
        note("scripts if changed ", o), real_.run_frame_scripts_if_changed(o);
    }
    void stage_run_frame_scripts() override { calls.push_back("stage scripts"), real_.stage_run_frame_scripts(); }
    bool avm2_set_up() override { return real_.avm2_set_up(); }
    void broadcast(std::string_view e) override { calls.push_back("broadcast " + std::string(e)), real_.broadcast(e); }
    // Not recorded itself; a clip taken from the queue shows up through the "local scripts" line
    // when its scripts run.
    std::optional<GcErased> pop_local_script_clip() override { return real_.pop_local_script_clip(); }
    void run_local_frame_scripts(GcErased c) override { note("local scripts ", c), real_.run_local_frame_scripts(c); }
    void clear_local_script_queue() override {
        calls.push_back("local queue cleared"), real_.clear_local_script_queue();
    }
    void run_exit_frame_loads() override { calls.push_back("exit loads"), real_.run_exit_frame_loads(); }
    void update_stage3d() override { calls.push_back("stage3d"), real_.update_stage3d(); }
    void bump_picture_counter() override { calls.push_back("picture counter"), real_.bump_picture_counter(); }
    bool goto_runs_next_frame(GcErased c) override { return real_.goto_runs_next_frame(c); }
    void mark_enter_work(GcErased c) override { note("mark enter work ", c), real_.mark_enter_work(c); }

private:
    // An object without a name is written as "?" instead of being dropped, so an unexpected visit
    // still makes a list comparison fail.
    void note(const char* what, GcErased o) {
        auto it = names_.find(o.header());
        calls.push_back(what + (it == names_.end() ? std::string("?") : it->second));
    }
    DisplayPhases real_;
    const std::map<const void*, std::string>& names_;
};

// The marks that ask for work in a frame, cleared together to get an object with nothing pending.
// SKIP_NEXT_ENTER_FRAME isn't among them, so the version 9 test clears it separately.
constexpr std::uint32_t kWorkMarks = flag::HAS_ENTER_WORK | flag::FRAME_WORK | flag::IN_FRAME_SCRIPTS;

struct Phases : ::testing::Test {
    // Not owned: the player inside h holds the object, so this is valid only as long as h is.
    Avm2* avm2 = nullptr;
    std::unique_ptr<Harness> h;
    // Keyed by header address, the same key Recorded::note looks up. It lives in the fixture so
    // that names survive from one recorded run to the next.
    std::map<const void*, std::string> names;

    void SetUp() override {
        auto side = std::make_unique<Avm2>();
        // Taken before the unique_ptr is moved into the builder; afterwards side is empty.
        avm2 = side.get();
        pennon_core::PlayerBuilder b;
        b.with_avm2(std::move(side));
        h = std::make_unique<Harness>(std::move(b));
        h->run([](UpdateContext& ctx) { container_write(ctx.mc, *stage_of(ctx)).is_action_script_3 = true; });
    }
    // An ActionScript 3 clip with its script object; `script` as if made by a
    // script's constructor.
    DisplayObject clip(UpdateContext& ctx, const std::string& name, bool script = false, std::uint8_t version = 10,
                       Kind kind = Kind::MovieClip) {
        auto o = make(ctx, kind, make_movie(ctx.mc, version, true), name.c_str());
        set_avm2_object(ctx, o, *avm2->construct_script_object(ctx, o.erase()));
        // The clean-up keeps an orphan with this mark, so a clip made with script = true stays in
        // the list from frame to frame, while an ordinary one leaves after its first.
        if (script) o.base_mut().flags |= flag::PLACED_BY_SCRIPT;
        // Assignment and not insert: when a new clip gets the address of a collected one, its name
        // must replace the old one.
        names[o.erase().header()] = name;
        return o;
    }
    template <class F>
    Calls recorded(F&& f) {
        Calls out;
        h->run([&](UpdateContext& ctx) {
            Recorded r(ctx, names);
            f(ctx, r);
            // Copied out because the recorder lives only inside this callback; the caller compares
            // the list after the run is over.
            out = r.calls;
        });
        return out;
    }
    std::size_t orphans() {
        std::size_t n = 0;
        // The list is reached through the context, so even a plain count needs a run of its own.
        h->run([&](UpdateContext& ctx) { n = ctx.root.orphans.size(); });
        return n;
    }
};

// Stage children 1 (with enter and construct marks) and 2 (without); orphans 3
// (made by script, never added) and 4 (removed from 1, then put back under it).
struct Scene {
    DisplayObject c1, c2, c3, c4;
};
Scene make_scene(Phases& t) {
    Scene s;
    t.h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        s.c1 = t.clip(ctx, "1");
        s.c2 = t.clip(ctx, "2");
        insert_at_index(ctx, stage, s.c1, 0);
        insert_at_index(ctx, stage, s.c2, 1);
        // Cleared after the insertion, so that marks set by making the clip and marks set by
        // adding it are both gone. Clip 2 then shows that an unmarked stage child is passed over.
        s.c2.base_mut().flags &= ~kWorkMarks;
        s.c3 = t.clip(ctx, "3", true);
        // Added by hand: a clip gets into the list by losing a parent, and 3 never had one.
        add_orphan(ctx, s.c3);
        s.c4 = t.clip(ctx, "4");
        insert_at_index(ctx, s.c1, s.c4, 0);
        remove_child(ctx, s.c1, s.c4);
        EXPECT_TRUE(ctx.root.orphans.contains(s.c4.erase()));
        // Getting a parent again doesn't take 4 out of the list, hence the count of 2 (clips 3 and
        // 4). The next walk has to pass over this leftover entry, and the clean-up has to drop it.
        insert_at_index(ctx, s.c1, s.c4, 0);
        EXPECT_EQ(ctx.root.orphans.size(), 2u);
    });
    return s;
}

TEST_F(Phases, AllPhasesInOrderOnRealClips) {
    Scene s = make_scene(*this);
    // Called twice on the same scene, so the second list shows what the first frame left behind.
    auto frame = [&] {
        return recorded(
            [](UpdateContext& ctx, Recorded& r) { pennon_core::run_all_phases_avm2(ctx.mc, ctx.root.orphans, r); });
    };
    // In each walk the orphans come before the stage children: 3, then 1. Clip 2 has no marks and
    // doesn't appear, and 4 is passed over as an orphan because it has a parent. Frame scripts on
    // the stage are one call for the whole tree.
    EXPECT_EQ(frame(),
              (Calls{"phase Enter", "enter 3", "enter 1", "broadcast enterFrame", "phase Construct", "construct 3",
                     "construct 1", "broadcast frameConstructed", "phase FrameScripts", "scripts 3", "stage scripts",
                     "phase Exit", "broadcast exitFrame", "exit loads", "stage3d", "phase Idle"}));
    // The list above only shows that a broadcast was asked for; this shows that the real services
    // carried it to the script side.
    EXPECT_EQ(avm2->broadcasts, (Calls{"enterFrame", "frameConstructed", "exitFrame"}));
    h->run([&](UpdateContext& ctx) {
        // The re-parented orphan was skipped and is gone; 1's enter mark was
        // taken and so was 4's, entered through 1.
        EXPECT_EQ(ctx.root.orphans.size(), 1u);
        EXPECT_TRUE(ctx.root.orphans.contains(s.c3.erase()));
        EXPECT_FALSE(ctx.root.orphans.contains(s.c4.erase()));
        EXPECT_FALSE(s.c1.base().has(flag::HAS_ENTER_WORK));
        EXPECT_FALSE(s.c4.base().has(flag::HAS_ENTER_WORK));
        EXPECT_EQ(stage_record(ctx)->frame_phase, FramePhase::Idle);
    });
    // Without an enter mark 1 is not entered; a clip without a timeline keeps
    // asking for construction. Broadcasts wait for the machine.
    avm2->set_up = false;
    // Compared with the first frame, "enter 1" and the three broadcasts are gone, while orphan 3
    // goes through all its steps again.
    EXPECT_EQ(frame(),
              (Calls{"phase Enter", "enter 3", "phase Construct", "construct 3", "construct 1", "phase FrameScripts",
                     "scripts 3", "stage scripts", "phase Exit", "exit loads", "stage3d", "phase Idle"}));
    // Still the three of the first frame.
    EXPECT_EQ(avm2->broadcasts.size(), 3u);
}

TEST_F(Phases, AGotoInsideFrameScriptsOnRealClips) {
    Scene s = make_scene(*this);
    std::uint32_t pictures = 0;
    h->run([&](UpdateContext& ctx) {
        // Puts the stage where a goto called from a frame script would find it. The inner phases
        // must return to this phase at the end, not to Idle.
        stage_record(ctx).write(ctx.mc).frame_phase = FramePhase::FrameScripts;
        pictures = stage_record(ctx)->capture_serial;
    });
    auto calls = recorded([&](UpdateContext& ctx, Recorded& r) {
        // Clip 2 is named as removed but is still on the stage, so it appears twice below: as a
        // stage child with "scripts if changed 2" and as a removed clip with "scripts 2".
        const GcErased removed[] = {s.c2.erase()};
        pennon_core::run_inner_goto_frame(ctx.mc, ctx.root.orphans, r, removed, s.c1.erase());
    });
    // Unlike a whole frame, the inner run has no Enter phase and no stage3d step. It empties the
    // local script queue first and bumps the picture counter before any script runs.
    EXPECT_EQ(calls, (Calls{"local queue cleared", "phase Construct", "construct 3", "construct 1",
                            "broadcast frameConstructed", "phase FrameScripts", "picture counter",
                            "scripts if changed 1", "scripts if changed 2", "scripts 3", "scripts 2", "phase Exit",
                            "broadcast exitFrame", "exit loads", "phase FrameScripts"}));
    h->run([&](UpdateContext& ctx) {
        EXPECT_EQ(stage_record(ctx)->frame_phase, FramePhase::FrameScripts);
        EXPECT_EQ(stage_record(ctx)->capture_serial, pictures + 1);
        // Down from 2: the inner run cleans the list as well, and the re-parented clip 4 is gone.
        EXPECT_EQ(ctx.root.orphans.size(), 1u);
    });
}

TEST_F(Phases, AGotoInAVersion9MovieOnlyMarksTheClipAndItsAncestors) {
    h->run([&](UpdateContext& ctx) {
        auto stage = *stage_of(ctx);
        auto outer = clip(ctx, "outer", false, 9);
        auto inner = clip(ctx, "inner", false, 9);
        insert_at_index(ctx, stage, outer, 0);
        insert_at_index(ctx, outer, inner, 0);
        // The stage is cleared too, so that a mark found on it after the goto can only have come
        // from the walk up from inner.
        for (const auto& o : {stage, outer, inner}) o.base_mut().flags &= ~(kWorkMarks | flag::SKIP_NEXT_ENTER_FRAME);
        // An ancestor already marked does not stop the walk.
        outer.base_mut().flags |= flag::HAS_ENTER_WORK;
        const auto phase = stage_record(ctx)->frame_phase;
        // The display list's own entry point, which looks at the movie's version; the test above
        // calls the core function directly and so bypasses that choice.
        run_inner_goto_frame(ctx, {}, inner);
        EXPECT_TRUE(inner.base().has(flag::SKIP_NEXT_ENTER_FRAME));
        EXPECT_TRUE(inner.base().has(flag::HAS_ENTER_WORK));
        EXPECT_TRUE(outer.base().has(flag::HAS_ENTER_WORK));
        EXPECT_TRUE(stage.base().has(flag::HAS_ENTER_WORK));
        // Only the clip that did the goto skips its next enter; its ancestors are marked just so
        // that the next frame finds the way down to it.
        EXPECT_FALSE(outer.base().has(flag::SKIP_NEXT_ENTER_FRAME));
        EXPECT_EQ(stage_record(ctx)->frame_phase, phase);
    });
}

TEST_F(Phases, WhatBecomesAnOrphan) {
    struct Case {
        const char* what;
        Kind kind;
        bool as3;
        // nullopt means that the object must stay out of the list.
        std::optional<pennon_core::OrphanKind> expected;
    };
    const Case cases[] = {
        {"ActionScript 3 clip", Kind::MovieClip, true, pennon_core::OrphanKind::MovieClip},
        {"ActionScript 3 loader display", Kind::LoaderDisplay, true, pennon_core::OrphanKind::LoaderDisplay},
        {"ActionScript 1/2 clip", Kind::MovieClip, false, std::nullopt},
        {"ActionScript 3 shape", Kind::Graphic, true, std::nullopt},
    };
    for (const Case& c : cases) {
        h->run([&](UpdateContext& ctx) {
            auto o = make(ctx, c.kind, make_movie(ctx.mc, 10, c.as3));
            // The parent is set and taken away directly, without a container's child list, so the
            // test depends on nothing but the loss of the parent.
            set_parent(ctx, o, *stage_of(ctx));
            set_parent(ctx, o, std::nullopt);
            const auto list = ctx.root.orphans.snapshot();
            const bool in = ctx.root.orphans.contains(o.erase());
            EXPECT_EQ(in, c.expected.has_value()) << c.what;
            // Both conditions are needed: back() requires a non-empty list, and the expected kind
            // may be absent. The last entry is the one to look at, because the list still holds
            // the orphans of earlier cases.
            if (in && c.expected) {
                EXPECT_EQ(list->back().kind, *c.expected) << c.what;
            }
        });
    }
}

TEST_F(Phases, ARemovedTimelineClipRunsItsFrameOnceAndCanComeBack) {
    DisplayObject c;
    h->run([&](UpdateContext& ctx) {
        c = clip(ctx, "5");
        insert_at_index(ctx, *stage_of(ctx), c, 0);
        remove_child(ctx, *stage_of(ctx), c);  // a RemoveObject of the timeline
        EXPECT_TRUE(ctx.root.orphans.contains(c.erase()));
    });
    auto calls = recorded(
        [](UpdateContext& ctx, Recorded& r) { pennon_core::run_all_phases_avm2(ctx.mc, ctx.root.orphans, r); });
    // An exact count, so a clip that was listed or walked twice fails as well as one left out.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter 5"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "construct 5"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "scripts 5"), 1);
    // The clip was neither made by script nor a root, so the clean-up of that same frame let it
    // go.
    EXPECT_EQ(orphans(), 0u);
    h->run([&](UpdateContext& ctx) {
        EXPECT_FALSE(ctx.root.orphans.contains(c.erase()));
        // Orphaned again later: it enters again.
        insert_at_index(ctx, *stage_of(ctx), c, 0);
        // Being dropped once must not bar the clip from the list: a second removal has to enter it
        // like the first.
        remove_child(ctx, *stage_of(ctx), c);
        EXPECT_TRUE(ctx.root.orphans.contains(c.erase()));
    });
}

TEST_F(Phases, TheCleanUpKeepsScriptClipsAndConstructedRootClips) {
    struct Case {
        const char* what;
        bool script, root, constructed, kept;
    };
    const Case cases[] = {
        {"made by script", true, false, false, true},
        {"root clip whose construction started", false, true, true, true},
        {"root clip not constructed yet", false, true, false, false},
        {"constructed clip that is not a root", false, false, true, false},
    };
    for (const Case& c : cases) {
        h->run([&](UpdateContext& ctx) {
            auto o = clip(ctx, c.what, c.script);
            if (c.root) o.base_mut().flags |= flag::IS_ROOT;
            // Set by hand, since no construct phase runs in this test. It counts only together
            // with IS_ROOT, as the last two cases show from either side.
            o.as<MovieClipRecord>().write(ctx.mc).avm2_construction_started = c.constructed;
            add_orphan(ctx, o);
            DisplayPhases phases(ctx);
            ctx.root.orphans.cleanup_dead_orphans(ctx.mc, phases);
            EXPECT_EQ(ctx.root.orphans.contains(o.erase()), c.kept) << c.what;
            // Emptied so that a kept orphan of one case isn't still listed in the next.
            ctx.root.orphans.orphans_mut().clear();
        });
    }
}

TEST_F(Phases, AScriptClipRunsEveryFrameUntilCollectedAndItsPlaceIsFreed) {
    // The handle ends with this callback, so no variable of the test refers to the clip when the
    // collection runs.
    h->run([&](UpdateContext& ctx) { add_orphan(ctx, clip(ctx, "6", true)); });
    for (int frame = 0; frame < 3; ++frame) {
        auto calls = recorded(
            [](UpdateContext& ctx, Recorded& r) { pennon_core::run_all_phases_avm2(ctx.mc, ctx.root.orphans, r); });
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter 6"), 1) << frame;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "scripts 6"), 1) << frame;
    }
    // Only the orphan list's weak reference holds it: a collection takes it
    // out of the list and the index, and the next frame walks nothing.
    h->player->collect_all();
    EXPECT_EQ(orphans(), 0u);
    auto calls = recorded(
        [](UpdateContext& ctx, Recorded& r) { pennon_core::run_all_phases_avm2(ctx.mc, ctx.root.orphans, r); });
    // The name map still has "6" under the old address, so a walk that reached the collected clip
    // would be counted here.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter 6"), 0);
    // Clips made afterwards (possibly where it was) all enter.
    h->run([&](UpdateContext& ctx) {
        // Many clips, to make it likely that one lands on the freed address. A leftover index
        // entry for that address could pass the new clip off as already listed, which the count of
        // 64 would show.
        for (int i = 0; i < 64; ++i) {
            auto c = clip(ctx, "new", true);
            add_orphan(ctx, c);
            EXPECT_TRUE(ctx.root.orphans.contains(c.erase()));
        }
        EXPECT_EQ(ctx.root.orphans.size(), 64u);
    });
}

TEST_F(Phases, ThePlayersFrameRunsThemForAnActionScript3Root) {
    std::uint32_t pictures = 0, frames = 0;
    DisplayObject orphan_child;
    h->run([&](UpdateContext& ctx) {
        // run_frame looks at the root movie to decide whether the phases run; the end of this test
        // swaps in an ActionScript 1/2 movie and gets none.
        ctx.root.root_movie = make_movie(ctx.mc, 10, true);
        pictures = stage_record(ctx)->capture_serial;
        frames = stage_record(ctx)->frame_generation;
        // An orphan with a child waiting to be entered.
        auto o = clip(ctx, "orphan", true);
        orphan_child = clip(ctx, "child");
        insert_at_index(ctx, o, orphan_child, 0);
        add_orphan(ctx, o);
        // Empties the actions queued while the scene was set up, so that the frame starts without
        // them.
        ctx.root.actions = {};
    });
    h->player->set_frame_interpolation(true);
    h->player->run_frame();
    EXPECT_EQ(avm2->broadcasts, (Calls{"enterFrame", "frameConstructed", "exitFrame"}));
    h->run([&](UpdateContext& ctx) {
        const auto& st = *stage_record(ctx);
        EXPECT_EQ(st.frame_phase, FramePhase::Idle);
        EXPECT_FALSE(st.in_frame_run);
        EXPECT_TRUE(st.frame_interpolation);
        // Exactly one step for each counter: a frame without a goto takes one picture and counts
        // as one generation.
        EXPECT_EQ(st.capture_serial, pictures + 1);
        EXPECT_EQ(st.frame_generation, frames + 1);
        // The child was never on the stage, so its mark can only have been taken by entering it
        // through its orphaned parent.
        EXPECT_FALSE(orphan_child.base().has(flag::HAS_ENTER_WORK));
    });
    h->player->set_frame_interpolation(false);
    h->run([&](UpdateContext& ctx) { EXPECT_FALSE(stage_record(ctx)->frame_interpolation); });

    // An ActionScript 1/2 root runs no phases.
    avm2->broadcasts.clear();
    h->run([&](UpdateContext& ctx) { ctx.root.root_movie = make_movie(ctx.mc, 8, false); });
    h->player->run_frame();
    EXPECT_TRUE(avm2->broadcasts.empty());
}

}  // namespace
}  // namespace pennon_display::frame_phases_test
