/*
 * Checks what happens within a single movie frame. The first tests give run_frame a recorder and
 * compare the order of its steps, the wait for an unfinished preload and the limits a preload
 * gets. The phase tests build a small scene of stage children and orphans in a garbage-collected
 * arena and run the AVM2 phases over it, once as a whole frame and once as a goto made from inside
 * a frame script. In both halves the services only write down their calls, so the expected lists
 * are the contract.
 */
#include "core/frame/frame_run.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/frame/gc_pacer.hpp"
#include "gc/arena.hpp"

namespace pennon_core::frame_run_test {
namespace {

using Calls = std::vector<std::string>;

// The fields are the answers run_frame receives; a test sets them before the run and reads calls
// afterwards.
struct Recorder : FrameServices {
    Calls calls;
    bool avm2 = false;
    bool preloaded = true;
    double rate = 24;
    // A copy taken when preload is called, because the limit itself is passed by reference and
    // belongs to the run.
    ExecutionLimit seen_limit;
    double frame_rate() const override { return rate; }
    void release_removed_caches(bool, bool) override { calls.push_back("removed caches"); }
    void file_new_timers() override { calls.push_back("timers"); }
    bool preload(ExecutionLimit& limit) override {
        seen_limit = limit;
        calls.push_back("preload");
        return preloaded;
    }
    void stage_frame_start() override { calls.push_back("stage"); }
    void game_input() override { calls.push_back("game input"); }
    bool root_is_avm2() override { return avm2; }
    void run_avm2_phases() override { calls.push_back("avm2 phases"); }
    void run_avm1_frame() override { calls.push_back("avm1 frame"); }
    void movie_clip_on_load() override { calls.push_back("loads"); }
    void update_sounds() override { calls.push_back("sounds"); }
    void local_connections() override { calls.push_back("local connections"); }
    void post_frame_callbacks() override { calls.push_back("callbacks"); }
    void virtual_keyboard() override { calls.push_back("keyboard"); }
    void run_actions() override { calls.push_back("actions"); }
    void update_drag() override { calls.push_back("drag"); }
    void update_mouse_state() override { calls.push_back("mouse"); }
    void collect_garbage() override { calls.push_back("gc"); }
    void frame_done() override { calls.push_back("done"); }
    void release_waiting_input(bool force) override { calls.push_back(force ? "input forced" : "input"); }
};

// The AVM1 frame runs for both kinds of root; an AVM2 root only adds its phases before it. Actions
// come after sounds and callbacks, and garbage is collected only once actions, drag and mouse are
// done.
TEST(FrameRun, StepsRunInOrder) {
    pennon_platform::ManualClock clock;
    for (bool avm2 : {false, true}) {
        Recorder r;
        r.avm2 = avm2;
        FrameRunState st;
        GcPacer pacer;
        run_frame(st, pacer, r);
        Calls expected = {"removed caches", "timers", "preload", "stage", "game input"};
        if (avm2) expected.push_back("avm2 phases");
        for (const char* c : {"avm1 frame", "loads", "sounds", "local connections", "callbacks", "keyboard", "actions",
                              "drag", "mouse", "gc", "done", "input"})
            expected.push_back(c);
        EXPECT_EQ(r.calls, expected);
        EXPECT_EQ(st.frames_run, 1u);
        EXPECT_TRUE(st.needs_render);
        // The frame updated the mouse state itself, so no update is left over for later.
        EXPECT_FALSE(st.mouse_state_due);
        EXPECT_TRUE(pacer.frame_ran);
        EXPECT_EQ(pacer.second_frames, 1u);
        EXPECT_EQ(pacer.report_frames, 1u);
    }
}

// With the preload unfinished, Delayed and Blocking end the frame right after it, while Streaming
// carries on and asks for a redraw. Waiting input is released in the shortened frame too, so it is
// not stuck until the load ends.
TEST(FrameRun, DelayedAndBlockingWaitForThePreload) {
    pennon_platform::ManualClock clock;
    for (auto behavior : {LoadBehavior::Delayed, LoadBehavior::Blocking, LoadBehavior::Streaming}) {
        Recorder r;
        r.preloaded = false;
        FrameRunState st;
        st.load_behavior = behavior;
        GcPacer pacer;
        run_frame(st, pacer, r);
        if (behavior == LoadBehavior::Streaming) {
            EXPECT_TRUE(st.needs_render);
            // Streaming gets a real time limit, since the movie has to keep playing while it
            // loads.
            EXPECT_FALSE(r.seen_limit.time_limit == pennon_platform::Duration::max());
            continue;
        }
        EXPECT_EQ(r.calls, (Calls{"removed caches", "timers", "preload", "input"}));
        EXPECT_FALSE(st.needs_render);
        EXPECT_FALSE(st.mouse_state_due);
        // The pacer counts the shortened frame like a full one.
        EXPECT_TRUE(pacer.frame_ran);
        EXPECT_EQ(pacer.second_frames, 1u);
        // Blocking alone has no limit on operations; Delayed loads in bounded portions, one for
        // each frame.
        EXPECT_EQ(r.seen_limit.max_operations.has_value(), behavior != LoadBehavior::Blocking);
    }
}

// The time is three quarters of the frame interval: at 24 fps 41.67 ms gives 31.25 ms. Rates that
// are zero, negative, NaN or infinite give 0.
TEST(FrameRun, PreloadTimeLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(preload_nanos(24), 31'250'000);
    EXPECT_EQ(preload_nanos(0), 0);
    EXPECT_EQ(preload_nanos(-12), 0);
    EXPECT_EQ(preload_nanos(nan), 0);
    EXPECT_EQ(preload_nanos(std::numeric_limits<double>::infinity()), 0);
    // The interval of such a tiny rate does not fit in 64 bits, so the result stops at the largest
    // value instead of overflowing in the conversion.
    EXPECT_EQ(preload_nanos(1e-300), std::numeric_limits<std::int64_t>::max());
    // A time of 0 does not remove the limit on operations, which stays at 10,000.
    const auto limit = preload_limit(nan, LoadBehavior::Streaming);
    EXPECT_EQ(limit.max_operations, 10'000u);
    EXPECT_EQ(limit.time_limit, pennon_platform::Duration{0});
}

// spend returns true once the limit is reached, not only when it is passed: 2 of 3 leaves room,
// and the third operation ends it. Time works the same way, so exactly 10 ms of 10 is enough even
// with 99 operations left. A limit made by none never ends, whatever the time or the count.
TEST(ExecutionLimitTest, OperationsAndTime) {
    pennon_platform::ManualClock clock;
    auto limit = ExecutionLimit::bounded(3, std::chrono::milliseconds(10));
    EXPECT_FALSE(limit.spend(2));
    EXPECT_TRUE(limit.spend(1));
    auto timed = ExecutionLimit::bounded(100, std::chrono::milliseconds(10));
    clock.advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(timed.spend(1));
    auto none = ExecutionLimit::none();
    clock.advance(std::chrono::hours(1));
    EXPECT_FALSE(none.spend(1'000'000));
}

// Display objects of the phase tests: an id and the marks the phases read.
struct Obj {
    int id = 0;
    // Empty for an object without a parent. An orphan whose parent is set counts as back in the
    // display tree and is dropped from the orphans.
    pennon_gc::Gc<Obj> parent{};
    bool enter_mark = false;
    bool construct_mark = false;
    void trace(pennon_gc::Tracer& t) const { t.visit(parent); }
};
// The list keeps all scene objects alive, including an orphan that its manager has dropped.
struct Root {
    std::vector<pennon_gc::Gc<Obj>> all;
    OrphanManager orphans;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(all);
        t.visit(orphans);
    }
};

// Answers the phase runner from the marks on the objects and from the fields below, and records
// each piece of work with the object's id.
struct Phases : PhaseServices {
    Calls calls;
    FramePhase current = FramePhase::Idle;
    // These handles and those of local_queue are not traced, because Phases lives outside the
    // arena; the objects stay alive through Root::all.
    std::vector<pennon_gc::GcErased> children;
    std::vector<pennon_gc::GcErased> local_queue;
    bool set_up = true;
    bool swf9 = false;
    pennon_gc::Mutation* mc = nullptr;

    // payload gives a const pointer, and the cast is there so that take_enter_mark can clear its
    // flag. No handle is ever changed this way.
    static Obj& obj(pennon_gc::GcErased o) { return *const_cast<Obj*>(static_cast<const Obj*>(o.payload())); }
    std::string name(pennon_gc::GcErased o) { return std::to_string(obj(o).id); }
    bool has_parent(pennon_gc::GcErased o) override { return static_cast<bool>(obj(o).parent); }
    // This and the next answer are the same for every object, so in these tests the parent alone
    // decides whether an orphan is kept.
    bool created_by_script(pennon_gc::GcErased) override { return true; }
    bool kept_timeline_clip(pennon_gc::GcErased) override { return false; }
    FramePhase phase() const override { return current; }
    void set_phase(FramePhase p) override {
        current = p;
        // Indexed by the enum's value, so the names have to stay in the order of FramePhase.
        static const char* names[] = {"Enter", "Construct", "FrameScripts", "Exit", "Idle"};
        calls.push_back(std::string("phase ") + names[static_cast<int>(p)]);
    }
    std::vector<pennon_gc::GcErased> stage_children() override { return children; }
    // Reads and clears in one step, so an object marked once is entered once, even if the phases
    // run again.
    bool take_enter_mark(pennon_gc::GcErased o) override { return std::exchange(obj(o).enter_mark, false); }
    // Unlike the enter mark this one is left set, which is why object 1 is constructed again in
    // the second run.
    bool has_construct_mark(pennon_gc::GcErased o) override { return obj(o).construct_mark; }
    void enter_frame(pennon_gc::GcErased o) override { calls.push_back("enter " + name(o)); }
    void construct_frame(pennon_gc::GcErased o) override { calls.push_back("construct " + name(o)); }
    void run_frame_scripts(pennon_gc::GcErased o) override { calls.push_back("scripts " + name(o)); }
    void run_frame_scripts_if_changed(pennon_gc::GcErased o) override {
        calls.push_back("scripts if changed " + name(o));
    }
    void stage_run_frame_scripts() override { calls.push_back("stage scripts"); }
    bool avm2_set_up() override { return set_up; }
    void broadcast(std::string_view e) override { calls.push_back("broadcast " + std::string(e)); }
    // Takes from the front, so clips run in the order they were queued; an empty result ends the
    // runner's loop.
    std::optional<pennon_gc::GcErased> pop_local_script_clip() override {
        if (local_queue.empty()) return std::nullopt;
        auto c = local_queue.front();
        local_queue.erase(local_queue.begin());
        return c;
    }
    void run_local_frame_scripts(pennon_gc::GcErased c) override { calls.push_back("local scripts " + name(c)); }
    // Recorded even when the queue is already empty, so the list shows each time the runner asks
    // for it.
    void clear_local_script_queue() override {
        calls.push_back("local queue cleared");
        local_queue.clear();
    }
    void run_exit_frame_loads() override { calls.push_back("exit loads"); }
    void update_stage3d() override { calls.push_back("stage3d"); }
    void bump_picture_counter() override { calls.push_back("picture counter"); }
    // True stands for movies of version 9 and lower, where a goto leaves its work to the next
    // frame.
    bool goto_runs_next_frame(pennon_gc::GcErased) override { return swf9; }
    void mark_enter_work(pennon_gc::GcErased c) override { calls.push_back("mark enter work " + name(c)); }
};

// Stage children 1 (marked for enter and construct) and 2 (unmarked); orphans
// 3 (made by script) and 4 (re-parented under 1).
struct Scene {
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation&) { return Root{}; }};
    // Fills the children of p with handles into this arena, so the scene has to outlive every run
    // that uses p.
    Scene(Phases& p) {
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            // Ids start at 1 and positions at 0, so all[2] is object 3 and all[3] is object 4.
            for (int id = 1; id <= 4; ++id) root.all.push_back(mc.alloc<Obj>(Obj{id}));
            root.all[0].write(mc).enter_mark = true;
            root.all[0].write(mc).construct_mark = true;
            root.orphans.add(root.all[2].erase(), OrphanKind::MovieClip);
            root.orphans.add(root.all[3].erase(), OrphanKind::MovieClip);
            // The parent is set after the object was added, so the manager still lists it when the
            // phases begin and has to drop it during the run.
            root.all[3].write(mc).parent = root.all[0];
            p.children = {root.all[0].erase(), root.all[1].erase()};
        });
    }
};

// Within a phase orphans come before the stage children. Object 2 has no marks, so it is neither
// entered nor constructed, but its frame scripts still run because it is in the local queue.
TEST(FramePhases, AllPhasesInOrder) {
    Phases p;
    Scene scene(p);
    scene.arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        p.local_queue = {root.all[1].erase()};
        run_all_phases_avm2(mc, root.orphans, p);
        EXPECT_EQ(root.orphans.size(), 1u);  // the re-parented one was dropped
    });
    EXPECT_EQ(p.calls,
              (Calls{"phase Enter", "enter 3", "enter 1", "broadcast enterFrame", "phase Construct", "construct 3",
                     "construct 1", "broadcast frameConstructed", "phase FrameScripts", "scripts 3", "stage scripts",
                     "local scripts 2", "phase Exit", "broadcast exitFrame", "exit loads", "stage3d", "phase Idle"}));
    // The enter mark was taken; broadcasts wait for the machine.
    p.calls.clear();
    p.set_up = false;
    // Object 1 is no longer entered, since the first run took its mark, while orphan 3 is entered
    // each time without one. The local queue was drained before, so no local scripts appear.
    scene.arena.mutate([&](pennon_gc::Mutation& mc, Root& root) { run_all_phases_avm2(mc, root.orphans, p); });
    EXPECT_EQ(p.calls,
              (Calls{"phase Enter", "enter 3", "phase Construct", "construct 3", "construct 1", "phase FrameScripts",
                     "scripts 3", "stage scripts", "phase Exit", "exit loads", "stage3d", "phase Idle"}));
}

// The goto runs the construct, script and exit phases at once, without an enter phase, and then
// returns to the phase it was called from. Scripts run for the stage children first, where only
// changed ones count, then for the orphans and last for the removed objects.
TEST(FramePhases, AGotoInsideFrameScripts) {
    Phases p;
    Scene scene(p);
    scene.arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        p.current = FramePhase::FrameScripts;
        // Queued before the goto and cleared by it: "local scripts 2" must not show up in the
        // calls.
        p.local_queue = {root.all[1].erase()};
        // Object 2 is passed as removed but also stays a stage child here, so it appears both
        // under "scripts if changed" and under "scripts".
        const pennon_gc::GcErased removed[] = {root.all[1].erase()};
        run_inner_goto_frame(mc, root.orphans, p, removed, root.all[0].erase());
    });
    // Without this return the frame scripts still waiting in the outer run would go on in the
    // wrong phase.
    EXPECT_EQ(p.current, FramePhase::FrameScripts);
    EXPECT_TRUE(p.local_queue.empty());
    EXPECT_EQ(p.calls, (Calls{"local queue cleared", "phase Construct", "construct 3", "construct 1",
                              "broadcast frameConstructed", "phase FrameScripts", "picture counter",
                              "scripts if changed 1", "scripts if changed 2", "scripts 3", "scripts 2", "phase Exit",
                              "broadcast exitFrame", "exit loads", "phase FrameScripts"}));
    // Version 9 and lower: only the marks, the work waits for the next frame.
    p.calls.clear();
    p.swf9 = true;
    scene.arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        run_inner_goto_frame(mc, root.orphans, p, {}, root.all[0].erase());
    });
    // No phase change is recorded and nothing is constructed or broadcast; the clip given to the
    // goto is the one that is marked.
    EXPECT_EQ(p.calls, (Calls{"mark enter work 1"}));
}

}  // namespace
}  // namespace pennon_core::frame_run_test
