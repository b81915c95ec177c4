// Selection.setFocus on a clip of an AS2 movie, with the real machine: the
// roll events focus emulates for AVM1 content run at once, before the
// focus's own handlers and before the script goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/headless_script.hpp"
#include "core/loading/tests/headless.hpp"

namespace avm1_focus_actions_test {

namespace {

// Clips a and b with roll and focus handlers that trace; focus goes to a,
// then to b.
constexpr const char* kScript = R"(
Push 1, "a", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push 2, "b", 2, "_root"
GetVariable
Push "createEmptyMovieClip"
CallMethod
Pop
Push "a"
GetVariable
Push "onRollOver"
DefineFunction () {
 Push "a rollOver"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onRollOut"
DefineFunction () {
 Push "a rollOut"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onSetFocus"
DefineFunction () {
 Push "a setFocus"
 Trace
}
SetMember
Push "a"
GetVariable
Push "onKillFocus"
DefineFunction () {
 Push "a killFocus"
 Trace
}
SetMember
Push "b"
GetVariable
Push "onRollOver"
DefineFunction () {
 Push "b rollOver"
 Trace
}
SetMember
Push "b"
GetVariable
Push "onSetFocus"
DefineFunction () {
 Push "b setFocus"
 Trace
}
SetMember
Push "a"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Push "b"
GetVariable
Push 1, "Selection"
GetVariable
Push "setFocus"
CallMethod
Trace
Push "script ends"
Trace
Stop
End
)";

std::vector<std::string> run() { return avm1_headless::traced_lines(kScript, {}, 8, 2); }

}  // namespace

TEST(Avm1FocusActions, RollEventsOfAFocusChangeRunBeforeItsHandlers) {
    EXPECT_EQ(run(), (std::vector<std::string>{"a rollOver", "a setFocus", "true", "a rollOut", "b rollOver",
                                               "a killFocus", "b setFocus", "true", "script ends"}));
}

}  // namespace avm1_focus_actions_test
