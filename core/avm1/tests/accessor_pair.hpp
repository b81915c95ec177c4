#pragma once
// The accessor pair the change tables add to an object: sget reads `s`,
// sset stores "S" + its value there.

namespace avm1_accessor_pair {

inline constexpr const char* kAccessorPair = R"(DefineFunction "sget" () {
Push "this"
GetVariable
Push "s"
GetMember
Return
}
DefineFunction "sset" (v) {
Push "this"
GetVariable
Push "s", "S", "v"
GetVariable
Add2
SetMember
}
)";

}  // namespace avm1_accessor_pair
