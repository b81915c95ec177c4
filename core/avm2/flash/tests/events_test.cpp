// Event and EventDispatcher in the player, from haxe programs run through
// the harness: the event record, listener order and registration rules,
// re-dispatch, the frame events, and closures that outlive the frame that
// made them.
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

}  // namespace

}  // namespace events_test
