// Construction of AS2 classes (`new Q(x, y, m)`, whose constructor calls
// `super(x, y)` and stores members on `this`): a loop warms the
// constructors' reads of `this` and of their parameters by name, their super
// call and their stores of new members, then something each of those must
// give way to happens in the middle (a setter or a watcher appears, `this`
// or a parameter is shadowed, set, deleted, `arguments` read). Each pass
// must trace what the same pass traces through constructors run once each
// (their own bodies, cold, each with a local scope of its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/avm1/tests/accessor_pair.hpp"
#include "core/avm1/tests/harness_traces.hpp"

namespace construction_test {

namespace {

constexpr int kPasses = 8;
constexpr int kChangeAt = 5;

// What happens on pass kChangeAt: `script` runs before the pass's
// constructions (assembler text); `in_ctor`, inside P's constructor before
// its stores, from then on (the global `f` is set).
struct Change {
    const char* what;
    std::string script;
    const char* in_ctor;
};

// The global `sset`/`sget` pair added as the accessor `name` of the prototype
// of the global class `holder`.
std::string setter_on_prototype(const char* name, const char* holder) {
    return std::string("Push \"sset\"\nGetVariable\nPush \"sget\"\nGetVariable\nPush \"") + name + "\", 3, \"" +
           holder + "\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"addProperty\"\nCallMethod\nPop\n";
}

const Change kChanges[] = {
    {"setter on the class's prototype", setter_on_prototype("ma", "P") + setter_on_prototype("mb", "P"), ""},
    {"setter on the subclass's prototype", setter_on_prototype("ma", "Q"), ""},
    {"setter at the end of the chain", setter_on_prototype("mm", "Object"), ""},
    {"watcher on the receiver", "",
     R"(Push "P"
GetVariable
Push "watcher"
GetMember
Push "mb", 2, "this"
GetVariable
Push "watch"
CallMethod
Pop
)"},
    {"watcher on the prototype",
     R"(Push "P"
GetVariable
Push "watcher"
GetMember
Push "ma", 2, "P"
GetVariable
Push "prototype"
GetMember
Push "watch"
CallMethod
Pop
)",
     ""},
    {"this set by name", "", R"(Push "this", "other"
GetVariable
SetVariable
)"},
    {"parameter set by name", "", R"(Push "x", "set"
SetVariable
)"},
    {"parameter shadowed by var", "", R"(Push "y", "var"
DefineLocal
)"},
    {"parameter deleted", "", R"(Push "x"
Delete2
Pop
)"},
    {"arguments read", "", R"(Push "x", "arguments"
GetVariable
Push "length"
GetMember
SetVariable
)"},
    {"this shadowed by with", "", R"(Push "w"
GetVariable
With {
Push "y", "this"
GetVariable
Push "a"
GetMember
SetVariable
}
)"},
    {"super replaced", R"(Push "Q"
GetVariable
Push "prototype"
GetMember
Push "__constructor__", "R"
GetVariable
SetMember
)",
     ""},
};

// P(x, y): this.ma = x; this.mb = y, after the change's part (from pass
// kChangeAt). `tag` makes a body of its own; with it, the body defines a
// local first (a local scope at each call).
std::string p_body(const Change& c, const std::string& tag) {
    std::string s = tag.empty() ? "" : "Push \"t_" + tag + "\", 0\nDefineLocal\n";
    s += "Push \"f\"\nGetVariable\nNot\nIf plain" + tag + "\n" + c.in_ctor + "plain" + tag + ":\n";
    s += R"(Push "this"
GetVariable
Push "ma", "x"
GetVariable
SetMember
Push "this"
GetVariable
Push "mb", "y"
GetVariable
SetMember
)";
    return s;
}

// Q(x, y, m): super(x); this.mm = m (P's y missing from its arguments).
std::string q_body(const std::string& tag) {
    std::string s = tag.empty() ? "" : "Push \"t_" + tag + "\", 0\nDefineLocal\n";
    return s + R"(Push "x"
GetVariable
Push 1, "super"
GetVariable
Push undefined
CallMethod
Pop
Push "this"
GetVariable
Push "mm", "m"
GetVariable
SetMember
)";
}

// The classes P and Q (Q extends P) under the names `p` and `q`, and what
// the changes use.
std::string classes(const Change& c, const std::string& tag, const std::string& p, const std::string& q) {
    return "DefineFunction \"" + p + "\" (x, y) {\n" + p_body(c, tag) + "}\nDefineFunction \"" + q +
           "\" (x, y, m) {\n" + q_body(tag) + "}\nPush \"" + q + "\"\nGetVariable\nPush \"" + p +
           "\"\nGetVariable\nExtends\n";
}

// The shared part: the accessor functions (sget, sset), the objects the
// changes name and R (a replacement super constructor).
std::string prelude() {
    return R"(Push "f", false
SetVariable
Push "x", "gx"
SetVariable
Push "other"
Push 0, "Object"
NewObject
SetVariable
Push "w"
Push "this", "other"
GetVariable
Push "a", "wa", 2
InitObject
SetVariable
Push "other"
GetVariable
Push "a", "oa"
SetMember
)" + std::string(avm1_accessor_pair::kAccessorPair) +
           R"(DefineFunction "R" (x, y) {
Push "this"
GetVariable
Push "ma", "r"
SetMember
}
)";
}

// The watcher the changes use, on the class.
std::string methods(const std::string& p) {
    return "Push \"" + p + R"("
GetVariable
Push "watcher"
DefineFunction "" (n, o, v) {
Push "w:"
Push "v"
GetVariable
Add2
Return
}
SetMember
)";
}

// The pass's trace of a new `q` and a new `p` (pass number in `i`), their
// members read by names made as the pass runs, which no entry keeps (so no
// read observes the prototypes for the constructors' entries).
std::string pass_trace(const std::string& p, const std::string& q) {
    return "Push \"o\", 2, 1, \"i\"\nGetVariable\nPush 3, \"" + q + "\"\nNewObject\nSetVariable\n" +
           "Push \"k\", \"i\"\nGetVariable\nPush 1, 2, \"" + p + "\"\nNewObject\nSetVariable\n" + R"(Push "o"
GetVariable
Push "m", "a"
Add2
GetMember
Push ","
Add2
Push "o"
GetVariable
Push "m", "b"
Add2
GetMember
Add2
Push ","
Add2
Push "o"
GetVariable
Push "m", "m"
Add2
GetMember
Add2
Push ";"
Add2
Push "k"
GetVariable
Push "m", "a"
Add2
GetMember
Add2
Push ","
Add2
Push "k"
GetVariable
Push "m", "b"
Add2
GetMember
Add2
Push ","
Add2
Push "other"
GetVariable
Push "m", "a"
Add2
GetMember
Add2
Trace
)";
}

std::string change_script(const Change& c, int pass) {
    return pass == kChangeAt ? c.script + "Push \"f\", true\nSetVariable\n" : std::string();
}

// Warm: one P and Q, run in a loop of kPasses.
std::string warm(const Change& c) {
    std::string s = prelude() + classes(c, "", "P", "Q") + methods("P");
    s += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush " + std::to_string(kPasses) +
         "\nLess2\nNot\nIf done\n";
    s += "Push \"i\"\nGetVariable\nPush " + std::to_string(kChangeAt) + "\nEquals2\nNot\nIf same\n" +
         change_script(c, kChangeAt) + "same:\n";
    s += pass_trace("P", "Q");
    s += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\n";
    return s;
}

// Cold: each pass its own P and Q (a body of its own, run once), the
// change made again on each from pass kChangeAt.
std::string cold(const Change& c) {
    std::string s = prelude();
    for (int i = 0; i < kPasses; ++i) {
        const std::string tag = std::to_string(i), p = "P" + tag, q = "Q" + tag;
        s += classes(c, tag, p, q) + methods(p);
        s += "Push \"P\", \"" + p + "\"\nGetVariable\nSetVariable\nPush \"Q\", \"" + q +
             "\"\nGetVariable\nSetVariable\n";
        s += "Push \"i\", " + tag + "\nSetVariable\n" + change_script(c, i >= kChangeAt ? kChangeAt : i);
        s += pass_trace(p, q);
    }
    return s;
}

TEST(Avm1Construction, ChangesAfterWarmUpAreSeenAsColdConstructorsSeeThem) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string v = ".version " + std::to_string(version) + "\n";
            const std::string expected = avm1_harness::traces_of_source(v + cold(c), 1);
            // Every pass traced, the first one as plain construction gives it.
            EXPECT_EQ(expected.rfind("0,", 0), 0u) << expected;
            EXPECT_NE(expected.find(",2;1,0,"), std::string::npos) << expected;
            EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), kPasses) << expected;
            EXPECT_EQ(avm1_harness::traces_of_source(v + warm(c), 1), expected);
        }
    }
}

// Classes by plain names and by names holding "super" or "arguments"
// (which new, like a path, takes by the general lookup), each of which
// stores its own tag and argument; `o` holds L as its K.
std::string named_classes() {
    std::string s;
    for (const char* c : {"K", "superK", "argumentsK", "L"})
        s += std::string("DefineFunction \"") + c + "\" (x) {\nPush \"this\"\nGetVariable\nPush \"v\", \"" + c +
             ":\", \"x\"\nGetVariable\nAdd2\nSetMember\n}\n";
    return s + "Push \"o\"\nPush \"K\", \"L\"\nGetVariable\nPush 1\nInitObject\nSetVariable\n";
}

// `new` of the name and argument on top of the stack, its member traced.
const char* kNewTraced = "NewObject\nPush \"v\"\nGetMember\nTrace\n";

TEST(Avm1Construction, OneNewOpGivenNamesOfEachKindConstructsAsSeparateOps) {
    const char* names[] = {"K", "o.K", "K", "superK", "K", "argumentsK", "K", "L", "o.K", "K"};
    std::string list, apart;
    for (const char* n : names) {
        list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
        apart += std::string("Push 7, 1, \"") + n + "\"\n" + kNewTraced;
    }
    // One op: the names read from an array, each by its index.
    std::string loop = "Push \"names\", " + list + ", " + std::to_string(std::size(names)) + "\nInitArray\n";
    loop += R"(SetVariable
Push "i", 0
SetVariable
top:
Push "i"
GetVariable
Push )" + std::to_string(std::size(names)) +
            R"(
Less2
Not
If done
Push 7, 1, "names"
GetVariable
Push "i"
GetVariable
GetMember
)" + std::string(kNewTraced) +
            "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\n";
    for (const int version : {6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        // The array literal lists the names last first.
        std::string reversed;
        for (size_t i = std::size(names); i-- > 0;)
            reversed += std::string(reversed.empty() ? "" : ", ") + "\"" + names[i] + "\"";
        std::string one = loop;
        one.replace(one.find(list), list.size(), reversed);
        const std::string v = ".version " + std::to_string(version) + "\n" + named_classes();
        const std::string expected = avm1_harness::traces_of_source(v + apart, 1);
        // (A path is no variable's path to new: "o.K" names nothing.)
        EXPECT_EQ(expected, "K:7\nundefined\nK:7\nsuperK:7\nK:7\nargumentsK:7\nK:7\nL:7\nundefined\nK:7\n");
        EXPECT_EQ(avm1_harness::traces_of_source(v + one, 1), expected);
    }
}

}  // namespace

}  // namespace construction_test
