// `super` preloaded into a register (or read by name) waits in the call's
// frame: super(...) calls the constructor found from `this` and the call's
// level, and any other read makes the object. Each case must trace what
// the same classes trace when every constructor makes its super object
// first (a read of the register at the body's start), in SWF 6, 7, 8 and 10,
// over constructions repeated so that the decoded paths run.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/registers_by_name.hpp"

namespace preloaded_super_test {

namespace {

struct Case {
    const char* what;
    // The constructors of C (extends B) and B (extends A), each with `this`
    // in r:1, `super` in r:2 and the parameter x in r:3.
    const char* c_body;
    const char* b_body;
    // Run before the third of four constructions of C.
    const char* between;
    // In the general trace (the last construction's own member by default).
    const char* marker = "31\nundefined\ntrue";
};

// super(x * 2), then this.c = x.
constexpr const char* kSuperCall = "Push r:3, 2\nMultiply\nPush 1, r:2, undefined\nCallMethod\nPop\n";
constexpr const char* kStoreC = "Push r:1, \"c\", r:3\nSetMember\n";
// super(x + 1) as an expression: its result traced.
constexpr const char* kSuperB =
    "Push r:3, 1\nAdd2\nPush 1, r:2, undefined\nCallMethod\nTrace\nPush r:1, \"b\", r:3\nSetMember\n";

const Case kCases[] = {
    {"three levels", kSuperCall, kSuperB, ""},
    {"no argument count on the stack but a text",
     "Push r:3, \"1\", r:2, undefined\nCallMethod\nPop\nPush r:1, \"c\", r:3\nSetMember\n", kSuperB, ""},
    {"more arguments than parameters", "Push 9, 8, r:3, 3, r:2, undefined\nCallMethod\nPop\n", kSuperB, ""},
    // Counts of every kind, read off the stack as the general call reads them.
    {"no argument", "Push 0, r:2, undefined\nCallMethod\nPop\n", kSuperB, ""},
    // (These take the caller's operands below as arguments too: the new object is not stored.)
    {"a count past the arguments", "Push r:3, 4, r:2, undefined\nCallMethod\nPop\n", kSuperB, "", "A 32\nmade"},
    {"a negative count", "Push r:3, -1, r:2, undefined\nCallMethod\nPop\n", kSuperB, "", "A 32\nmade"},
    {"a count not whole", "Push r:3, 1.5, r:2, undefined\nCallMethod\nPop\n", kSuperB, ""},
    {"a count from a register", "Push 1\nStoreRegister 4\nPop\nPush r:3, r:4, r:2, undefined\nCallMethod\nPop\n",
     kSuperB, ""},
    {"a count pushed apart from the call", "Push r:3, 1\nPush r:2, undefined\nCallMethod\nPop\n", kSuperB, ""},
    {"super stored in a global and called later",
     "Push \"kept\", r:2\nSetVariable\nPush r:3, 1, r:2, undefined\nCallMethod\nPop\n", kSuperB,
     "Push 40, 1, \"kept\"\nGetVariable\nPush undefined\nCallMethod\nTrace\n"},
    {"super returned by its constructor", "Push r:3, 1, r:2, undefined\nCallMethod\nPop\nPush r:2\nReturn\n", kSuperB,
     "", "A 32\nmade\n32\n31"},
    {"super equal to itself", "Push r:2, r:2\nStrictEquals\nTrace\nPush r:3, 1, r:2, undefined\nCallMethod\nPop\n",
     kSuperB, ""},
    {"typeof super", "Push r:2\nTypeOf\nTrace\nPush r:3, 1, r:2, undefined\nCallMethod\nPop\n", kSuperB, ""},
    {"a super method", "Push 0, r:2, \"m\"\nCallMethod\nTrace\nPush r:3, 1, r:2, undefined\nCallMethod\nPop\n", kSuperB,
     ""},
    {"a super method after the super call",
     "Push r:3, 1, r:2, undefined\nCallMethod\nPop\nPush 0, r:2, \"m\"\nCallMethod\nTrace\n", kSuperB, ""},
    {"the super constructor replaced between constructions", kSuperCall, kSuperB,
     "Push \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\", \"Other\"\nGetVariable\n"
     "SetMember\n",
     "Other 63"},
    {"the super constructor a getter", kSuperCall, kSuperB,
     "Push \"Other\"\nGetVariable\nPush 1, \"g\"\nDefineLocal\n"
     "Push null\nDefineFunction \"\" () {\nPush \"g\"\nGetVariable\nReturn\n}\n"
     "Push \"__constructor__\", 3, \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"addProperty\"\n"
     "CallMethod\nPop\n"},
    {"the super constructor deleted, __resolve in its place", kSuperCall, kSuperB,
     "Push \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\"\nDelete\nPop\n"
     "Push \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__resolve\"\n"
     "DefineFunction \"\" (k) {\nPush \"resolved \", \"k\"\nGetVariable\nAdd2\nTrace\nPush \"Other\"\nGetVariable\n"
     "Return\n}\nSetMember\n",
     "resolved o"},
    {"the super constructor a native", kSuperCall, kSuperB,
     "Push \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\", \"Array\"\nGetVariable\n"
     "SetMember\n"},
    {"the super constructor watched", kSuperCall, kSuperB,
     "Push null\nDefineFunction \"\" (p, o, v) {\nPush \"watched\"\nTrace\nPush \"v\"\nGetVariable\nReturn\n}\n"
     "Push \"__constructor__\", 2, \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"watch\"\nCallMethod\n"
     "Pop\nPush \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"__constructor__\", \"Other\"\nGetVariable\n"
     "SetMember\n",
     "watched\nOther 43"},
    {"the prototype replaced", kSuperCall, kSuperB,
     "Push \"C\"\nGetVariable\nPush \"prototype\", \"Other\"\nGetVariable\nPush \"prototype\"\nGetMember\n"
     "SetMember\n",
     "31\nundefined\nfalse"},
    {"the instance's prototype replaced before its super call",
     "Push r:1, \"__proto__\", \"Other\"\nGetVariable\nPush \"prototype\"\nGetMember\nSetMember\n"
     "Push r:3, 1, r:2, undefined\nCallMethod\nTrace\n",
     kSuperB, "", "31\nundefined\nfalse"},
    {"super of a constructor called as a method of another object", kSuperCall, kSuperB,
     "Push \"o\", 0\nInitObject\nSetVariable\nPush \"o\"\nGetVariable\nPush \"f\", \"C\"\nGetVariable\nSetMember\n"
     "Push 7, 1, \"o\"\nGetVariable\nPush \"f\"\nCallMethod\nPop\nPush \"o\"\nGetVariable\nPush \"a\"\nGetMember\n"
     "Trace\n"},
    {"super of a constructor called as a method of an instance", kSuperCall, kSuperB,
     "Push \"o\", 3, 1, \"C\"\nNewObject\nSetVariable\nPush 7, 1, \"o\"\nGetVariable\nPush \"constructor\"\n"
     "CallMethod\nPop\nPush \"o\"\nGetVariable\nPush \"a\"\nGetMember\nTrace\n"},
    {"garbage made in the middle",
     "Push 0\nStoreRegister 4\nPop\nloop:\nPush r:4, 3000\nLess2\nNot\nIf done\nPush 0\nInitObject\nPop\n"
     "Push r:4\nIncrement\nStoreRegister 4\nPop\nJump loop\ndone:\n"
     "Push r:3, 1, r:2, undefined\nCallMethod\nPop\n",
     kSuperB, ""},
};

// A(x): traces x and stores it; its prototype's m traces `this`'s members.
// Other(x) stores x as `o` and traces; both are DefineFunction bodies.
constexpr const char* kBase = R"(Push "_global"
GetVariable
Push "A"
DefineFunction "" (x) {
Push "A ", "x"
GetVariable
Add2
Trace
Push "this"
GetVariable
Push "a", "x"
GetVariable
SetMember
Push "made"
Return
}
SetMember
Push "A"
GetVariable
Push "prototype"
GetMember
Push "m"
DefineFunction "" () {
Push "m ", "this"
GetVariable
Push "a"
GetMember
Add2
Return
}
SetMember
Push "_global"
GetVariable
Push "Other"
DefineFunction "" (x) {
Push "Other ", "x"
GetVariable
Add2
Trace
Push "this"
GetVariable
Push "o", "x"
GetVariable
SetMember
}
SetMember
Push "Other"
GetVariable
Push "prototype"
GetMember
Push "m"
DefineFunction "" () {
Push "other m"
Return
}
SetMember
)";

// The body reading `this`, `super` and x by name where it pushes r:1, r:2
// and r:3: a Push split there, GetVariable of the name in its place.
std::string by_name(const std::string& body) {
    return avm1_registers_by_name::by_name(body, {{"r:1", "this"}, {"r:2", "super"}, {"r:3", "x"}});
}

enum class Shape { Function, Function2 };

// The class `name` extending `base`; `general`: its super object made at
// the body's start.
std::string klass(const std::string& name, const std::string& base, const std::string& body, Shape shape,
                  bool general) {
    const std::string head =
        shape == Shape::Function2
            ? "DefineFunction2 \"\" regs=5 flags=PreloadThis|PreloadSuper|SuppressArguments (r:3 x) {\n" +
                  std::string(general ? "Push r:2\nPop\n" : "") + body
            : "DefineFunction \"\" (x) {\n" + std::string(general ? "Push \"super\"\nGetVariable\nPop\n" : "") +
                  by_name(body);
    return "Push \"_global\"\nGetVariable\nPush \"" + name + "\"\n" + head + "}\nSetMember\nPush \"" + name +
           "\"\nGetVariable\nPush \"" + base + "\"\nGetVariable\nExtends\n";
}

std::string movie(const Case& c, Shape shape, bool general) {
    std::string s = kBase + klass("B", "A", c.b_body, shape, general) +
                    klass("C", "B", std::string(c.c_body) + kStoreC, shape, general);
    for (int n = 0; n < 4; ++n) {
        if (n == 2) s += c.between;
        s += "Push \"p\", " + std::to_string(n * 10 + 1) + ", 1, \"C\"\nNewObject\nSetVariable\n";
        for (const char* m : {"a", "b", "c", "o"})
            s += "Push \"p\"\nGetVariable\nPush \"" + std::string(m) + "\"\nGetMember\nTrace\n";
        s += "Push \"p\"\nGetVariable\nPush \"A\"\nGetVariable\nInstanceOf\nTrace\n";
    }
    return s;
}

TEST(Avm1PreloadedSuper, EveryUseTracesWhatTheSuperObjectMadeFirstTraces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        avm1_harness::expect_same_traces(movie(c, Shape::Function2, false), movie(c, Shape::Function2, true),
                                         {c.marker});
    }
}

// The same bodies as DefineFunction, `super` read by name (the registers a
// DefineFunction lacks left out).
TEST(Avm1PreloadedSuper, SuperByNameTracesWhatTheSuperObjectMadeFirstTraces) {
    for (const Case& c : kCases) {
        if (std::string(c.c_body).find("StoreRegister") != std::string::npos) continue;
        SCOPED_TRACE(c.what);
        avm1_harness::expect_same_traces(movie(c, Shape::Function, false), movie(c, Shape::Function, true), {c.marker});
    }
}

}  // namespace

}  // namespace preloaded_super_test
