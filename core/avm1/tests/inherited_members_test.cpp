// GetMember of a plain value an object finds on its prototypes (an AS2
// class's methods and the initial values of its members): the op's entry
// answers it from the action loop, and a loop of reads must trace what the
// same steps written out once each trace (read from the bytes by the general
// read), through each change made in the middle of the loop; a loop made of
// statements alone reads it in its run of them.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/warm_passes.hpp"

namespace inherited_members_test {

namespace {

constexpr int kPasses = 6;

// What a class C (its prototype's `v` 5, B's prototype under it with `w`)
// has changed on pass 3, with the answer the general read gives from then on.
struct Change {
    const char* what;
    const char* script;
    const char* answer;
};

const Change kChanges[] = {
    {"value stored in place", "C.prototype.v = 40;", "40:b"},
    {"own entry of the receiver", "o.v = 7;", "7:b"},
    {"own entry given and taken back", "o.v = 7; delete o.v;", "5:b"},
    {"getter on the prototype", R"(C.prototype.addProperty("v", function () { return "g" + this.k; }, null);)", "g3:b"},
    {"getter under it", R"(B.prototype.addProperty("w", function () { return "h"; }, null);)", "5:h"},
    {"deleted from the prototype", "delete C.prototype.v;", "undefined:b"},
    {"deleted, then __resolve", R"(delete C.prototype.v; C.prototype.__resolve = function (n) { return "r" + n; };)",
     "rv:b"},
    {"hidden from the version", R"(ASSetPropFlags(C.prototype, "v", 16384, 0);)", "undefined:b"},
    {"prototype replaced", "o.__proto__ = D.prototype;", "d:undefined"},
    {"level put between", "var m = {v: \"m\", w: \"mw\"}; m.__proto__ = B.prototype; C.prototype.__proto__ = m;",
     "5:mw"},
    {"text value", R"(C.prototype.v = "t" + i;)", "t3:b"},
    {"watcher on the receiver", R"(o.watch("v", function (p, a, b) { return b; });)", "5:b"},
    {"another receiver", "o = new C(); o.k = 9;", "5:b"},
};

std::string program(const Change& change, bool looped) {
    const std::string head = std::string(R"(function B() {}
B.prototype.w = "b";
function C() { this.k = 1; }
C.prototype = new B();
C.prototype.v = 5;
function D() {}
D.prototype.v = "d";
var o = new C();
var log = "";
function rd(x) { return x.v + "/" + x.w; }
)");
    const std::string pass = std::string("if (i == 3) { ") + change.script +
                             " }\no.k = i;\nlog = log + o.v + \":\" + o.w + \" \" + rd(o) + \",\";\n";
    std::string body;
    if (looped) {
        body = "for (var i = 0; i < " + std::to_string(kPasses) + "; i++) {\n" + pass + "}\n";
    } else {
        for (int i = 0; i < kPasses; ++i) body += "i = " + std::to_string(i) + ";\n" + pass;
    }
    return avm1_twin::compile(head + body + "trace(log);\n");
}

TEST(Avm1InheritedMembers, ChangesInTheMiddleOfALoopAreSeenAsTheGeneralReadSeesThem) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        const std::string once = program(change, false);
        const std::string looped = program(change, true);
        ASSERT_FALSE(once.empty());
        ASSERT_FALSE(looped.empty());
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string v = ".version " + std::to_string(version) + "\n";
            const std::string expected = avm1_harness::traces_of_source(v + once, 1);
            // Before the change, and after it (undefined is text from SWF
            // 7; the hidden entry shows from SWF 10).
            EXPECT_NE(expected.find("5:b 5/b,"), std::string::npos) << expected;
            if (version >= 7 && (version < 10 || std::string(change.what) != "hidden from the version")) {
                EXPECT_NE(expected.find(std::string(change.answer) + " "), std::string::npos) << expected;
            }
            EXPECT_EQ(avm1_harness::traces_of_source(v + looped, 1), expected);
        }
    }
}

// The same reads of an object in a register (a function's local, as
// DefineFunction2 gives it), alone and in a statement on numbers
// (`s = s + o.v`, which goes straight to the entry once it is warm, from
// pass 64), each change made by a call on pass 66.
constexpr int kRegisterPasses = 70;
const Change kRegisterChanges[] = {
    {"value stored in place", "C.prototype.v = 6;", " 5 6 "},
    {"own entry of the receiver", "o.v = 100;", " 5 100 "},
    {"getter on the prototype", R"(C.prototype.addProperty("v", function () { return 1000; }, null);)", " 5 1000 "},
    {"prototype replaced", "o.__proto__ = {v: 1};", " 5 1 "},
    {"deleted from the prototype", "delete C.prototype.v;", " 5 undefined "},
    {"text value", R"(C.prototype.v = "s";)", " 5 s "},
};

std::string register_pass() {
    return "Push r:2, 1, \"ch\"\nCallFunction\nPop\n"
           "Push r:3, r:1, \"v\"\nGetMember\nAdd2\nStoreRegister 3\nPop\n"
           "Push r:0, \" \", r:1, \"v\"\nGetMember\nAdd2\nAdd2\nStoreRegister 0\nPop\n";
}

TEST(Avm1InheritedMembers, AnObjectInARegisterIsReadAsTheGeneralReadReadsIt) {
    for (const Change& change : kRegisterChanges) {
        SCOPED_TRACE(change.what);
        const std::string make = avm1_twin::compile(std::string(R"(function C() {}
C.prototype.v = 5;
var o = new C();
function ch(i) { if (i == 66) { )") + change.script +
                                                    " } }\n");
        ASSERT_FALSE(make.empty());
        const std::string start =
            "Push \"o\"\nGetVariable\nStoreRegister 1\nPop\nPush 0\nStoreRegister 3\nPop\n"
            "Push \"\"\nStoreRegister 0\nPop\n";
        const std::string end = "Push r:3, \"|\", r:0\nAdd2\nAdd2\nTrace\n";
        std::string once = make + start;
        for (int i = 0; i < kRegisterPasses; ++i)
            once += "Push " + std::to_string(i) + "\nStoreRegister 2\nPop\n" + register_pass();
        once += end;
        const std::string looped = make +
                                   "DefineFunction2 \"run\" regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper "
                                   "() {\n" +
                                   start + "Push 0\nStoreRegister 2\nPop\ntop:\nPush r:2, " +
                                   std::to_string(kRegisterPasses) + "\nLess2\nNot\nIf done\n" + register_pass() +
                                   "Push r:2\nIncrement\nStoreRegister 2\nPop\nJump top\ndone:\n" + end +
                                   "}\nPush 0, \"run\"\nCallFunction\nPop\n";
        for (const int version : {7, 8}) {
            SCOPED_TRACE(version);
            const std::string v = ".version " + std::to_string(version) + "\n";
            const std::string expected = avm1_harness::traces_of_source(v + once, 1);
            EXPECT_NE(expected.find(change.answer), std::string::npos) << expected;
            EXPECT_EQ(avm1_harness::traces_of_source(v + looped, 1), expected);
        }
    }
}

// A loop made of statements alone (its condition, `s = s + o.v`, its step)
// runs them as a whole, reading `o.v` from its entry: six passes of forty
// turns each trace their sum, and `change` (o in r:1, the pass in r:4) makes
// its change after the fourth, once the reads are warm.
struct HeldChange {
    const char* what;
    const char* change;
    const char* expected;
};

#define AT_FOURTH "Push r:4, 3\nEquals2\nNot\nIf keep\n"
#define C_PROTOTYPE "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\n"

constexpr HeldChange kHeldChanges[] = {
    {"the prototype's value set each pass", C_PROTOTYPE "Push \"v\", r:4\nSetMember\n", "40\n0\n40\n80\n120\n160\n"},
    {"an own value shadowing it", AT_FOURTH "Push r:1, \"v\", 1000\nSetMember\nkeep:\n",
     "40\n40\n40\n40\n40000\n40000\n"},
    {"the own value set each pass", "Push r:1, \"v\", r:4\nSetMember\n", "40\n0\n40\n80\n120\n160\n"},
    {"the own value deleted",
     "Push r:4, 1\nEquals2\nNot\nIf one\nPush r:1, \"v\", 50\nSetMember\none:\n" AT_FOURTH
     "Push r:1, \"v\"\nDelete\nPop\nkeep:\n",
     "40\n40\n2000\n2000\n40\n40\n"},
    {"the value made a text", AT_FOURTH C_PROTOTYPE "Push \"v\", \"x\"\nSetMember\nkeep:\n",
     "40\n40\n40\n40\n0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
    {"the value deleted", AT_FOURTH C_PROTOTYPE "Push \"v\"\nDelete\nPop\nkeep:\n", "40\n40\n40\n40\nNaN\nNaN\n"},
    {"a getter put in its place",
     AT_FOURTH "Push null\nDefineFunction \"\" () {\nPush 7\nReturn\n}\nPush \"v\", 3\n" C_PROTOTYPE
               "Push \"addProperty\"\nCallMethod\nPop\nkeep:\n",
     "40\n40\n40\n40\n280\n280\n"},
    {"__proto__ reassigned",
     AT_FOURTH "Push r:1, \"__proto__\", \"D\"\nGetVariable\nPush \"prototype\"\nGetMember\nSetMember\nkeep:\n",
     "40\n40\n40\n40\n80\n80\n"},
    {"another object in the register", AT_FOURTH "Push 0, \"D\"\nNewObject\nStoreRegister 1\nPop\nkeep:\n",
     "40\n40\n40\n40\n80\n80\n"},
};

#undef AT_FOURTH
#undef C_PROTOTYPE

TEST(Avm1InheritedMembers, ALoopOfStatementsReadsTheValueAsItsOpsDo) {
    for (const HeldChange& c : kHeldChanges) {
        SCOPED_TRACE(c.what);
        const std::string program = std::string(R"(DefineFunction "C" () {
}
Push "C"
GetVariable
Push "prototype"
GetMember
Push "v", 1
SetMember
DefineFunction "D" () {
}
Push "D"
GetVariable
Push "prototype"
GetMember
Push "v", 2
SetMember
Push "o", 0, "C"
NewObject
SetVariable
)") + avm1_warm_passes::six_passes_of_o_v(c.change);
        for (const int version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + program, 1),
                      c.expected);
        }
    }
}

}  // namespace

}  // namespace inherited_members_test
