// GetMember of a name whose read calls a getter (addProperty on the object
// or on a prototype): the op's entry calls it from the action loop, and every
// read must trace what the general read traces, through changes to the
// getter, the chain and the receiver. `rd(o)` reads `o.v`: its first call
// runs from the bytes (the general read), the later ones decoded.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/warm_passes.hpp"

namespace getter_members_test {

namespace {

struct Case {
    const char* what;
    const char* source;
    const char* expected;
};

constexpr Case kCases[] = {
    {"an own getter",
     R"(var o = {k: 1};
o.addProperty("v", function () { return this.k; }, null);
var log = "";
for (var i = 0; i < 4; i++) { o.k = i; log = log + rd(o) + ","; }
trace(log);)",
     "0,1,2,3,\n"},
    {"a prototype's getter",
     R"(function C() { this.k = 5; }
C.prototype.addProperty("v", function () { return this.k * 2; }, null);
var o = new C();
var log = "";
for (var i = 0; i < 4; i++) { o.k = i; log = log + rd(o) + ","; }
trace(log);)",
     "0,2,4,6,\n"},
    {"a getter two prototypes up, replaced, shadowed, deleted",
     R"(function B() {}
B.prototype.addProperty("v", function () { return "b" + this.k; }, null);
function C() {}
C.prototype = new B();
var o = new C();
var log = "";
for (var i = 0; i < 6; i++) {
  o.k = i;
  if (i == 2) B.prototype.addProperty("v", function () { return "n" + this.k; }, null);
  if (i == 3) o.addProperty("v", function () { return "own" + this.k; }, null);
  if (i == 4) delete o.v;
  if (i == 5) delete B.prototype.v;
  log = log + rd(o) + ",";
}
trace(log);)",
     "b0,b1,n2,own3,n4,undefined,\n"},
    {"a prototype changed, receivers of other kinds",
     R"(function C() {}
C.prototype.addProperty("v", function () { return "c" + this.k; }, null);
function D() {}
D.prototype.addProperty("v", function () { return "d" + this.k; }, null);
var o = new C();
var p = {k: 9};
var q = [1, 2];
q.addProperty("v", function () { return "q" + this.length; }, null);
var log = "";
for (var i = 0; i < 6; i++) {
  o.k = i;
  if (i == 2) o.__proto__ = D.prototype;
  if (i == 4) C.prototype.v2 = 1;
  log = log + rd(o) + "/" + rd(p) + "/" + rd(q) + ",";
}
trace(log);)",
     "c0/undefined/q2,c1/undefined/q2,d2/undefined/q2,d3/undefined/q2,d4/undefined/q2,d5/undefined/q2,\n"},
    {"a getter reading itself",
     R"(var n = 0;
var o = {k: 1};
o.addProperty("v", function () { n = n + 1; return this.v; }, null);
var log = "";
for (var i = 0; i < 3; i++) { log = log + rd(o) + ":" + n + ","; }
trace(log);)",
     "undefined:65,undefined:130,undefined:195,\n"},
    {"no getter: a setter alone, not a function, a prototype's data",
     R"(var o = {};
o.addProperty("v", null, function (x) { this.k = x; });
var p = {};
p.addProperty("v", "notafunction", null);
function C() {}
C.prototype.v = "data";
var c = new C();
var log = "";
for (var i = 0; i < 3; i++) { o.v = i; log = log + rd(o) + "/" + o.k + "/" + rd(p) + "/" + rd(c) + ","; }
trace(log);)",
     "0/undefined/undefined/data,1/undefined/undefined/data,2/undefined/undefined/data,\n"},
};

// The program traces `expected` in each version that runs these reads.
void expect_traces_in_each_version(const std::string& program, const char* expected) {
    for (const int version : {7, 8, 10}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + program, 1), expected);
    }
}

TEST(Avm1GetterMembers, EveryReadTracesWhatTheGeneralReadTraces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string program = avm1_twin::compile(std::string("function rd(o) { return o.v; }\n") + c.source);
        ASSERT_FALSE(program.empty());
        expect_traces_in_each_version(program, c.expected);
    }
}

// An own getter hidden from the movie's version by ASSetPropFlags (0x4000
// hides from SWF 9 and earlier) and shown again, read from one site: the
// hidden read finds nothing, as the general read does.
TEST(Avm1GetterMembers, AnOwnGetterHiddenFromTheVersionIsNotCalled) {
    const std::string program = avm1_twin::compile(R"(function rd(o) { return o.v; }
var o = {k: 1};
o.addProperty("v", function () { return this.k; }, null);
var log = "";
for (var i = 0; i < 4; i++) {
  o.k = i;
  if (i == 1) ASSetPropFlags(o, "v", 16384, 0);
  if (i == 2) ASSetPropFlags(o, "v", 0, 16384);
  log = log + rd(o) + ",";
}
trace(log);)");
    ASSERT_FALSE(program.empty());
    for (const auto& [version, expected] :
         {std::pair{7, "0,undefined,2,3,\n"}, std::pair{8, "0,undefined,2,3,\n"}, std::pair{10, "0,1,2,3,\n"}}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + program, 1), expected);
    }
}

// A getter that throws, read inside a try body: the catch takes the value,
// on every pass.
constexpr const char* kThrowing = R"(
DefineFunction "rd" (o) {
Push "o"
GetVariable
Push "v"
GetMember
Return
}
Push "o", 0
InitObject
SetVariable
Push null
DefineFunction "" () {
Push "boom"
Throw
}
Push "v", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "i", 0
SetVariable
top:
Try {
Push "o"
GetVariable
Push 1, "rd"
CallFunction
Trace
} catch "e" {
Push "caught "
Push "e"
GetVariable
Add2
Trace
}
Push "i", "i"
GetVariable
Increment
SetVariable
Push "i"
GetVariable
Push 3
Less2
If top
)";

TEST(Avm1GetterMembers, AThrowingGetterReachesTheCatchOfItsReader) {
    expect_traces_in_each_version(kThrowing, "caught boom\ncaught boom\ncaught boom\n");
}

// Getters in the shapes the AS2 compilers give them (DefineFunction2 with
// each flag set): the loop's reads of `o.v` call each from the op's entry;
// each must see its `this`, its arguments and its registers as a call does.
struct FlagCase {
    const char* what;
    const char* define;  // the DefineFunction2 line
    const char* body;
    const char* expected;
};

constexpr FlagCase kFlagCases[] = {
    {"this preloaded, the rest suppressed",
     R"(DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {)",
     "Push r:1, \"k\"\nGetMember\nReturn\n", "3\n3\n3\n"},
    {"everything suppressed but this, read by name",
     R"(DefineFunction2 "" regs=2 flags=SuppressArguments|SuppressSuper () {)",
     "Push \"this\"\nGetVariable\nPush \"k\"\nGetMember\nPush 1\nStoreRegister 1\nAdd2\nReturn\n", "4\n4\n4\n"},
    {"arguments and super waiting", R"(DefineFunction2 "" regs=1 flags=0 () {)",
     "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nPush 10\nMultiply\nPush \"this\"\nGetVariable\n"
     "Push \"k\"\nGetMember\nAdd2\nReturn\n",
     "3\n3\n3\n"},
    {"a named parameter waiting", R"(DefineFunction2 "" regs=1 flags=0 (x) {)",
     "Push \"x\"\nGetVariable\nTypeOf\nPush \"this\"\nGetVariable\nPush \"k\"\nGetMember\nAdd2\nReturn\n",
     "undefined3\nundefined3\nundefined3\n"},
    {"arguments preloaded (the general call)",
     R"(DefineFunction2 "" regs=3 flags=PreloadThis|PreloadArguments|SuppressSuper () {)",
     "Push r:2, \"length\"\nGetMember\nPush r:1, \"k\"\nGetMember\nAdd2\nReturn\n", "3\n3\n3\n"},
    {"a function defined inside, returned and called after",
     R"(DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {)",
     "Push r:1, \"k\"\nGetMember\nPush \"t\"\nStackSwap\nDefineLocal\nPush \"g\"\nDefineFunction \"\" () {\n"
     "Push \"t\"\nGetVariable\nReturn\n}\nDefineLocal\nPush 0, \"g\"\nCallFunction\nReturn\n",
     "3\n3\n3\n"},
};

TEST(Avm1GetterMembers, EachCompilerShapeOfGetterSeesWhatACallSees) {
    for (const FlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.what);
        const std::string program = std::string(R"(Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "k", 3
SetMember
Push null
)") + c.define + "\n" + c.body + R"(}
Push "v", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "i", 0
SetVariable
top:
Push "o"
GetVariable
Push "v"
GetMember
Trace
Push "i", "i"
GetVariable
Increment
SetVariable
Push "i"
GetVariable
Push 3
Less2
If top
)";
        expect_traces_in_each_version(program, c.expected);
    }
}

// Reads whose object is in a register (`Push ..., r:1, "v"` then GetMember,
// the shape compilers give `o.v` of a local): the getter is called without
// the two operands pushed, after the values the Push puts before them.
struct RegisterCase {
    const char* what;
    const char* getter;  // the getter's body (`this` in r:1)
    const char* change;  // run in each pass after o.k = i (i in r:2)
    const char* read;    // leaves the traced value
    const char* expected;
};

constexpr RegisterCase kRegisterCases[] = {
    {"the values before the two keep their place", "Push r:1, \"k\"\nGetMember\nReturn\n", "",
     "Push \"[\", r:1, \"v\"\nGetMember\nAdd2\n", "[0\n[1\n[2\n[3\n"},
    {"the name in a register", "Push r:1, \"k\"\nGetMember\nReturn\n", "",
     "Push \"[\", 7, r:1, r:3\nGetMember\nAdd2\nAdd2\n", "[7\n[8\n[9\n[10\n"},
    {"the getter deleted and the name stored as data", "Push r:1, \"k\"\nGetMember\nReturn\n",
     "Push r:2, 2\nEquals2\nNot\nIf keep\nPush r:1, \"v\"\nDelete\nPop\nPush r:1, \"v\", \"data\"\nSetMember\nkeep:\n",
     "Push \"[\", r:1, \"v\"\nGetMember\nAdd2\n", "[0\n[1\n[data\n[data\n"},
    {"the getter replaced by another", "Push r:1, \"k\"\nGetMember\nReturn\n",
     "Push r:2, 1\nEquals2\nNot\nIf keep\nPush null\nDefineFunction2 \"\" regs=2 "
     "flags=PreloadThis|SuppressArguments|SuppressSuper () {\nPush \"n\", r:1, \"k\"\nGetMember\nAdd2\nReturn\n}\n"
     "Push \"v\", 3, r:1, \"addProperty\"\nCallMethod\nPop\nkeep:\n",
     "Push \"[\", r:1, \"v\"\nGetMember\nAdd2\n", "[0\n[n1\n[n2\n[n3\n"},
    {"a getter reading itself the same way", "Push r:1, \"v\"\nGetMember\nReturn\n", "",
     "Push \"[\", r:1, \"v\"\nGetMember\nAdd2\n", "[undefined\n[undefined\n[undefined\n[undefined\n"},
    {"a throwing getter inside a try body", "Push \"boom\"\nThrow\n", "",
     "Try {\nPush \"[\", r:1, \"v\"\nGetMember\nAdd2\nTrace\n} catch \"e\" {\nPush \"caught \", \"e\"\nGetVariable\n"
     "Add2\nTrace\n}\nPush \"-\"\n",
     "caught boom\n-\ncaught boom\n-\ncaught boom\n-\ncaught boom\n-\n"},
};

TEST(Avm1GetterMembers, AReadOfARegistersObjectCallsTheGetterAfterTheValuesBefore) {
    for (const RegisterCase& c : kRegisterCases) {
        SCOPED_TRACE(c.what);
        const std::string program = std::string(R"(Push "o", 0
InitObject
SetVariable
Push null
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
)") + c.getter + R"(}
Push "v", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
DefineFunction2 "run" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper () {
Push "o"
GetVariable
StoreRegister 1
Pop
Push "v"
StoreRegister 3
Pop
Push 0
StoreRegister 2
Pop
top:
Push r:1, "k", r:2
SetMember
)" + c.change + c.read + R"(Trace
Push r:2
Increment
StoreRegister 2
Pop
Push r:2, 4
Less2
If top
}
Push 0, "run"
CallFunction
Pop
)";
        expect_traces_in_each_version(program, c.expected);
    }
}

// Getters whose body only returns a member of `this` (`Push r:1, "k";
// GetMember; Return`, the body AS2 compilers give `get v() { return k; }`),
// read in six passes from a loop: from the third the member is read without
// the getter's frame, and `change` (o in r:1, the pass in r:2) makes its
// change at the fifth, when that read is warm.
struct ThisMemberCase {
    const char* what;
    const char* prelude;  // makes `o` (and `C`, `D`, `g`)
    const char* getter;   // the getter's body, or null: the function `g`
    const char* flags;
    bool on_prototype;  // the getter on C.prototype, else on `o`
    const char* change;
    const char* expected;
};

constexpr const char* kReadK = "Push r:1, \"k\"\nGetMember\nReturn\n";
constexpr const char* kFlags = "PreloadThis|SuppressArguments|SuppressSuper";
constexpr const char* kSetK = "Push r:1, \"k\", r:2\nSetMember\n";
#define AT_FIFTH "Push r:2, 4\nLess2\nIf keep\n"
#define O_WITH_K(k) "Push \"o\", \"k\", " k ", 1\nInitObject\nSetVariable\n"
#define CLASS(c) "DefineFunction \"" c "\" () {\n}\n"
#define PROTO_K(c, v) "Push \"" c "\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"k\", " v "\nSetMember\n"
#define O_NEW_C "Push \"o\", 0, \"C\"\nNewObject\nSetVariable\n"

constexpr ThisMemberCase kThisMemberCases[] = {
    {"the member set each pass", O_WITH_K("0"), kReadK, kFlags, false, kSetK, "0\n1\n2\n3\n4\n5\n"},
    {"a pooled name", "ConstantPool \"k\"\n" O_WITH_K("0"), "Push r:1, c:0\nGetMember\nReturn\n", kFlags, false, kSetK,
     "0\n1\n2\n3\n4\n5\n"},
    {"the member made a string", O_WITH_K("0"), kReadK, kFlags, false,
     "Push r:1, \"k\", r:2\nSetMember\n" AT_FIFTH "Push r:1, \"k\", \"s\"\nSetMember\nkeep:\n", "0\n1\n2\n3\ns\ns\n"},
    {"the member deleted", O_WITH_K("0"), kReadK, kFlags, false,
     "Push r:1, \"k\", r:2\nSetMember\n" AT_FIFTH "Push r:1, \"k\"\nDelete\nPop\nkeep:\n",
     "0\n1\n2\n3\nundefined\nundefined\n"},
    {"the member made a getter", O_WITH_K("0"), kReadK, kFlags, false,
     AT_FIFTH "Push null\nDefineFunction \"\" () {\nPush \"g\"\nReturn\n}\nPush \"k\", 3, r:1, \"addProperty\"\n"
              "CallMethod\nPop\nkeep:\n",
     "0\n0\n0\n0\ng\ng\n"},
    {"the member a clip", O_WITH_K("1"), kReadK, kFlags, false,
     AT_FIFTH "Push r:1, \"k\", \"_root\"\nGetVariable\nSetMember\nkeep:\n", "1\n1\n1\n1\n_level0\n_level0\n"},
    {"the own member deleted, the prototype's read",
     CLASS("C") PROTO_K("C", "\"p\"") O_NEW_C "Push \"o\"\nGetVariable\nPush \"k\", 7\nSetMember\n", kReadK, kFlags,
     false, AT_FIFTH "Push r:1, \"k\"\nDelete\nPop\nkeep:\n", "7\n7\n7\n7\np\np\n"},
    {"the prototype's member set each pass", CLASS("C") O_NEW_C, kReadK, kFlags, false,
     "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"k\", r:2\nSetMember\n", "0\n1\n2\n3\n4\n5\n"},
    {"__proto__ reassigned", CLASS("C") PROTO_K("C", "1") CLASS("D") PROTO_K("D", "2") O_NEW_C, kReadK, kFlags, false,
     AT_FIFTH "Push r:1, \"__proto__\", \"D\"\nGetVariable\nPush \"prototype\"\nGetMember\nSetMember\nkeep:\n",
     "1\n1\n1\n1\n2\n2\n"},
    {"the getter replaced by one of another member", "Push \"o\", \"k\", 1, \"j\", \"j\", 2\nInitObject\nSetVariable\n",
     kReadK, kFlags, false,
     AT_FIFTH "Push null\nDefineFunction2 \"\" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {\n"
              "Push r:1, \"j\"\nGetMember\nReturn\n}\nPush \"v\", 3, r:1, \"addProperty\"\nCallMethod\nPop\nkeep:\n",
     "1\n1\n1\n1\nj\nj\n"},
    {"the prototype's getter shadowed by an own one",
     CLASS("C") O_NEW_C "Push \"o\"\nGetVariable\nPush \"k\", 5\nSetMember\n", kReadK, kFlags, true,
     AT_FIFTH "Push null\nDefineFunction \"\" () {\nPush \"own\"\nReturn\n}\nPush \"v\", 3, r:1, \"addProperty\"\n"
              "CallMethod\nPop\nkeep:\n",
     "5\n5\n5\n5\nown\nown\n"},
    {"the prototype's getter deleted", CLASS("C") O_NEW_C "Push \"o\"\nGetVariable\nPush \"k\", 5\nSetMember\n", kReadK,
     kFlags, true, AT_FIFTH "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"v\"\nDelete\nPop\nkeep:\n",
     "5\n5\n5\n5\nundefined\nundefined\n"},
    {"this not preloaded", O_WITH_K("0"), kReadK, "SuppressArguments", false, kSetK,
     "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\n"},
    // (Called as g(o) too, which fills the read's entry with o in r:1.)
    {"a parameter in the register",
     O_WITH_K("3") "DefineFunction2 \"g\" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper (r:1 x) {\n"
                   "Push r:1, \"k\"\nGetMember\nReturn\n}\n",
     nullptr, kFlags, false, "Push r:1, 1, \"g\"\nCallFunction\nPop\n",
     "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\n"},
    {"a body that goes on after the read", O_WITH_K("0"), "Push r:1, \"k\"\nGetMember\nPush 10\nAdd2\nReturn\n", kFlags,
     false, kSetK, "10\n11\n12\n13\n14\n15\n"},
};

#undef AT_FIFTH
#undef O_WITH_K
#undef CLASS
#undef PROTO_K
#undef O_NEW_C

TEST(Avm1GetterMembers, AGetterReturningAMemberOfThisReadsWhatItsCallReturns) {
    for (const ThisMemberCase& c : kThisMemberCases) {
        SCOPED_TRACE(c.what);
        const std::string getter = c.getter ? std::string("Push null\nDefineFunction2 \"\" regs=2 flags=") + c.flags +
                                                  " () {\n" + c.getter + "}\n"
                                            : std::string("Push null, \"g\"\nGetVariable\n");
        const std::string holder =
            c.on_prototype ? "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\n" : "Push \"o\"\nGetVariable\n";
        const std::string program = std::string(c.prelude) + getter + "Push \"v\", 3\n" + holder +
                                    R"(Push "addProperty"
CallMethod
Pop
DefineFunction2 "run" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
Push "o"
GetVariable
StoreRegister 1
Pop
Push 0
StoreRegister 2
Pop
top:
)" + c.change + R"(Push r:1, "v"
GetMember
Trace
Push r:2
Increment
StoreRegister 2
Pop
Push r:2, 6
Less2
If top
}
Push 0, "run"
CallFunction
Pop
)";
        expect_traces_in_each_version(program, c.expected);
    }
}

// The same getter read at the bottom of ever deeper recursions: the read that
// would be the 255th level of calls is refused as the call is (the error
// halts the movie's scripts).
TEST(Avm1GetterMembers, AGetterReturningAMemberOfThisIsRefusedPastTheRecursionLimit) {
    expect_traces_in_each_version(R"(Push "o", "k", 5, 1
InitObject
SetVariable
Push null
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
Push r:1, "k"
GetMember
Return
}
Push "v", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
DefineFunction "f" (n) {
Push "n"
GetVariable
Push 0
Greater
Not
If base
Push "n"
GetVariable
Decrement
Push 1, "f"
CallFunction
Return
base:
Push "o"
GetVariable
Push "v"
GetMember
Return
}
Push "d", 248
SetVariable
top:
Push "d"
GetVariable
Push ":"
Add2
Push "d"
GetVariable
Push 1, "f"
CallFunction
Add2
Trace
Push "d", "d"
GetVariable
Increment
SetVariable
Push "d"
GetVariable
Push 256
Less2
If top
)",
                                  "248:5\n249:5\n250:5\n251:5\n252:5\n");
}

// The same getter on a class's prototype read by `s = s + o.v` in a loop
// made of statements alone (its condition, that statement, its step), which
// runs them as a whole: six passes of forty turns each trace their sum, and
// `change` (o in r:1, the pass in r:4) makes its change after the fourth.
struct LoopChange {
    const char* what;
    const char* change;
    const char* expected;
};

#define AT_FOURTH "Push r:4, 3\nEquals2\nNot\nIf keep\n"
#define C_PROTOTYPE "Push \"C\"\nGetVariable\nPush \"prototype\"\nGetMember\n"

constexpr LoopChange kLoopChanges[] = {
    {"the member set each pass", "Push r:1, \"k\", r:4\nSetMember\n", "40\n0\n40\n80\n120\n160\n"},
    {"the member made a text", AT_FOURTH "Push r:1, \"k\", \"x\"\nSetMember\nkeep:\n",
     "40\n40\n40\n40\n0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n0xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"},
    {"the getter replaced by another",
     AT_FOURTH "Push null\nDefineFunction \"\" () {\nPush 7\nReturn\n}\nPush \"v\", 3\n" C_PROTOTYPE
               "Push \"addProperty\"\nCallMethod\nPop\nkeep:\n",
     "40\n40\n40\n40\n280\n280\n"},
    {"the getter deleted", AT_FOURTH C_PROTOTYPE "Push \"v\"\nDelete\nPop\nkeep:\n", "40\n40\n40\n40\nNaN\nNaN\n"},
    {"an own getter shadowing it",
     AT_FOURTH "Push null\nDefineFunction \"\" () {\nPush 9\nReturn\n}\nPush \"v\", 3, r:1, \"addProperty\"\n"
               "CallMethod\nPop\nkeep:\n",
     "40\n40\n40\n40\n360\n360\n"},
};

#undef AT_FOURTH
#undef C_PROTOTYPE

TEST(Avm1GetterMembers, ALoopOfStatementsReadsAGetterOfAMemberOfThisAsItsOpsDo) {
    for (const LoopChange& c : kLoopChanges) {
        SCOPED_TRACE(c.what);
        const std::string program = std::string(R"(DefineFunction "C" () {
}
Push "o", 0, "C"
NewObject
SetVariable
Push "o"
GetVariable
Push "k", 1
SetMember
Push null
DefineFunction2 "" regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
Push r:1, "k"
GetMember
Return
}
Push "v", 3, "C"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
)") + avm1_warm_passes::six_passes_of_o_v(c.change);
        expect_traces_in_each_version(program, c.expected);
    }
}

}  // namespace

}  // namespace getter_members_test
