// getTimer's nudge through the whole player: a loop spinning on the clock in
// one update sees it move, while a few readings a frame never add up.
#include <string>

#include <gtest/gtest.h>

#include "core/avm1/tests/harness_traces.hpp"

namespace {

// `reads` readings in each of 40 frames; traces the sum over frames of the
// last reading less the first (the harness's clock stands within a frame).
std::string nudged_ms(int reads) {
    const std::string source = R"(.version 8
Push "n", 0
SetVariable
Push "sum", 0
SetVariable
Push "_root"
GetVariable
Push "onEnterFrame"
DefineFunction "" () {
GetTime
StoreRegister 0
Pop
Push 1
StoreRegister 1
Pop
top:
Push r:1, )" + std::to_string(reads) +
                               R"(
Less2
Not
If done
GetTime
StoreRegister 2
Pop
Push r:1
Increment
StoreRegister 1
Pop
Jump top
done:
Push "sum", "sum"
GetVariable
Push r:2, r:0
Subtract
Add2
SetVariable
Push "n", "n"
GetVariable
Increment
SetVariable
Push "n"
GetVariable
Push 40
Equals2
Not
If out
Push "sum"
GetVariable
Trace
out:
}
SetMember
)";
    return avm1_harness::traces_of_source(source, 45);
}

TEST(Avm1TimerReadings, OnlyManyReadingsWithinOneUpdateMoveTheClock) {
    struct Case {
        int reads;
        const char* traced;
    };
    // Readings 20, 25, 30, ... of one update each add 1 ms: 2 a frame for
    // 25, 5 for 40; two a frame (80 in all) add none.
    for (const Case c : {Case{2, "0\n"}, Case{19, "0\n"}, Case{25, "80\n"}, Case{40, "200\n"}})
        EXPECT_EQ(nudged_ms(c.reads), c.traced) << c.reads << " readings a frame";
}

}  // namespace
