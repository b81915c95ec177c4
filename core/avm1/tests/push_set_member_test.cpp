// `Push r, name, value` (or `Push name, value` over the receiver) then
// SetMember (`this.x = x`, `o.x = 1`) as one op, against the same store with
// its value pushed apart (`Push r, name`, `Push value`, SetMember: the ops
// one by one), for each kind of receiver,
// name and value: new members, own members, setters, watchers, read-only
// entries, clips, arrays, primitives, the prototype link, waiting and
// missing registers. Each store runs four times on a fresh receiver made the
// same way, so that the later ones meet warmed entries.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace push_set_member_test {

namespace {

// show(o): o's enumerable entries in order, then o.x, o.q, o.length and
// o._x.
const char* kShow = R"(DefineFunction2 "show" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:3 o) {
Push "o:"
StoreRegister 2
Pop
Push r:3
Enumerate2
next:
StoreRegister 1
Push null
Equals2
If done
Push r:2, r:1, "=", r:3, r:1
GetMember
Add2
Add2
Push ","
Add2
Add2
StoreRegister 2
Pop
Jump next
done:
Push r:2, "|", r:3, "x"
GetMember
Add2
Add2
Push "|", r:3, "q"
GetMember
Add2
Add2
Push "|", r:3, "length"
GetMember
Add2
Add2
Push "|", r:3, "_x"
GetMember
Add2
Add2
Trace
}
)";

struct Case {
    const char* what;
    // Defines what `make` uses; runs once.
    std::string setup;
    // Leaves the receiver on the stack.
    std::string make;
    // The register holding the receiver, the name and the value, as the
    // store's Push writes them.
    std::string base, name, value;
    // In the general program's trace.
    const char* marker;
    // Pushes the store's `v` (else the pass's number and a half).
    std::string arg = "";
};

// The store's function: (r:2 o, r:3 v), `arguments` preloaded in r:1 (so
// that it waits), regs=5; `fused` writes the operands as one Push, `on_top`
// pushes the receiver by a Push of its own before them. It returns what the
// store left on the stack (nothing: undefined), which the pass traces.
std::string store_fn(const Case& c, bool fused, bool on_top) {
    const std::string base = on_top ? "Push " + c.base + "\nPush " : "Push " + c.base + ", ";
    const std::string push = fused ? base + c.name + ", " + c.value + "\n" : base + c.name + "\nPush " + c.value + "\n";
    return "DefineFunction2 \"st\" regs=5 flags=PreloadArguments|SuppressThis|SuppressSuper (r:2 o, r:3 v) {\n" + push +
           "SetMember\nReturn\n}\n";
}

std::string program(const Case& c, bool fused, bool on_top) {
    std::string s = std::string("ConstantPool \"x\" \"pooled\"\n") + kShow + c.setup + store_fn(c, fused, on_top);
    for (int i = 0; i < 4; ++i)
        s += c.make + "StoreRegister 0\nPop\n" + (c.arg.empty() ? "Push " + std::to_string(i) + ".5\n" : c.arg) +
             "Push r:0, 2, \"st\"\nCallFunction\nTrace\nPush r:0, 1, \"show\"\nCallFunction\nPop\n";
    return s;
}

const char* kNewC = "Push 0, \"C\"\nNewObject\n";
const char* kDefineC = "DefineFunction \"C\" () {\n}\n";
const char* kNewObject = "Push 0, \"Object\"\nNewObject\n";

// C.prototype.x through a setter that traces and keeps the value as y.
const std::string kSetterOnC = std::string(kDefineC) + R"(DefineFunction "getx" () {
Push "got"
}
DefineFunction "setx" (v) {
Push "set:", "v"
GetVariable
Add2
Trace
Push "this"
GetVariable
Push "y", "v"
GetVariable
SetMember
}
Push "setx"
GetVariable
Push "getx"
GetVariable
Push "x", 3, "C"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
)";

// A receiver watched on x: the watcher traces and stores 10 more.
const std::string kWatched = std::string(R"(DefineFunction "w" (p, old, nv) {
Push "watch:", "nv"
GetVariable
Add2
Trace
Push "nv"
GetVariable
Push 10
Add2
Return
}
)");
const std::string kMakeWatched =
    std::string(kNewObject) +
    "StoreRegister 0\nPop\nPush \"w\"\nGetVariable\nPush \"x\", 2, r:0, \"watch\"\nCallMethod\nPop\nPush r:0\n";

// A receiver whose own x is read-only.
const std::string kMakeReadOnly =
    std::string(kNewObject) +
    "StoreRegister 0\nPop\nPush r:0, \"x\", 1\nSetMember\nPush 4, \"x\", r:0, 3, \"ASSetPropFlags\"\nCallFunction\n"
    "Pop\nPush r:0\n";

// A receiver that already holds x and q.
const std::string kMakeHolding = std::string(kNewObject) +
                                 "StoreRegister 0\nPop\nPush r:0, \"q\", \"held\"\nSetMember\nPush r:0, \"x\", 0\n"
                                 "SetMember\nPush r:0\n";

const char* kMakeArray = "Push 0, \"Array\"\nNewObject\n";
const char* kMakeClip = "Push \"_root\"\nGetVariable\n";

// A prototype with q, stored as the receiver's link.
const std::string kDefineP = std::string(kNewObject) +
                             "StoreRegister 0\nPop\nPush r:0, \"q\", \"fromP\"\nSetMember\n"
                             "Push \"P\", r:0\nSetVariable\n";

TEST(Avm1PushSetMember, TheStoreAsOneOpIsTheStoreOfItsOps) {
    const Case cases[] = {
        {"new member, register value", kDefineC, kNewC, "r:2", "\"x\"", "r:3", "x=0.5,"},
        {"new member, integer", kDefineC, kNewC, "r:2", "\"x\"", "7", "x=7,"},
        {"new member, double", kDefineC, kNewC, "r:2", "\"x\"", "2.25", "x=2.25,"},
        {"new member, pooled text", kDefineC, kNewC, "r:2", "\"x\"", "c:1", "x=pooled,"},
        {"pooled name", kDefineC, kNewC, "r:2", "c:0", "r:3", "x=1.5,"},
        {"other spelling", kDefineC, kNewC, "r:2", "\"X\"", "r:3", "X=1.5,"},
        {"own member stored over", "", kMakeHolding, "r:2", "\"x\"", "r:3", "x=2.5,q=held,"},
        {"setter on the prototype", kSetterOnC, kNewC, "r:2", "\"x\"", "r:3", "set:0.5"},
        {"watcher", kWatched, kMakeWatched, "r:2", "\"x\"", "r:3", "watch:3.5"},
        {"read-only own", "", kMakeReadOnly, "r:2", "\"x\"", "r:3", "|1|"},
        {"array's member", "", kMakeArray, "r:2", "\"x\"", "r:3", "x=1.5,"},
        {"array's length", "", kMakeArray, "r:2", "\"length\"", "2", "|2|"},
        {"decimal name", kDefineC, kNewC, "r:2", "\"0\"", "r:3", "0=2.5,"},
        {"the prototype link", kDefineC + kDefineP, kNewC, "r:2", "\"__proto__\"", "r:3", "|fromP|",
         "Push \"P\"\nGetVariable\n"},
        {"the prototype link made a text", kDefineC + kDefineP, kNewC, "r:2", "\"__proto__\"", "c:1", "o:"},
        {"an object as value", kDefineC + kDefineP, kNewC, "r:2", "\"x\"", "r:3", "x=[object Object],",
         "Push \"P\"\nGetVariable\n"},
        {"clip's position", "", kMakeClip, "r:2", "\"_x\"", "r:3", "|3.5\n"},
        {"clip's variable", "", kMakeClip, "r:2", "\"x\"", "r:3", "x=3.5"},
        {"number receiver", "", "Push 5\n", "r:2", "\"x\"", "r:3", "o:"},
        {"undefined receiver", "", "Push undefined\n", "r:2", "\"x\"", "r:3", "o:"},
        {"waiting arguments as value", kDefineC, kNewC, "r:2", "\"x\"", "r:1", "x=[object Object],0.5,"},
        {"waiting arguments as receiver", kDefineC, kNewC, "r:1", "\"x\"", "r:3", "o:"},
        {"value past the registers", kDefineC, kNewC, "r:2", "\"x\"", "r:9", "x="},
        {"receiver past the registers", kDefineC, kNewC, "r:9", "\"x\"", "r:3", "o:"},
        {"the receiver as its own value", kDefineC, kNewC, "r:2", "\"q\"", "r:2", "q=[object Object],"},
    };
    for (const Case& c : cases)
        for (const bool on_top : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on_top ? ", receiver on top" : ", receiver in the Push"));
            avm1_harness::expect_same_traces(program(c, true, on_top), program(c, false, on_top), {c.marker});
        }
}

// A constructor's new members, its prototype given a setter of one of them
// after the entry proved there was none: the later objects call it.
TEST(Avm1PushSetMember, ASetterAddedAfterTheStoresWarmedIsCalled) {
    const auto run = [](bool fused) {
        const std::string x = fused ? "Push r:1, \"x\", r:2\n" : "Push r:1, \"x\"\nPush r:2\n";
        std::string s = std::string(kShow) +
                        "DefineFunction2 \"C\" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {\n" +
                        x + "SetMember\n}\n";
        for (int i = 0; i < 6; ++i) {
            if (i == 3) s += kSetterOnC.substr(std::string(kDefineC).size());
            s += "Push " + std::to_string(i) + ", 1, \"C\"\nNewObject\nPush 1, \"show\"\nCallFunction\nPop\n";
        }
        return s;
    };
    avm1_harness::expect_same_traces(run(true), run(false), {"x=2,", "set:3"});
}

}  // namespace

}  // namespace push_set_member_test
