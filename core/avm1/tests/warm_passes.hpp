#pragma once
// The loop the member-read tests warm their entries with: a function "run"
// sums `o.v` forty times a pass (the read a statement of numbers makes) and
// traces each pass's sum, six passes; `change` runs after each pass's trace,
// so reads warmed by the first passes meet whatever it alters.
#include <string>

namespace avm1_warm_passes {

// The function and its call, to follow a program that made `o` and its `v`.
inline std::string six_passes_of_o_v(const std::string& change) {
    return std::string(R"(DefineFunction2 "run" regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper () {
Push "o"
GetVariable
StoreRegister 1
Pop
Push 0
StoreRegister 4
Pop
pass:
Push 0
StoreRegister 2
Pop
Push 0
StoreRegister 3
Pop
top:
Push r:2, 40
Less2
Not
If done
Push r:3, r:1, "v"
GetMember
Add2
StoreRegister 3
Pop
Push r:2
Increment
StoreRegister 2
Pop
Jump top
done:
Push r:3
Trace
)") + change +
           R"(Push r:4
Increment
StoreRegister 4
Pop
Push r:4, 6
Less2
If pass
}
Push 0, "run"
CallFunction
Pop
)";
}

}  // namespace avm1_warm_passes
