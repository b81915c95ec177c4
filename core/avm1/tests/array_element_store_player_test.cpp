// Element stores (`a[k] = v`) and push through the whole player: the keys,
// receivers and entries that the direct store into an array's run must leave
// to the general assignment, in each version's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"

namespace array_element_store_player_test {

namespace {

// Operands are pushed in reverse: the count or receiver is on top and the first element or
// argument just below, so 3, 2, 1, 3 makes [1,2,3]. Two values followed by "|" and two Add2 join
// as text from the right: 3 and 5 give "35|", never a sum of 8. The function makes its receivers
// anew on each call and deletes the setter "7" from Array.prototype, so the second call starts
// from the same state as the first. Leaving out that cleanup would let one call's changes leak
// into the next.
constexpr const char* kScript = R"(
; twice in a function: its body is decoded for its second call, whose ops
; take the direct paths
Push "run"
DefineFunction () {
; an array: a run element, negative, fractional, huge and string keys
Push "a", 3, 2, 1, 3
InitArray
SetVariable
Push "a"
GetVariable
Push 1, 9
SetMember
Push "a"
GetVariable
Push -1, 5
SetMember
Push "a"
GetVariable
Push 1.5, 6
SetMember
Push "a"
GetVariable
Push 4294967297, 7
SetMember
Push "a"
GetVariable
Push "2", 8
SetMember
Push "a"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "a"
GetVariable
Push "length"
GetMember
Push "a"
GetVariable
Push -1
GetMember
Push "|"
Add2
Add2
Push "a"
GetVariable
Push 1.5
GetMember
Push "|"
Add2
Add2
Push "a"
GetVariable
Push 4294967297
GetMember
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
; holes and growth
Push "b", 0
InitArray
SetVariable
Push "b"
GetVariable
Push 5, 1
SetMember
Push "b"
GetVariable
Push 2, 3
SetMember
Push "b"
GetVariable
Push 2, 4
SetMember
Push "b"
GetVariable
Push 1, "trace"
CallFunction
Pop
; length smaller then larger
Push "c", 4, 3, 2, 1, 4
InitArray
SetVariable
Push "c"
GetVariable
Push "length", 2
SetMember
Push "c"
GetVariable
Push 3, 9
SetMember
Push "c"
GetVariable
Push 1, 7
SetMember
Push "c"
GetVariable
Push 1, "trace"
CallFunction
Pop
Push "c"
GetVariable
Push "length", 6
SetMember
Push "c"
GetVariable
Push 0, 5
SetMember
Push "c"
GetVariable
Push "length"
GetMember
Push "c"
GetVariable
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
; a setter on the prototype named like an index
Push "seen"
DefineFunction (v) {
 Push "set "
 Push "v"
 GetVariable
 Add2
 Push 1, "trace"
 CallFunction
 Pop
}
SetVariable
Push "seen"
GetVariable
Push "seen"
GetVariable
Push "7", 3, "Array"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
Push "d", 0
InitArray
SetVariable
Push "d"
GetVariable
Push 7, 1
SetMember
Push "d"
GetVariable
Push "length"
GetMember
Push 1, "trace"
CallFunction
Pop
Push "Array"
GetVariable
Push "prototype"
GetMember
Push "7"
Delete
Pop
; an object receiver
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push 0, 1
SetMember
Push "o"
GetVariable
Push 1, 2
SetMember
Push "o"
GetVariable
Push 0, 5
SetMember
Push "o"
GetVariable
Push 0
GetMember
Push "o"
GetVariable
Push "length"
GetMember
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
; addProperty on an element, then a store
Push "e", 2, 1, 2
InitArray
SetVariable
Push "seen"
GetVariable
Push "seen"
GetVariable
Push "1", 3, "e"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "e"
GetVariable
Push 1, 6
SetMember
; a watcher on an element
Push "tenfold"
DefineFunction (p, o, n) {
 Push "n"
 GetVariable
 Push 10
 Multiply
 Return
}
SetVariable
Push "f", 2, 1, 2
InitArray
SetVariable
Push "tenfold"
GetVariable
Push "0", 2, "f"
GetVariable
Push "watch"
CallMethod
Pop
Push "f"
GetVariable
Push 0, 3
SetMember
; a read-only element (of an array without watchers)
Push "g", 2, 1, 2
InitArray
SetVariable
Push 4, "1", "g"
GetVariable
Push 3, "ASSetPropFlags"
CallFunction
Pop
Push "g"
GetVariable
Push 1, 8
SetMember
Push "f"
GetVariable
Push "g"
GetVariable
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
; push: on an array, on a read-only length, on an object
Push "p", 1, 1
InitArray
SetVariable
Push 2, 3, 2, "p"
GetVariable
Push "push"
CallMethod
Push "p"
GetVariable
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
Push 4, "length", "p"
GetVariable
Push 3, "ASSetPropFlags"
CallFunction
Pop
Push 4, 1, "p"
GetVariable
Push "push"
CallMethod
Push "p"
GetVariable
Push "length"
GetMember
Push "|"
Add2
Add2
Push "p"
GetVariable
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
Push "q", "length", 1, 1
InitObject
SetVariable
Push 5, "q"
GetVariable
Push 2, "Array"
GetVariable
Push "prototype"
GetMember
Push "push"
GetMember
Push "call"
CallMethod
Push "q"
GetVariable
Push 1
GetMember
Push "|"
Add2
Add2
Push 1, "trace"
CallFunction
Pop
}
SetVariable
Push 0, "run"
CallFunction
Pop
Push 0, "run"
CallFunction
Pop
)";

// Before SWF 7 undefined converts to "" in text.
std::vector<std::string> expected(std::uint8_t version) {
    // Of the versions run below, only 6 falls on the old side; 7, 8 and 10 expect the same lines.
    const bool old = version < 7;
    // Stands for one undefined element or member within a longer text; in version 6 the gap
    // between two commas is simply empty.
    const std::string u = old ? "" : "undefined";
    // One line per trace, in script order. Line two shows that odd keys leave the run alone:
    // length stays 3 after stores at -1 and 1.5, and 4294967297, which would be 1 if cut to 32
    // bits, has not replaced the 9 in line one. "65,7," is length 6 followed by the elements 5 and
    // 7. "30,21,2|" is f as 30,2 (3 times ten by the watcher) and then g still 1,2. In "43|1,3,2|"
    // push returns 4 while the read-only length stays 3. "25|" is push's new length 2 and the 5
    // stored at index 1.
    const std::vector<std::string> once = {
        "1,9,8",                                                          // run store, string key
        "35|6|7|",                                                        // length 3, -1, 1.5, 2^32 + 1 kept apart
        old ? ",,4,,,1" : "undefined,undefined,4,undefined,undefined,1",  // holes, growth
        "1,7," + u + ",9",                                                // past a shorter length
        "65,7," + u + ",9," + u + "," + u + "|",                          // a longer length
        "set 1",                                                          // the prototype's setter
        "0",                                                              // takes the store
        "5" + u + "|",                                                    // an object receiver
        "set 6",                                                          // an own setter on an element
        "30,21,2|",                                                       // watcher; read-only element
        "31,3,2|",                                                        // push of two
        "43|1,3,2|",                                                      // push on a read-only length
        "25|",                                                            // push on an object
    };
    // The second call must trace exactly what the first did, although its body now runs decoded; a
    // difference between the direct and general paths shows up in the second half.
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // A line added to the script needs its entry in the list above just once, at the matching
    // position.
    return twice;
}

class ElementStore : public ::testing::TestWithParam<int> {};

// Compares the whole list of traced lines, so a missing, extra or reordered line fails as well as
// a wrong value.
TEST_P(ElementStore, KeysReceiversAndEntries) {
    EXPECT_EQ(avm1_headless::traced_lines(kScript, {}, static_cast<std::uint8_t>(GetParam())),
              expected(static_cast<std::uint8_t>(GetParam())));
}

// These versions cover both sides of the change at 7; a version added here picks its expected
// texts by that same test.
INSTANTIATE_TEST_SUITE_P(Versions, ElementStore, ::testing::Values(6, 7, 8, 10));

}  // namespace

}  // namespace array_element_store_player_test
