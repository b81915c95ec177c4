// Construction through three levels of AS2 classes (R extends Q extends P,
// each constructor calling super(...) and storing members on `this`) in
// both shapes compilers give (DefineFunction with `super` by name,
// DefineFunction2 with `this` and `super` preloaded): a loop warms `new`
// and the super calls, then something either must give way to happens in
// the middle (the super constructor replaced by a native, a getter, a
// number or nothing, deleted and set again at another place, the class by
// a native, its prototype replaced or deleted and made again, a constructor
// returning a value or storing `__resolve`, the instance's prototype
// replaced before its super call). Each pass must trace what the same pass traces through
// classes run once each (their bodies cold, each with a local scope of its
// own, so that their calls take the general steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace construction_frames_test {

namespace {

constexpr int kPasses = 8;
constexpr int kChangeAt = 5;

enum class Shape { Function, Function2 };

// What happens on pass kChangeAt: `script` runs before the pass's
// constructions; `in_p` and `in_q` (by shape), inside P's and Q's
// constructors before their stores, from then on (the global `f` is set).
struct Change {
    const char* what;
    std::string script;
    const char* in_p;
    const char* in_q_function;
    const char* in_q_function2;
};

// P.prototype = {t: "np"}.
const std::string kNewPrototype =
    "Push \"P\"\nGetVariable\nPush \"prototype\", \"t\", \"np\", 1\nInitObject\nSetMember\n";

// Q.prototype.__constructor__ = (value pushed by `push`).
std::string super_constructor_set(const std::string& push) {
    return "Push \"Q\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\"\n" + push + "SetMember\n";
}

// ASSetPropFlags(obj, name, 0, 7) of the global `obj`, or of its
// prototype: its flags cleared, so that the entry may be deleted.
std::string unprotected(const std::string& obj, const std::string& name) {
    return "Push 7, 0, \"" + name + "\", \"" + obj + "\"\nGetVariable\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";
}
std::string unprotected_member(const std::string& obj, const std::string& name) {
    return "Push 7, 0, \"" + name + "\", \"" + obj +
           "\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";
}

const Change kChanges[] = {
    {"nothing", "", "", "", ""},
    {"super constructor a native", super_constructor_set("Push \"Object\"\nGetVariable\n"), "", "", ""},
    {"super constructor a getter", R"(Push null, "gp"
GetVariable
Push "__constructor__", 3, "Q"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
)",
     "", "", ""},
    {"super constructor deleted", R"(Push "Q"
GetVariable
Push "prototype"
GetMember
Push "__constructor__"
Delete
Pop
)",
     "", "", ""},
    {"super constructor a number", super_constructor_set("Push 3\n"), "", "", ""},
    {"class a native", R"(Push "P", "Array"
GetVariable
SetVariable
)",
     "", "", ""},
    {"prototype replaced", kNewPrototype, "", "", ""},
    {"constructor returns a value", "", "Push 5\nReturn\n", "", ""},
    {"class's prototype deleted and made again", unprotected("P", "prototype") + R"(Push "P"
GetVariable
Push "prototype"
Delete
Pop
)" + kNewPrototype,
     "", "", ""},
    {"super constructor deleted and set again", unprotected_member("Q", "__constructor__") + R"(Push "Q"
GetVariable
Push "prototype"
GetMember
Push "__constructor__"
Delete
Pop
)" + super_constructor_set("Push \"P\"\nGetVariable\n"),
     "", "", ""},
    {"constructor stores __resolve", "", R"(Push "this"
GetVariable
Push "__resolve", "gr"
GetVariable
SetMember
)",
     "", ""},
    {"instance's prototype replaced before the super call", "", "", R"(Push "this"
GetVariable
Push "__proto__", "P"
GetVariable
Push "prototype"
GetMember
SetMember
)",
     R"(Push r:1, "__proto__", "P"
GetVariable
Push "prototype"
GetMember
SetMember
)"},
};

// The part of a body run from the change on (the global `f` set).
std::string changed_part(const char* part, const std::string& tag, const char* label) {
    const std::string l = std::string(label) + tag;
    return "Push \"f\"\nGetVariable\nNot\nIf " + l + "\n" + part + l + ":\n";
}

// this.runs += letter, with `this` read as the shape reads it (by name or
// from register 1): which constructors ran, in order.
std::string runs(const std::string& self, const char* letter) {
    const std::string push_this = self == "this" ? "Push \"this\"\nGetVariable\n" : "Push " + self + "\n";
    return push_this + "Push \"runs\"\n" + push_this + "Push \"runs\"\nGetMember\nPush \"" + letter +
           "\"\nAdd2\nSetMember\n";
}

// P(x, y): this.ma = x; this.mb = y. Q(x, y, m): super(x, y); this.mq = m.
// R(x): super(x, 7, x); this.mr = x. `tag` makes bodies of their own.
std::string classes(Shape shape, const Change& c, const std::string& tag, const std::string& p, const std::string& q,
                    const std::string& r) {
    // A cold body defines a local first, its name made as it runs (so that
    // no body keeps its locals in registers): its calls take the general
    // steps.
    const std::string mark = tag.empty() ? "" : "Push \"t_\", \"" + tag + "\"\nAdd2\nPush 0\nDefineLocal\n";
    std::string s;
    if (shape == Shape::Function) {
        s += "DefineFunction \"" + p + "\" (x, y) {\n" + mark + runs("this", "p") + changed_part(c.in_p, tag, "p") +
             R"(Push "this"
GetVariable
Push "ma", "x"
GetVariable
SetMember
Push "this"
GetVariable
Push "mb", "y"
GetVariable
SetMember
}
)";
        s += "DefineFunction \"" + q + "\" (x, y, m) {\n" + mark + runs("this", "q") +
             changed_part(c.in_q_function, tag, "q") +
             R"(Push "y"
GetVariable
Push "x"
GetVariable
Push 2, "super"
GetVariable
Push undefined
CallMethod
Pop
Push "this"
GetVariable
Push "mq", "m"
GetVariable
SetMember
}
)";
        s += "DefineFunction \"" + r + "\" (x) {\n" + mark + runs("this", "r") + R"(Push "x"
GetVariable
Push 7, "x"
GetVariable
Push 3, "super"
GetVariable
Push undefined
CallMethod
Pop
Push "this"
GetVariable
Push "mr", "x"
GetVariable
SetMember
}
)";
    } else {
        s += "DefineFunction2 \"" + p +
             "\" regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x, r:3 y) {\n" + mark +
             runs("r:1", "p") + changed_part(c.in_p, tag, "p") + R"(Push r:1, "ma", r:2
SetMember
Push r:1, "mb", r:3
SetMember
}
)";
        s += "DefineFunction2 \"" + q +
             "\" regs=6 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x, r:4 y, r:5 m) {\n" + mark +
             runs("r:1", "q") + changed_part(c.in_q_function2, tag, "q") + R"(Push r:4, r:3, 2, r:2, undefined
CallMethod
Pop
Push r:1, "mq", r:5
SetMember
}
)";
        s += "DefineFunction2 \"" + r + "\" regs=4 flags=PreloadThis|SuppressArguments|PreloadSuper (r:3 x) {\n" +
             mark + runs("r:1", "r") + R"(Push r:3, 7, r:3, 3, r:2, undefined
CallMethod
Pop
Push r:1, "mr", r:3
SetMember
}
)";
    }
    s += "Push \"" + q + "\"\nGetVariable\nPush \"" + p + "\"\nGetVariable\nExtends\n";
    s += "Push \"" + r + "\"\nGetVariable\nPush \"" + q + "\"\nGetVariable\nExtends\n";
    s += "Push \"" + p + "\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"t\", \"p\"\nSetMember\n";
    return s;
}

// The getter the changes use, and what the change script starts from.
std::string prelude() {
    return R"(Push "f", false
SetVariable
DefineFunction "gp" () {
Push "P"
GetVariable
Return
}
DefineFunction "gr" (n) {
Push "res"
Return
}
)";
}

// The members of the global `obj` traced: read by names made as the pass
// runs, which no entry keeps.
std::string members(const std::string& obj) {
    std::string s = "Push \"" + obj + ":\"\n";
    for (const char* m : {"ma", "mb", "mq", "mr", "t", "runs"}) {
        s += "Push \"" + obj + "\"\nGetVariable\nPush \"" + std::string(1, m[0]) + "\", \"" + std::string(m + 1) +
             "\"\nAdd2\nGetMember\nAdd2\nPush \",\"\nAdd2\n";
    }
    return s + "Push \"" + obj + "\"\nGetVariable\nPush \"P\"\nGetVariable\nInstanceOf\nAdd2\nPush \";\"\nAdd2\n";
}

// The pass's trace of a new R, Q and P (pass number in `i`), under names
// that differ from the classes' in any case.
std::string pass_trace(const std::string& p, const std::string& q, const std::string& r) {
    std::string s = "Push \"o\", \"i\"\nGetVariable\nPush 1, \"" + r + "\"\nNewObject\nSetVariable\n";
    s += "Push \"n\", 2, 1, \"i\"\nGetVariable\nPush 3, \"" + q + "\"\nNewObject\nSetVariable\n";
    s += "Push \"k\", \"i\"\nGetVariable\nPush 1, 2, \"" + p + "\"\nNewObject\nSetVariable\n";
    return s + members("o") + members("n") + "Add2\n" + members("k") + "Add2\nTrace\n";
}

std::string change_script(const Change& c, int pass) {
    return pass == kChangeAt ? c.script + "Push \"f\", true\nSetVariable\n" : std::string();
}

// Warm: one P, Q and R, run in a loop of kPasses.
std::string warm(Shape shape, const Change& c) {
    std::string s = prelude() + classes(shape, c, "", "P", "Q", "R");
    s += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush " + std::to_string(kPasses) +
         "\nLess2\nNot\nIf done\n";
    s += "Push \"i\"\nGetVariable\nPush " + std::to_string(kChangeAt) + "\nEquals2\nNot\nIf same\n" +
         change_script(c, kChangeAt) + "same:\n";
    s += pass_trace("P", "Q", "R");
    s += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\n";
    return s;
}

// Cold: each pass its own P, Q and R (bodies of their own, run once, put
// under the global names), the change made again on each from pass
// kChangeAt.
std::string cold(Shape shape, const Change& c) {
    std::string s = prelude();
    for (int i = 0; i < kPasses; ++i) {
        const std::string tag = std::to_string(i), p = "P" + tag, q = "Q" + tag, r = "R" + tag;
        s += classes(shape, c, tag, p, q, r);
        for (const std::string* n : {&p, &q, &r})
            s += "Push \"" + n->substr(0, 1) + "\", \"" + *n + "\"\nGetVariable\nSetVariable\n";
        s += "Push \"i\", " + tag + "\nSetVariable\n" + change_script(c, i >= kChangeAt ? kChangeAt : i);
        s += pass_trace("P", "Q", "R");
    }
    return s;
}

TEST(Avm1ConstructionFrames, ChangesAfterWarmUpAreSeenAsColdClassesSeeThem) {
    for (const Shape shape : {Shape::Function, Shape::Function2}) {
        SCOPED_TRACE(shape == Shape::Function ? "DefineFunction" : "DefineFunction2");
        for (const Change& c : kChanges) {
            SCOPED_TRACE(c.what);
            for (const int version : {6, 7, 8, 10}) {
                // DefineFunction2 comes with SWF 7.
                if (shape == Shape::Function2 && version < 7) continue;
                SCOPED_TRACE(version);
                const std::string v = ".version " + std::to_string(version) + "\n";
                const std::string expected = avm1_harness::traces_of_source(v + cold(shape, c), 1);
                // Every pass traced; the first one's three objects whole.
                EXPECT_EQ(expected.rfind("o:0,7,0,0,p,", 0), 0u) << expected;
                EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), kPasses) << expected;
                EXPECT_EQ(avm1_harness::traces_of_source(v + warm(shape, c), 1), expected);
            }
        }
    }
}

}  // namespace

}  // namespace construction_frames_test
