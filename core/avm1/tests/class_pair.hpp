#pragma once
// Two classes for method tests: B extends A, and `n` is "from A" on A's
// prototype, "from B" on B's and "own" on the instance `o` of B, so that a
// frame given the wrong level or receiver reads another `n`.

namespace avm1_class_pair {

inline constexpr const char* kClassPair = R"(Push "_global"
GetVariable
Push "A"
DefineFunction "" () {
}
SetMember
Push "A"
GetVariable
Push "prototype"
GetMember
Push "n", "from A"
SetMember
Push "_global"
GetVariable
Push "B"
DefineFunction "" () {
}
SetMember
Push "B"
GetVariable
Push "A"
GetVariable
Extends
Push "B"
GetVariable
Push "prototype"
GetMember
Push "n", "from B"
SetMember
Push "o", 0, "B"
NewObject
SetVariable
Push "o"
GetVariable
Push "n", "own"
SetMember
)";

}  // namespace avm1_class_pair
