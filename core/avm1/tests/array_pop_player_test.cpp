// Array.prototype.pop through the whole player: its edges as a movie's
// script meets them, and arrays of both element layouts emptied by pop and
// grown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"

namespace array_pop_player_test {

namespace {

// Each part traces what pop gave, then what the object holds.
constexpr const char* kScript = R"(
; [].pop(): undefined, the length stays 0
Push "e", 0
InitArray
SetVariable
Push 0, "e"
GetVariable
Push "pop"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "e"
GetVariable
Push "length"
GetMember
Push 1, "trace"
CallFunction
Pop
; a length set past the elements: the hole at the end goes
Push "a", 2, 1, 0, 3
InitArray
SetVariable
Push "a"
GetVariable
Push "length", 5
SetMember
Push 0, "a"
GetVariable
Push "pop"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push 1, "trace"
CallFunction
Pop
; an element of the prototype at the hole is not what pop gives
Push "b", 2, 1, 0, 3
InitArray
SetVariable
Push "b"
GetVariable
Push 2
Delete
Pop
Push "Array"
GetVariable
Push "prototype"
GetMember
Push 2, 7
SetMember
Push 0, "b"
GetVariable
Push "pop"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "b"
GetVariable
Push "length"
GetMember
Push " "
Add2
Push "b"
GetVariable
Push 2
GetMember
Add2
Push 1, "trace"
CallFunction
Pop
Push "Array"
GetVariable
Push "prototype"
GetMember
Push 2
Delete
Pop
; Array.prototype.pop.call on a plain object: the last element goes, the length stays
Push "c", 0, "a", 1, "b", "length", 2, 3
InitObject
SetVariable
Push "c"
GetVariable
Push 1
Push "Array"
GetVariable
Push "prototype"
GetMember
Push "pop"
GetMember
Push "call"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "c"
GetVariable
Push "length"
GetMember
Push " "
Add2
Push "c"
GetVariable
Push 1
GetMember
Add2
Push 1, "trace"
CallFunction
Pop
; watchers on the last index and on length are not called
Push "seen"
DefineFunction (p, o, n) {
 Push "watched "
 Push "p"
 GetVariable
 Add2
 Push 1, "trace"
 CallFunction
 Pop
 Push "n"
 GetVariable
 Return
}
SetVariable
Push "w", 2, 1, 0, 3
InitArray
SetVariable
Push "seen"
GetVariable
Push "2", 2, "w"
GetVariable
Push "watch"
CallMethod
Pop
Push "seen"
GetVariable
Push "length", 2, "w"
GetVariable
Push "watch"
CallMethod
Pop
Push 0, "w"
GetVariable
Push "pop"
CallMethod
Push 1, "trace"
CallFunction
Pop
Push "w"
GetVariable
Push 1, "trace"
CallFunction
Pop
; 3000 pushes, a slice of them (its length after its elements), both
; emptied by pop down to one element, then pushed to again
Push "big", 0
InitArray
SetVariable
Push "i", 0
SetVariable
fill:
Push "i"
GetVariable
Push 3000
Less2
Not
If filled
Push "i"
GetVariable
Push 1, "big"
GetVariable
Push "push"
CallMethod
Pop
Push "i", "i"
GetVariable
Increment
SetVariable
Jump fill
filled:
Push "s", 0, 1, "big"
GetVariable
Push "slice"
CallMethod
SetVariable
drain:
Push "big"
GetVariable
Push "length"
GetMember
Push 1
Greater
Not
If drained
Push 0, "big"
GetVariable
Push "pop"
CallMethod
Pop
Jump drain
drained:
Push "s"
GetVariable
Push "length"
GetMember
Push 1
Greater
Not
If slice_drained
Push 0, "s"
GetVariable
Push "pop"
CallMethod
Pop
Jump drained
slice_drained:
Push "x", 1, "big"
GetVariable
Push "push"
CallMethod
Pop
Push "y", 1, "s"
GetVariable
Push "push"
CallMethod
Pop
Push "big"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "s"
GetVariable
Push 1, "trace"
CallFunction
Pop
)";

// The objects e, a, b, c and w are independent, but the part for b puts 7 on Array.prototype at
// index 2 and must delete it again, or later arrays would show it through their holes. The last
// part fills big with 0 to 2999, takes a slice of it, and pops each while its length is above 1.
// Only element 0 is left, so the push that follows must land at index 1 of an array that was once
// long.
TEST(ArrayPopInThePlayer, EdgesAndEmptyingBothLayouts) {
    // Each pair is what pop gave and then what is left. For a, 0,1,2 with its length set to 5, pop
    // takes the hole at index 4 and gives undefined; the length becomes 4, so the joined text ends
    // in one hole at index 3. For b, index 2 is deleted, so pop gives undefined rather than the
    // prototype's 7, and only the later read of b[2] finds the 7. For c, "b" is removed from index
    // 1 while the length stays 2.
    const std::vector<std::string> want = {
        "undefined", "0",                // []
        "undefined", "0,1,2,undefined",  // length 5, then 4
        "undefined", "2 7",              // the prototype's 7 shows through after, not from pop
        "b",         "2 undefined",      // a plain object keeps its length
        "2",         "0,1",              // no watcher called
        "0,x",       "0,y",              // emptied to one element, then pushed to
    };
    // Comparing the whole list also proves what must not happen: a watcher that ran would trace a
    // "watched" line between the expected ones, and the vectors would differ in size.
    EXPECT_EQ(avm1_headless::traced_lines(kScript), want);
}

}  // namespace

}  // namespace array_pop_player_test
