// Event and EventDispatcher in the player, from haxe programs run through
// the harness: the event record, listener order and registration rules,
// re-dispatch, the frame events, closures that outlive the frame that made
// them, and the stage events through a tree built by script.
#include <gtest/gtest.h>

#include "harness_run.hpp"

namespace events_test {

namespace {

using flash_test::program;
using flash_test::run_harness;

TEST(FlashEvents, EventAndDispatcherRules) {
    const auto run = run_harness(program("PlayerEvents"), 3);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        R"([Event type="x" bubbles=true cancelable=false eventPhase=2])",
        "target true current true phase 2",
        "type null",
        // preventDefault only cancels a cancelable event.
        "prevented false true",
        // clone of a subclass that does not override it is a plain Event.
        "clone false k true false",
        // Priority first, then the order added; a second add of the same
        // function and phase keeps the first priority.
        "order 10,0a,0b,-3",
        "has u true will u true",
        "u calls 1 has u false",
        "has never false",
        "has null true",
        "dispatch true true",
        // An event dispatched before goes out as a clone.
        "first is r true second is r false target true",
        "stops first",
        "dispatch cancelled false",
        "null listener 2007 Error #2007: Parameter listener must be non-null.",
        "main done",
        // Registered twice, heard once per frame; the first frame's
        // enterFrame went out before the document existed.
        "frame frameConstructed true 2",
        "frame exitFrame true 2",
        "frame enterFrame true 2",
        "frame frameConstructed true 2",
        "frame exitFrame true 2",
        "frame enterFrame true 2",
        "frame frameConstructed true 2",
        "frame exitFrame true 2",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

// A full collection after every frame: the listener's captured variables
// (held through its scope chain) stay.
TEST(FlashEvents, ClosuresOutliveTheirFrameAcrossCollections) {
    for (const bool collect : {false, true}) {
        const auto run = run_harness(program("FrameClosures"), 4, collect);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<std::string> want = {
            "enterFrame 1 kept true 1,2,3,1",
            "enterFrame 2 kept true 1,2,3,1,2",
            "enterFrame 3 kept true 1,2,3,1,2,3",
        };
        EXPECT_EQ(run.traces, want) << "collect " << collect << "\n" << run.errors;
    }
}

// A tree built by script joins and leaves the stage: which objects hear
// "addedToStage" and "removedFromStage", in what order (+ joins, - leaves,
// @ the listener's object when it is not the target), each case twice.
TEST(FlashEvents, StageEventsThroughATreeReachTheirListenersInOrder) {
    const auto run = run_harness(program("StageEventOrder"), 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> want = {
        "none: ",
        "none again: ",
        "on the root: +root -root",
        "on the root again: +root -root",
        "on a leaf: +b1 -b1",
        "on a leaf again: +b1 -b1",
        "on two leaves: +a2 +q12 -a2 -q12",
        "on two leaves again: +a2 +q12 -a2 -q12",
        // A capture listener hears every object below it, not its own.
        "capture on the root: +a@root +a1@root +a2@root +b@root +b1@root +q@root +q1@root +q11@root +q12@root +q2@root "
        "-a@root -a1@root -a2@root -b@root -b1@root -q@root -q1@root -q11@root -q12@root -q2@root",
        "capture on the root again: +a@root +a1@root +a2@root +b@root +b1@root +q@root +q1@root +q11@root +q12@root "
        "+q2@root -a@root -a1@root -a2@root -b@root -b1@root -q@root -q1@root -q11@root -q12@root -q2@root",
        "capture on q: +a1 +q1@q +q11@q +q12@q +q2@q -a1 -q1@q -q11@q -q12@q -q2@q",
        "capture on q again: +a1 +q1@q +q11@q +q12@q +q2@q -a1 -q1@q -q11@q -q12@q -q2@q",
        // Listeners a handler gives objects the walk has not reached yet.
        "added by a handler: +a +b1 +q11 -a -b1 -q11",
        "added by a handler again: +a +b1 +q11 -a -b1 -q11",
        // From the next object on, the root's capture listener hears.
        "capture added by a handler: +a +a1@root +a2@root +b@root +b1@root +q@root +q1@root +q11@root +q12@root "
        "+q2@root -a@root -a -a1@root -a2@root -b@root -b1@root -q@root -q1@root -q11@root -q12@root -q2@root",
        "capture added by a handler again: +a@root +a +a1@root +a2@root +b@root +b1@root +q@root +q1@root +q11@root "
        "+q12@root +q2@root -a@root -a -a1@root -a2@root -b@root -b1@root -q@root -q1@root -q11@root -q12@root "
        "-q2@root",
        // b leaves the stage inside a's handler (b1 hears that), and the
        // walk still goes into b, which it had listed.
        "child removed by a handler: +a -b1 +b1 -a",
        "child removed by a handler again: +a -a",
        // b1 moves under q2, which the walk reaches after it.
        "child moved by a handler: +a -b1 +b1 +b1 -a -b1",
        "child moved by a handler again: +a +b1 -a -b1",
        "removed by a handler: +a -a",
        "removed by a handler again: +a -a",
        "weak on a leaf: +q11 -q11",
        "weak on a leaf again: +q11 -q11",
        "one of two removed: +q2 -q2",
        "one of two removed again: +q2 -q2",
        // The second round finds a1 in the subtree nothing listened in.
        "moved into the quiet subtree: +a1 -a1 +a1 -a1",
        // Only the first round: the stage's listener is removed after it.
        "capture on the stage: +root@stage +a@stage +a1@stage +a2@stage +b@stage +b1@stage +q@stage +q1@stage "
        "+q11@stage +q12@stage +q2@stage",
        "done",
    };
    EXPECT_EQ(run.traces, want) << run.errors;
}

}  // namespace

}  // namespace events_test
