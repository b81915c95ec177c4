// Closures called plainly, by call and by apply in loops (the frames the
// cached CallFunction and CallMethod make from the operand stack, apply's
// list pushed from its run, a literal's at once where the receiver is null
// or undefined), against the same programs where every call is
// the general one (general_calls.hpp), in SWF 6, 7, 8 and 10: with what the
// direct frames must give way to or notice appearing in the middle of the
// loop (accessors and holes in apply's list, its length changed or made an
// accessor, `__resolve`, call and apply replaced, shadowed and deleted,
// the receiver's own entries and prototype, and the holder's entry, changed
// in place (an accessor, a hiding flag, a moved slot), watchers and setters
// on the captured variables, `with`, `arguments`,
// computed names and eval), and captured variables changed after the
// closure was made and shared by two closures.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/general_calls.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace call_apply_paths_test {

namespace {

using avm1_general_calls::run;
using avm1_machine_test::Outcome;

using Case = avm1_twin::TwinCase;

// Each case runs its loop past the point where the lookups are cached.
const Case kCases[] = {
    {"captured variables changed later and shared",
     R"(function make() { var k = 1; var add = function (x) { return x + k; };
            var bump = function (d) { k = k + d; return k; }; return [add, bump]; }
        var p = make(); var add = p[0], bump = p[1]; var log = [];
        for (var i = 0; i < 12; i++) {
            log.push(add(i) + ":" + add.call(null, i) + ":" + add.apply(null, [i]));
            if (i % 4 == 3) log.push("b" + bump.call(null, 10) + bump.apply(null, [i]));
            trace(log); log = [];
        })",
     12},
    {"apply's list: holes, prototype elements, accessors and lengths",
     R"(function three(a, b, c) { return a + "/" + b + "/" + c + "/" + arguments.length; }
        var log = []; var l = [1, 2, 3];
        for (var i = 0; i < 14; i++) {
            if (i == 3) l[1] = "changed";
            if (i == 4) delete l[0];
            if (i == 5) Array.prototype[0] = "proto";
            if (i == 6) l.addProperty("2", function () { log.push("get2"); return "acc"; }, null);
            if (i == 7) l.length = 5;
            if (i == 8) l.length = 1;
            if (i == 9) { l = {}; l[0] = "o"; l[1] = i; l.length = 2; }
            if (i == 10) l.__resolve = function (n) { log.push("res" + n); return "r" + n; };
            if (i == 11) { l.length = 3; }
            if (i == 12) l.addProperty("length", function () { log.push("len"); return 2; }, null);
            log.push(three.apply(null, l));
            trace(log); log = [];
        }
        delete Array.prototype[0];)",
     14},
    {"call and apply replaced, shadowed and deleted",
     R"(function f(x) { return "f" + x; }
        var log = []; var savedCall = Function.prototype.call, savedApply = Function.prototype.apply;
        for (var i = 0; i < 12; i++) {
            if (i == 3) f.call = function (t, x) { return "own" + x; };
            if (i == 5) delete f.call;
            if (i == 6) Function.prototype.apply = function (t, l) { return "replaced" + l; };
            if (i == 8) Function.prototype.apply = savedApply;
            if (i == 9) f.__proto__ = { call: function (t, x) { return "proto" + x; }, apply: savedApply };
            if (i == 10) ASSetPropFlags(f.__proto__, "call", 1);
            log.push(f.call(null, i) + "," + f.apply(null, [i]));
            trace(log); log = [];
        }
        Function.prototype.call = savedCall;)",
     12},
    {"call and apply's receiver and holder changed in place",
     R"(function f(x) { return "f" + x; }
        var log = []; var savedCall = Function.prototype.call, savedApply = Function.prototype.apply;
        var other = { call: savedCall, apply: savedApply };
        for (var i = 0; i < 18; i++) {
            if (i == 2) f.extra = i;
            if (i == 3) f.__proto__ = other;
            if (i == 4) other.call = function (t, x) { return "other" + x; };
            if (i == 5) f.__proto__ = Function.prototype;
            if (i == 6) ASSetPropFlags(Function.prototype, "call", 0, 7);
            if (i == 7) { delete Function.prototype.call; Function.prototype.call = savedCall; }
            if (i == 8) ASSetPropFlags(Function.prototype, "apply", 4096);
            if (i == 10) ASSetPropFlags(Function.prototype, "apply", 0, 4096);
            if (i == 11) Function.prototype.call = savedApply;
            if (i == 12) Function.prototype.call = savedCall;
            if (i == 13) { f.call = savedApply; delete f.extra; }
            if (i == 14) delete f.call;
            if (i == 15) Function.prototype.addProperty("call", function () { log.push("get"); return savedApply; }, null);
            log.push(f.call(null, i) + "," + f.apply(null, [i]));
            trace(log); log = [];
        }
        delete Function.prototype.call; Function.prototype.call = savedCall;)",
     18},
    {"watchers and setters on what the closure reads",
     R"(var o = { k: 1 }; var log = [];
        function make() { var k = 5; return function (x) { return x + k + o.k; }; }
        var add = make();
        for (var i = 0; i < 10; i++) {
            if (i == 3) o.watch("k", function (n, was, now) { log.push("w" + was); return now + 100; });
            if (i == 4) o.k = 2;
            if (i == 6) o.addProperty("k", function () { log.push("g"); return 7; }, function (v) {});
            log.push(add.call(o, i) + ":" + add.apply(o, [i]) + ":" + add(i));
            trace(log); log = [];
        })",
     10},
    {"with, arguments, computed names and eval",
     R"(var scope = { k: "inWith" }; var log = [];
        function make() { var k = "local"; return function (x) { return x + k + arguments.length + arguments[0]; }; }
        var f = make();
        function names(x) { var n = "x"; return eval(n) + eval("arg" + "uments").length; }
        for (var i = 0; i < 10; i++) {
            with (scope) { log.push(f.call(null, i) + f.apply(this, [i, 2])); }
            log.push(f["ca" + "ll"](null, i) + f["apply"](null, [i]));
            log.push(names.call(null, i) + names.apply(null, [i, i]));
            var m = (i % 2 == 0) ? "call" : "apply";
            log.push(m == "call" ? f[m](null, i) : f[m](null, [i, i, i]));
            trace(log); log = [];
        })",
     10},
    {"literal lists of each length, and the arguments made of them kept",
     R"(function args() { return arguments; }
        function sum(a, b) { return a + "+" + b; }
        var kept = []; var log = [];
        for (var i = 0; i < 10; i++) {
            kept.push(args.apply(null, [i, "k" + i]));
            log.push(sum.apply(null, [i, i * 2]) + sum.apply(null, [i]) + sum.apply(null, []) + sum.apply(null, [i, i, i]));
            var m = (i % 3 == 0) ? args : sum;
            kept.push(m.apply(null, [i, {n: i}]));
            trace(log + "|" + kept.join(";")); log = [];
        })",
     10},
    {"one site's receivers alternating: closures, natives, locals, an own call",
     R"(function a(x, y) { return "a" + x + y; } var b = function (x, y) { return "b" + x + y; };
        var own = function (x) { return "own" + x; }; own.call = function (t, x) { return "mine" + x; };
        var loc = function (x, y) { var t = "loc" + x; return t + y; };
        var fs = [a, b, Math.max, own, loc, String.fromCharCode, b]; var log = [];
        for (var i = 0; i < 21; i++) {
            var f = fs[i % 7];
            log.push(f.call(null, 65 + i, 1) + "," + f.apply(null, [66 + i, 2]) + "," + f.call(null));
            trace(log); log = [];
        })",
     21},
    {"one site's receivers alternating with natives and objects given own properties",
     R"(var a = function (x, y) { return "a" + x + y; };
        var m = Math.min; m.tag = 1; var s = String.fromCharCode; s.tag = 1; s.more = 2;
        var fake = {}; fake.__proto__ = Function.prototype; fake.tag = 1;
        var fs = [a, m, a, fake, a, s]; var log = [];
        for (var i = 0; i < 18; i++) {
            var f = fs[i % 6];
            log.push(f.call(null, 65 + i, 1) + "," + f.apply(null, [66 + i, 2]));
            trace(log); log = [];
        })",
     18},
    {"apply's literal with each receiver, length and frame",
     R"(function who(a, b) { return typeof this + ":" + (this == _global) + ":" + a + ":" + b + ":" + arguments.length; }
        var plain = function (a, b) { return a + "/" + b; };
        function nine(a, b, c, d, e, f, g, h, i) { return a + "/" + h + "/" + i + "/" + arguments.length; }
        var o = { n: 1 }; var log = [];
        for (var i = 0; i < 10; i++) {
            log.push(who.apply(null, []) + who.apply(null, [i]) + who.apply(undefined, [i, "u"]) + who.apply(o, [i, o.n]));
            log.push(plain.apply(null, [i, i + 1]) + plain.apply(i, [i]) + plain.apply("s", ["t", i]) + plain.apply(null, [o, plain]));
            log.push(nine.apply(null, [1, 2, 3, 4, 5, 6, 7, i]) + nine.apply(null, [1, 2, 3, 4, 5, 6, 7, 8, i]));
            trace(log); log = [];
        })",
     10},
    {"closures of different scopes through one site",
     R"(function make(k) { return function (x) { return x + k; }; }
        var fs = [make(1), make(10), make(100)]; var log = [];
        for (var i = 0; i < 12; i++) {
            var f = fs[i % 3];
            log.push(f(i) + ":" + f.call(null, i) + ":" + f.apply(null, [i]) + ":" + f.apply(undefined, [i, i]));
            if (i == 5) fs[1] = make("s");
            trace(log); log = [];
        })",
     12},
    {"this of each receiver and the list's values",
     R"(function who(a) { return typeof this + ":" + (this == _global) + ":" + a; }
        var o = { n: 1 }; var log = [];
        for (var i = 0; i < 8; i++) {
            log.push(who.call(null, i) + who.call(undefined, i) + who.call(o, i) + who.call(i, i) + who.call("s", i));
            log.push(who.apply(null, [o]) + who.apply(o, [null]) + who.apply(true, [undefined]) + who.apply(o));
            trace(log); log = [];
        })",
     8},
};

TEST(Avm1CallApplyPaths, ClosuresCalledDirectlyAsTheGeneralCall) {
    avm1_general_calls::expect_direct_as_general(kCases);
}

// The three frames call and apply make (a DefineFunction2's registers, one
// whose `arguments` waits, a DefineFunction's waiting parameters), each
// given argument counts on both sides of the frames' room and of the
// operands apply's list replaces.
const char* const kFrameFunctions = R"(
DefineFunction2 "ten" regs=11 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 a, r:2 b, r:3 c, r:4 d, r:5 e, r:6 f, r:7 g, r:8 h, r:9 i, r:10 j) {
Push r:1, "/"
Add2
Push r:2
Add2
Push "/"
Add2
Push r:9
Add2
Push "/"
Add2
Push r:10
Add2
Return
}
DefineFunction2 "counted" regs=3 flags=SuppressThis|SuppressSuper (r:1 a, r:2 b) {
Push "arguments"
GetVariable
Push "length"
GetMember
Push "/"
Add2
Push r:1
Add2
Push "/"
Add2
Push r:2
Add2
Return
}
DefineFunction "waits" (x, y) {
Push "x"
GetVariable
Push "/"
Add2
Push "y"
GetVariable
Add2
Push "/"
Add2
Push "arguments"
GetVariable
Push "length"
GetMember
Add2
Return
}
)";

// fn.call(null, i, 1, 2, ...) with `count` arguments, or fn.apply(null,
// [i, 1, ...]) of `count` elements (below 0: no list), traced.
std::string traced_call(const std::string& fn, bool apply, int count) {
    std::string out;
    const auto push_args = [&](int n) {
        for (int k = n - 1; k > 0; --k) out += "Push " + std::to_string(k) + "\n";
        if (n > 0) out += "Push \"i\"\nGetVariable\n";
    };
    if (!apply) {
        push_args(count);
        out += "Push null, " + std::to_string(count + 1) + ", \"" + fn + "\"\n";
    } else if (count < 0) {
        out += "Push null, 1, \"" + fn + "\"\n";
    } else {
        push_args(count);
        out += "Push " + std::to_string(count) + "\nInitArray\nPush null, 2, \"" + fn + "\"\n";
    }
    out += std::string("GetVariable\nPush \"") + (apply ? "apply" : "call") + "\"\nCallMethod\n";
    return out + "Push 1, \"trace\"\nCallFunction\nPop\n";
}

TEST(Avm1CallApplyPaths, EachFrameAsTheGeneralCallForEveryCount) {
    std::string source = kFrameFunctions;
    source += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 12\nLess2\nNot\nIf end\n";
    for (const char* fn : {"ten", "counted", "waits"}) {
        for (const int count : {0, 1, 2, 3, 8, 9, 10}) source += traced_call(fn, false, count);
        for (const int count : {-1, 0, 1, 2, 3, 8, 9}) source += traced_call(fn, true, count);
    }
    source += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\n";
    for (const uint8_t version : {6, 7, 8, 10}) {
        const Outcome direct = run(source, version, false);
        const Outcome general = run(source, version, true);
        EXPECT_FALSE(direct.halted) << " v" << int(version);
        EXPECT_EQ(general.traces.size(), 12u * 3 * 14) << " v" << int(version);
        EXPECT_EQ(direct.joined(), general.joined()) << " v" << int(version);
    }
}

// Operand counts beyond what the stack holds (fn.call's this and arguments
// or fn.apply's this and list, then nothing below): each frame takes only
// what is there, as the general call does.
TEST(Avm1CallApplyPaths, CountsPastTheStackAsTheGeneralCall) {
    std::string source = kFrameFunctions;
    source += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 12\nLess2\nNot\nIf end\n";
    for (const char* fn : {"ten", "counted", "waits"}) {
        for (const char* method : {"call", "apply"}) {
            for (const int count : {2, 3, 5, 11}) {
                source += "Push \"i\"\nGetVariable\nPush null, " + std::to_string(count) + ", \"" + fn +
                          "\"\nGetVariable\nPush \"" + method +
                          "\"\nCallMethod\nPush 1, \"trace\"\nCallFunction\nPop\n";
            }
        }
    }
    source += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\n";
    for (const uint8_t version : {6, 7, 8, 10}) {
        const Outcome direct = run(source, version, false);
        const Outcome general = run(source, version, true);
        EXPECT_FALSE(direct.halted) << " v" << int(version);
        EXPECT_EQ(general.traces.size(), 12u * 3 * 2 * 4) << " v" << int(version);
        EXPECT_EQ(direct.joined(), general.joined()) << " v" << int(version);
    }
}

// An array literal written for apply's list, as the only code between it
// and the call would have it, against the two ways the ops between can
// reach it: a getter of the function's name that takes it off the stack and
// puts it back, and a jump into the ops between after a receiver whose
// `apply` (Array's push) kept it.
struct LiteralCase {
    const char* name;
    const char* setup;
    const char* body;  // one pass of a loop over `i`
};

const char* const kReturnsFirst = R"(DefineFunction "fn" (a) {
Push "a"
GetVariable
Return
}
)";

const char* const kTraceTop = "Push 1, \"trace\"\nCallFunction\nPop\n";

const LiteralCase kLiteralCases[] = {
    {"a getter of the function's name keeps the literal",
     R"(DefineFunction "steal" () {
Pop
Pop
Push "_global"
GetVariable
StackSwap
Push "kept"
StackSwap
SetMember
Push "_global"
GetVariable
Push "kept"
GetMember
Push null, 2, "fn"
GetVariable
Return
}
Push null, "steal"
GetVariable
Push "f", 3, "this"
GetVariable
Push "addProperty"
CallMethod
Pop
)",
     R"(Push "i"
GetVariable
Push 1
InitArray
Push null, 2, "f"
GetVariable
Push "apply"
CallMethod
TRACE
Push "prev"
GetVariable
TRACE
Push "prev", "_global"
GetVariable
Push "kept"
GetMember
SetVariable
)"},
    {"a jump between the literal and the call, after push kept it",
     R"(Push "arr", 0
InitArray
SetVariable
Push "arr"
GetVariable
Push "apply", "Array"
GetVariable
Push "prototype"
GetMember
Push "push"
GetMember
SetMember
)",
     R"(Push "r", "arr"
GetVariable
SetVariable
Push "i"
GetVariable
Push 1
InitArray
mid:
Push null, 2, "r"
GetVariable
Push "apply"
CallMethod
TRACE
Push "r"
GetVariable
Push "arr"
GetVariable
StrictEquals
Not
If after
Push "r", "fn"
GetVariable
SetVariable
Push "arr"
GetVariable
Push "arr"
GetVariable
Push "length"
GetMember
Push 1
Subtract
GetMember
Jump mid
after:
Push "arr"
GetVariable
TRACE
)"},
};

TEST(Avm1CallApplyPaths, ListLiteralsKeptOnlyWhereNothingElseHoldsThem) {
    for (const LiteralCase& c : kLiteralCases) {
        SCOPED_TRACE(c.name);
        std::string body = c.body;
        for (size_t at = body.find("TRACE\n"); at != std::string::npos; at = body.find("TRACE\n"))
            body.replace(at, 6, kTraceTop);
        const std::string source = std::string(kReturnsFirst) + c.setup +
                                   "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 8\nLess2\nNot\nIf "
                                   "end\n" +
                                   body + "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\n";
        for (const uint8_t version : {6, 7, 8, 10}) {
            const Outcome direct = run(source, version, false);
            const Outcome general = run(source, version, true);
            EXPECT_FALSE(direct.halted) << " v" << int(version);
            EXPECT_GE(general.traces.size(), 16u) << " v" << int(version);
            EXPECT_EQ(direct.joined(), general.joined()) << " v" << int(version);
        }
    }
}

}  // namespace

}  // namespace call_apply_paths_test
