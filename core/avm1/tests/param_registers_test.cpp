// A DefineFunction's named parameters read from registers where its body
// only reads them, against the same reads by name: each case calls f four
// times, and bodies that reach the parameters otherwise (eval, with,
// closures, calls through a parameter, stores, deletes, global registers)
// must read what their local scope holds.
#include <gtest/gtest.h>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace param_registers_test {

namespace {

struct BodyCase {
    const char* what;
    // DefineFunction "f" (n, m) { ... } and what else the movie needs first.
    const char* setup;
    const char* body;
    // The trace of f("p" + i, i) for i = 0..3, with "@" for "p" + i and "#" for i.
    const char* result;
};

constexpr BodyCase kBodies[] = {
    {"reads only", "", R"(Push "n"
 GetVariable
 Push "m"
 GetVariable
 Add2
 Return)",
     "@#"},
    {"a read by a computed name", "", R"(Push "n", ""
 Add2
 GetVariable
 Push "m"
 GetVariable
 Add2
 Return)",
     "@#"},
    {"a jump onto the GetVariable of a read", "", R"(Push "n", true
 If named
 Push "m"
named:
 GetVariable
 Return)",
     "@"},
    {"a parameter named as a timeline variable", R"(n = "root's";)", R"(Push "_root"
 GetVariable
 Push "n"
 GetMember
 Push "n"
 GetVariable
 Add2
 Return)",
     "root's@"},
    {"a with body on an object holding the name", R"(o = new Object(); o.n = "o's";)", R"(Push "o"
 GetVariable
 With {
  Push "n"
  GetVariable
  Return
 })",
     "o's"},
    {"a closure reading the parameter", "", R"(DefineFunction "" () {
  Push "n"
  GetVariable
  Return
 }
 Push 0
 StackSwap
 Push undefined
 CallMethod
 Return)",
     "@"},
    {"a store of the parameter", "", R"(Push "n", "n"
 GetVariable
 Push "+"
 Add2
 SetVariable
 Push "n"
 GetVariable
 Return)",
     "@+"},
    {"a delete of the parameter", R"(n = "root's";)", R"(Push "n"
 Delete2
 Pop
 Push "n"
 GetVariable
 Return)",
     "root's"},
    {"a global register beside the parameters", "", R"(Push r:1, "n"
 GetVariable
 Add2
 Return)",
     "g1@"},
    {"arguments beside the parameters", "", R"(Push "arguments"
 GetVariable
 Push 0
 GetMember
 Push "n"
 GetVariable
 Add2
 Return)",
     "@@"},
};

// (The stores into `g` and the global register run before the loop.)
std::string movie_of(int version, const BodyCase& c) {
    return ".version " + std::to_string(version) + "\n" + (*c.setup ? avm1_twin::compile(c.setup) : "") +
           "Push \"g1\"\nStoreRegister 1\nPop\n" + "DefineFunction \"f\" (n, m) {\n " + c.body + "\n}\n" +
           avm1_twin::compile(R"(for (var i = 0; i < 4; i++) trace(f("p" + i, i));)");
}

std::string expected_of(const BodyCase& c) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        std::string line = c.result;
        for (size_t at = line.find_first_of("@#"); at != std::string::npos; at = line.find_first_of("@#", at)) {
            const std::string v = line[at] == '@' ? "p" + std::to_string(i) : std::to_string(i);
            line.replace(at, 1, v);
            at += v.size();
        }
        out += line + "\n";
    }
    return out;
}

TEST(Avm1ParamRegisters, EveryBodyReadsWhatItsLocalScopeHolds) {
    for (const BodyCase& c : kBodies) {
        for (const int version : {7, 8}) {
            SCOPED_TRACE(std::string(c.what) + ", SWF " + std::to_string(version));
            EXPECT_EQ(avm1_harness::traces_of_source(movie_of(version, c), 1), expected_of(c));
        }
    }
}

// One DefineFunction run under two constant pools: each function reads the
// parameter its own pool names (a block decoded for one pool is not the
// other's).
TEST(Avm1ParamRegisters, TheSameBodyUnderTwoPoolsReadsEachPoolsName) {
    constexpr const char* kMovie = R"(.version 8
Push "k", 0
SetVariable
top:
Push "k"
GetVariable
Push 2
Less2
Not
If end
Push "k"
GetVariable
If second
ConstantPool "n" "m"
Jump define
second:
ConstantPool "m" "n"
define:
DefineFunction "f" (n, m) {
 Push c:0
 GetVariable
 Return
}
Push "M", "N", 2, "f"
CallFunction
Trace
Push "M", "N", 2, "f"
CallFunction
Trace
Push "M", "N", 2, "f"
CallFunction
Trace
Push "k", "k"
GetVariable
Increment
SetVariable
Jump top
end:
)";
    EXPECT_EQ(avm1_harness::traces_of_source(kMovie, 1), "N\nN\nN\nM\nM\nM\n");
}

// Every way a function is called binds its registers: by name, through
// call and apply, as a method, as a setter and as a constructor.
TEST(Avm1ParamRegisters, EveryKindOfCallReadsItsArguments) {
    constexpr const char* kFunctions = R"(
DefineFunction "f" (n, m) {
 Push "n"
 GetVariable
 Push "m"
 GetVariable
 Add2
 Return
}
DefineFunction "setter" (v) {
 Push "set ", "v"
 GetVariable
 Add2
 Trace
}
DefineFunction "getter" () {
 Push 0
 Return
}
DefineFunction "C" (n) {
 Push "made ", "n"
 GetVariable
 Add2
 Trace
}
)";
    const std::string movie = std::string(".version 8\n") + kFunctions + avm1_twin::compile(R"(
        var o = new Object();
        o.f = f;
        o.addProperty("p", getter, setter);
        for (var i = 0; i < 3; i++) {
            trace(f(i, "a") + " " + f.call(null, i, "b") + " " + f.apply(null, [i, "c"]) + " " + o.f(i, "d"));
            o.p = i;
            new C(i);
        }
    )");
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        const std::string k = std::to_string(i);
        expected += k + "a " + k + "b " + k + "c " + k + "d\nset " + k + "\nmade " + k + "\n";
    }
    EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), expected);
}

// A function found in a parameter is called with the call's local scope as
// its this: what it stores there, the caller's next read sees.
TEST(Avm1ParamRegisters, AFunctionInAParameterStoresIntoTheCallersLocalScope) {
    const std::string movie = std::string(".version 8\n") + R"(DefineFunction "f" (n, h) {
 Push "n"
 GetVariable
 Push 0, "h"
 CallFunction
 Pop
 Push "n"
 GetVariable
 Add2
 Return
}
)" + avm1_twin::compile(R"(var h = function () { this.n = "stored"; };
        for (var i = 0; i < 4; i++) trace(f("p" + i, h));)");
    EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), "p0stored\np1stored\np2stored\np3stored\n");
}

// Parameters named as what a read by name may find instead: `this` reads
// the call's this, and a parameter named `arguments` is defined after the
// arguments object, as the general call defines them, on every call.
TEST(Avm1ParamRegisters, NamesThatReadsFindElsewhereReadAsByName) {
    for (const char* name : {"this", "arguments"}) {
        SCOPED_TRACE(name);
        const std::string movie = std::string(".version 8\n") + "DefineFunction \"f\" (" + name + ", q) {\n Push \"" +
                                  name + "\"\n GetVariable\n Return\n}\n" +
                                  avm1_twin::compile(R"(for (var i = 0; i < 3; i++) trace(f("p", "q"));)");
        const std::string line = std::string(name) == "this" ? "_level0\n" : "p\n";
        EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), line + line + line);
    }
}

// Missing arguments read as undefined, extra ones are only in `arguments`,
// and a repeated name reads its last parameter.
TEST(Avm1ParamRegisters, MissingExtraAndRepeatedParameters) {
    const std::string movie = std::string(".version 8\n") + R"(DefineFunction "f" (a, b, a) {
 Push "a"
 GetVariable
 Push "|"
 Add2
 Push "b"
 GetVariable
 Add2
 Push "|"
 Add2
 Push "arguments"
 GetVariable
 Push "length"
 GetMember
 Add2
 Return
}
)" + avm1_twin::compile(R"(for (var i = 0; i < 3; i++) { trace(f()); trace(f(1)); trace(f(1, 2, 3, 4)); })");
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += "undefined|undefined|0\nundefined|undefined|1\n3|2|4\n";
    EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), expected);
}

}  // namespace

}  // namespace param_registers_test
