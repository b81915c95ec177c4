/*
 * Runs an ActionQueue against a recording runner and compares the calls it makes with an expected
 * list, so the tests pin down both which actions run and in what order. The clips are plain
 * structs whose flags the runner hands back as answers, which lets a test choose a branch by the
 * fields it sets. Root keeps the queue and the clips in one garbage-collected arena. Actions are
 * queued inside arena.mutate, run_actions empties the queue, and the recorded strings are checked
 * afterwards.
 */
#include "core/frame/action_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gc/arena.hpp"

namespace pennon_core::action_queue_test {
namespace {

using Calls = std::vector<std::string>;

// Holds no handles, so gc_leaf stands in place of a trace method. The tests fill it by position
// (id, avm2, unloaded, pending_unload, has_object, version), so a field added or moved in the
// middle silently changes their cases.
struct Clip {
    int id = 0;
    bool avm2 = false;
    bool unloaded = false;
    bool pending_unload = false;
    bool has_object = true;
    std::uint8_t version = 8;
    static constexpr bool gc_leaf = true;
};

// Both members are visited, so a clip stays alive through either one; QueuedHandlesAreTraced
// relies on the queue alone being enough.
struct Root {
    ActionQueue queue;
    std::vector<pennon_gc::Gc<Clip>> clips;
    void trace(pennon_gc::Tracer& t) const {
        t.visit(queue);
        t.visit(clips);
    }
};

// Stores the text itself as the action bytes. The end is set to the text's length, so text_of can
// turn the code back into the same words in the recorded calls.
ActionCode code_named(std::string text) {
    ActionCode c;
    c.entire_data = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
    c.end = text.size();
    return c;
}
std::string text_of(const ActionCode& c) { return std::string(c.data().begin(), c.data().end()); }

struct Runner : ActionRunner {
    Calls calls;
    // Null unless a test wants an action to queue another one while the queue is being run;
    // later_clip must then be set too.
    ActionQueue* queue = nullptr;
    pennon_gc::Gc<Clip> later_clip;
    bool prototype_fails = false;

    // The cast is unchecked, so a handle given to the runner's clip questions must point to a
    // Clip. This is why the tests use a Clip even as the constructor object.
    static const Clip& clip(pennon_gc::GcErased c) { return *static_cast<const Clip*>(c.payload()); }
    static std::string id(pennon_gc::GcErased c) { return std::to_string(clip(c).id); }
    bool clip_is_avm2(pennon_gc::GcErased c) override { return clip(c).avm2; }
    bool clip_unloaded(pennon_gc::GcErased c) override { return clip(c).unloaded; }
    bool clip_pending_unload(pennon_gc::GcErased c) override { return clip(c).pending_unload; }
    // The mark flag becomes a suffix, so the expected lists also show that normal actions pass it
    // and that initialize and construct events do not.
    void run_stack_frame(pennon_gc::GcErased c, std::string_view name, const ActionCode& code, bool mark) override {
        calls.push_back(id(c) + " " + std::string(name) + " " + text_of(code) + (mark ? " marked" : ""));
        // A frame action that queues an initialize action of another clip.
        if (text_of(code) == "queue init" && queue)
            queue->queue(
                0, QueuedAction{InitializeAction{code_named("init"), "[MovieClip initialize]"}, later_clip.erase()});
    }
    void run_method(pennon_gc::GcErased c, pennon_gc::GcErased, std::string_view name,
                    std::span<const ScriptValue> args) override {
        calls.push_back(id(c) + " method " + std::string(name) + " " + std::to_string(args.size()));
    }
    void notify_listeners(pennon_gc::GcErased c, std::string_view l, std::string_view m,
                          std::span<const ScriptValue>) override {
        calls.push_back(id(c) + " notify " + std::string(l) + "." + std::string(m));
    }
    void begin_construct(pennon_gc::GcErased c) override { calls.push_back(id(c) + " [Construct]"); }
    void end_construct() override { calls.push_back("end"); }
    // Recorded before the failure is returned, so a throwing getter still leaves "prototype" in
    // the list.
    std::expected<ScriptValue, ScriptError> get_prototype(pennon_gc::GcErased) override {
        calls.push_back("prototype");
        if (prototype_fails) return std::unexpected(ScriptError{"getter threw"});
        return ScriptValue{std::string("proto")};
    }
    // The clip serves as its own script object; with has_object false the runner reports none,
    // which ends a construct early.
    std::optional<pennon_gc::GcErased> clip_object(pennon_gc::GcErased c) override {
        if (!clip(c).has_object) return std::nullopt;
        return c;
    }
    std::uint8_t swf_version(pennon_gc::GcErased c) override { return clip(c).version; }
    void define(pennon_gc::GcErased, std::string_view name, const ScriptValue&, std::uint8_t attrs) override {
        calls.push_back("define " + std::string(name) + " " + std::to_string(attrs));
    }
    void run_child_frame(const ActionCode& code) override { calls.push_back("[Actions] " + text_of(code)); }
    void exec_constructor(pennon_gc::GcErased, pennon_gc::GcErased) override { calls.push_back("new"); }
};

class ActionQueueTest : public ::testing::Test {
protected:
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation&) { return Root{}; }};
    // Also puts the clip in root.clips, so it lives on whether or not an action still refers to
    // it.
    pennon_gc::Gc<Clip> add(pennon_gc::Mutation& mc, Root& root, Clip c) {
        auto g = mc.alloc<Clip>(c);
        root.clips.push_back(g);
        return g;
    }
    // The two flags are exceptions to the drop rule: unload lets an action run on an unloaded
    // clip, keep on one whose unload is pending.
    static QueuedAction normal(pennon_gc::Gc<Clip> c, std::string text, bool unload = false, bool keep = false) {
        return QueuedAction{NormalAction{code_named(std::move(text)), "[MovieClip action]"}, c.erase(), unload, keep};
    }
};

// The construct action at priority 1 runs before both actions at 2, though it was queued last. The
// first of those then queues an initialize action at 0, which overtakes "second". A loop that
// finished one priority before looking again would run "second" first.
TEST_F(ActionQueueTest, PriorityIsChosenAgainAfterEveryAction) {
    Runner r;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        auto a = add(mc, root, Clip{1});
        r.later_clip = add(mc, root, Clip{2});
        r.queue = &root.queue;
        root.queue.queue(2, normal(a, "queue init"));
        root.queue.queue(2, normal(a, "second"));
        // Without a constructor each event runs as a stack frame of its own, in list order, and no
        // begin or end is recorded.
        root.queue.queue(
            1, QueuedAction{ConstructAction{std::nullopt, {code_named("ev1"), code_named("ev2")}}, a.erase()});
        run_actions(root.queue, r);
        EXPECT_TRUE(root.queue.empty());
    });
    EXPECT_EQ(r.calls, (Calls{"1 [Construct] ev1", "1 [Construct] ev2", "1 [MovieClip action] queue init marked",
                              "2 [MovieClip initialize] init", "1 [MovieClip action] second marked"}));
}

// Three of the seven actions are dropped: the plain ones on the unloaded and the pending clip, and
// the listener notice on the unloaded clip. Clip 3 is unloaded as well, but its avm2 flag exempts
// it, so both its action and its method call run.
TEST_F(ActionQueueTest, DropRule) {
    Runner r;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        auto gone = add(mc, root, Clip{1, false, true});
        auto pending = add(mc, root, Clip{2, false, false, true});
        auto as3 = add(mc, root, Clip{3, true, true});
        root.queue.queue(2, normal(gone, "dropped"));
        root.queue.queue(2, normal(gone, "unload", true));
        root.queue.queue(2, normal(pending, "dropped"));
        root.queue.queue(2, normal(pending, "kept", false, true));
        root.queue.queue(2, normal(as3, "as3"));
        root.queue.queue(2, QueuedAction{MethodAction{as3.erase(), "onData", {ScriptValue{1.0}}}, as3.erase()});
        root.queue.queue(2, QueuedAction{NotifyListenersAction{"Stage", "onResize", {}}, gone.erase()});
        run_actions(root.queue, r);
    });
    EXPECT_EQ(r.calls, (Calls{"1 [MovieClip action] unload marked", "2 [MovieClip action] kept marked",
                              "3 [MovieClip action] as3 marked", "3 method onData 1"}));
}

// Version 6 also defines "constructor", version 7 only "__constructor__". The events run between
// the prototype and the constructor call. A clip without an object and a failing prototype getter
// both skip straight to "end", so every construct that begins is also ended.
TEST_F(ActionQueueTest, ConstructWithAConstructor) {
    struct Case {
        Clip clip;
        bool prototype_fails;
        Calls expected;
    };
    const Case cases[] = {
        {Clip{6, false, false, false, true, 6},
         false,
         {"6 [Construct]", "prototype", "define __proto__ 3", "[Actions] ev", "define __constructor__ 1",
          "define constructor 1", "new", "end"}},
        {Clip{7, false, false, false, true, 7},
         false,
         {"7 [Construct]", "prototype", "define __proto__ 3", "[Actions] ev", "define __constructor__ 1", "new",
          "end"}},
        {Clip{8, false, false, false, false, 8}, false, {"8 [Construct]", "prototype", "end"}},
        {Clip{9, false, false, false, true, 9}, true, {"9 [Construct]", "prototype", "end"}},
    };
    for (const Case& c : cases) {
        Runner r;
        r.prototype_fails = c.prototype_fails;
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            auto clip = add(mc, root, c.clip);
            auto ctor = add(mc, root, Clip{99});
            root.queue.queue(1, QueuedAction{ConstructAction{ctor.erase(), {code_named("ev")}}, clip.erase()});
            run_actions(root.queue, r);
        });
        EXPECT_EQ(r.calls, c.expected);
    }
}

TEST_F(ActionQueueTest, QueuedHandlesAreTraced) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        // Allocated directly and not through add, so the queued action holds the only handle to
        // it.
        auto c = mc.alloc<Clip>(Clip{1});
        root.queue.queue(2, normal(c, "x"));
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 1u);
    Runner r;
    arena.mutate([&](pennon_gc::Mutation&, Root& root) { run_actions(root.queue, r); });
    // Running the action took the last handle out of the queue, so this collection frees the clip.
    // A count of 1 here would mean the queue keeps finished actions alive.
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 0u);
    EXPECT_EQ(r.calls.size(), 1u);
}

}  // namespace
}  // namespace pennon_core::action_queue_test
