// What `new C(v)` makes before C's body runs (its prototype link, its hidden
// `__constructor__` and, before SWF 7, `constructor`), against an object a
// script builds by the general steps: members set one by one, then hidden
// or deleted through ASSetPropFlags. Each kind of prototype C may have,
// and one replaced after the op has made a few instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace new_instance_test {

namespace {

constexpr int kPasses = 5;

struct Prototype {
    const char* what;
    // Run before each pass: C's prototype as the pass finds it (pass in `i`).
    const char* set;
    // The reference object `o`'s prototype link: its value on top of the
    // stack, or none (the link deleted).
    const char* link;
};

const Prototype kPrototypes[] = {
    {"an object", "", R"(Push "C"
GetVariable
Push "prototype"
GetMember
)"},
    {"a number", R"(Push "C"
GetVariable
Push "prototype", 5
SetMember
)",
     "Push 5\n"},
    {"deleted", R"(Push 2, 0, "prototype", "C"
GetVariable
Push 4, "ASSetPropFlags"
CallFunction
Pop
Push "C"
GetVariable
Push "prototype"
Delete
Pop
)",
     nullptr},
    {"replaced from the third pass", R"(Push "i"
GetVariable
Push 2
Less2
If keep
Push "C"
GetVariable
Push "prototype", "pm", "other", 1
InitObject
SetMember
keep:
)",
     R"(Push "C"
GetVariable
Push "prototype"
GetMember
)"},
};

// The constructor C(v): this.v = v; its prototype's `pm` read through
// the instance.
const char* kClass = R"(DefineFunction "C" (v) {
Push "this"
GetVariable
Push "v", "v"
GetVariable
SetMember
}
Push "C"
GetVariable
Push "prototype"
GetMember
Push "pm", "proto"
SetMember
Push "has"
Push "Object"
GetVariable
Push "prototype"
GetMember
Push "hasOwnProperty"
GetMember
SetVariable
)";

// One `has` test of `name` on `o`, appended to the text on top of the stack.
std::string owns(const char* name) {
    return std::string("Push \",\", \"") + name +
           "\", \"o\"\nGetVariable\nPush 2, \"has\"\nGetVariable\nPush \"call\"\nCallMethod\nAdd2\nAdd2\n";
}

// Whether member `name` of `o` is strictly the value `other` pushes,
// appended likewise.
std::string same(const char* name, const std::string& other) {
    return std::string("Push \",\", \"o\"\nGetVariable\nPush \"") + name + "\"\nGetMember\n" + other +
           "StrictEquals\nAdd2\nAdd2\n";
}

// The trace of `o`: its enumerated keys, which of the three names it owns,
// its links' identities, a member through its prototype and instanceof.
std::string describe() {
    std::string s = R"(Push "t", ""
SetVariable
Push "o"
GetVariable
Enumerate2
keys:
StoreRegister 0
Push null
Equals2
If keysdone
Push "t", "t"
GetVariable
Push r:0, "+"
Add2
Add2
SetVariable
Jump keys
keysdone:
Push "t"
GetVariable
Push "|"
Add2
)";
    s += owns("__proto__") + owns("__constructor__") + owns("constructor");
    s += same("__proto__", "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\n");
    s += same("__constructor__", "Push \"C\"\nGetVariable\n");
    s += same("constructor", "Push \"C\"\nGetVariable\n");
    s += "Push \",\", \"o\"\nGetVariable\nPush \"pm\"\nGetMember\nAdd2\nAdd2\n";
    s += "Push \",\", \"o\"\nGetVariable\nPush \"C\"\nGetVariable\nInstanceOf\nAdd2\nAdd2\n";
    s += "Push \",\", \"o\"\nGetVariable\nPush \"v\"\nGetMember\nAdd2\nAdd2\nTrace\n";
    return s;
}

// kPasses passes, each running `make` (which sets `o`) after the
// prototype's change.
std::string passes(const Prototype& p, const std::string& make) {
    return std::string(kClass) + "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush " +
           std::to_string(kPasses) + "\nLess2\nNot\nIf done\n" + p.set + make + describe() +
           "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\n";
}

// `new C(i)` in one op.
std::string made_by_new() { return "Push \"o\", \"i\"\nGetVariable\nPush 1, \"C\"\nNewObject\nSetVariable\n"; }

// The same object by the general steps, `constructor` only before SWF 7.
std::string made_by_steps(const Prototype& p, int version) {
    std::string s = "Push \"o\", 0, \"Object\"\nNewObject\nSetVariable\n";
    if (p.link) {
        s += "Push \"o\"\nGetVariable\nPush \"__proto__\"\n" + std::string(p.link) + "SetMember\n";
    } else {
        // Its link made deletable, then deleted.
        s += "Push 2, 0, \"__proto__\", \"o\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";
        s += "Push \"o\"\nGetVariable\nPush \"__proto__\"\nDelete\nPop\n";
    }
    s += "Push \"o\"\nGetVariable\nPush \"__constructor__\", \"C\"\nGetVariable\nSetMember\n";
    const char* hidden = "__constructor__";
    if (version <= 6) {
        s += "Push \"o\"\nGetVariable\nPush \"constructor\", \"C\"\nGetVariable\nSetMember\n";
        hidden = "__constructor__,constructor";
    }
    s += std::string("Push 0, 1, \"") + hidden + "\", \"o\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\n";
    s += "CallFunction\nPop\nPush \"o\"\nGetVariable\nPush \"v\", \"i\"\nGetVariable\nSetMember\n";
    return s;
}

TEST(Avm1NewInstance, NewMakesWhatTheGeneralStepsMakeForEachPrototype) {
    for (const Prototype& p : kPrototypes) {
        SCOPED_TRACE(p.what);
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string v = ".version " + std::to_string(version) + "\n";
            const std::string expected = avm1_harness::traces_of_source(v + passes(p, made_by_steps(p, version)), 1);
            EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), kPasses) << expected;
            // The instance owns its link but when the prototype is deleted.
            EXPECT_NE(expected.find(p.link ? "|,true," : "|,false,"), std::string::npos) << expected;
            EXPECT_EQ(avm1_harness::traces_of_source(v + passes(p, made_by_new()), 1), expected);
        }
    }
}

}  // namespace

}  // namespace new_instance_test
