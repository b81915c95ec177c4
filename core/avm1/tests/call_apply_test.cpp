// Function.prototype.call and apply of bytecode functions (the frame a
// cached CallMethod makes from the operand stack) against node running the
// same program, in each version: the receiver made of each kind of value,
// argument lists short and long, array-likes, closures, recursion and
// `arguments`. Each case calls in a loop, so that the cached paths run.
#include <gtest/gtest.h>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace call_apply_test {

namespace {

// A program is plain JavaScript, so that the same text can be run by node and compiled for the
// player. `what` labels a failure, and `from` is the lowest SWF version the case is run in. The
// default of 5 admits the whole version list of the test below.
struct Case {
    const char* what;
    const char* program;
    // Closures keep their scope from SWF 6 on.
    int from = 5;
};

// Results are traced as text, so a wrong receiver, argument or count shows up as a different line.
// In the argument case the first pass gives "undefined/undefined/0/-" for two.call(null) and
// "number/undefined/1/0" for two.call(null, i); the "-" keeps undefined out of the text, since its
// string form differs between SWF versions. In the closure case one counter is shared by call,
// apply and a plain call, so the first pass reads 2,5,6 and the second 8,11,12. A scope made anew
// by one of the paths would restart the sum.
constexpr Case kCases[] = {
    {"this of a null, undefined or missing receiver is the global object",
     R"(function who(tag) { return typeof tag + ":" + typeof this + ":" + (this.Math == Math); }
        for (var i = 0; i < 3; i++) {
            trace(who.call(null, "n" + i));
            trace(who.call(undefined, "u" + i));
            trace(who.call());
            trace(who.apply(null, ["a" + i]));
            trace(who.apply());
        })"},
    {"a primitive receiver is boxed",
     R"(function prim(d) { return typeof this + ":" + (this + d); }
        for (var i = 0; i < 3; i++) {
            trace(prim.call(5, i));
            trace(prim.call("ab", i));
            trace(prim.apply(true, [i]));
            trace(prim.apply(2.5, [i]));
        })"},
    {"an object receiver is this",
     R"(var o = {v: 4};
        function getv(d) { return this.v + d; }
        function own() { return this.v; }
        for (var i = 0; i < 3; i++) {
            trace(getv.call(o, i));
            trace(getv.apply(o, [i * 2]));
            trace("k" + i + own.call(o) + own.apply(o));
        })"},
    {"too few and too many arguments",
     R"(function two(a, b) { return typeof a + "/" + typeof b + "/" + arguments.length + "/" + (a == undefined ? "-" : a); }
        for (var i = 0; i < 3; i++) {
            trace(two.call(null));
            trace(two.call(null, i));
            trace(two.call(null, i, "x", 3));
            trace(two.apply(null, [i]));
            trace(two.apply(null, [i, 2, 3, 4]));
            trace(two.apply(null));
            trace(two.apply(null, null));
        })"},
    {"array-likes and lists past the frame's room",
     R"(var al = {}; al[0] = "p"; al[1] = "q"; al.length = 2;
        var text = {}; text[0] = "r"; text[1] = "s"; text.length = "2";
        function cat(a, b) { return a + "" + b; }
        function fwd(a, b) { return cat.apply(this, arguments); }
        function sum() { var s = 0; for (var k = 0; k < arguments.length; k++) s += arguments[k]; return s; }
        for (var i = 0; i < 3; i++) {
            trace(cat.apply(null, al));
            trace(cat.apply(null, text));
            trace(fwd(i, "z"));
            trace(sum.apply(null, [1, 2, 3, 4, 5, 6, 7, 8, 9, i]));
            trace(sum.call(null, 1, 2, 3, 4, 5, 6, 7, 8, 9, i));
        })"},
    {"closures read and store their outer call's variables",
     R"(function mk(k) { return function (x) { return x + k; }; }
        function counter() { var n = 0; return function (d) { n = n + d; return n; }; }
        var add3 = mk(3);
        var c = counter();
        for (var i = 0; i < 3; i++) {
            trace(add3.call(null, i) + "," + add3.apply(null, [i * 10]) + "," + mk(i).call(null, 1));
            trace(c.call(null, 2) + "," + c.apply(null, [3]) + "," + c(1));
        })",
     6},
    {"apply's list made by a literal, then its length and elements changed",
     R"(function show(v) { return v == undefined ? "-" : v; }
        function three(a, b, c) { return show(a) + "/" + show(b) + "/" + show(c) + "/" + arguments.length; }
        for (var i = 0; i < 3; i++) {
            var l = [i, "m"]; l.length = 3; trace(three.apply(null, l));
            var s = [i, 1, 2]; s.length = 1; trace(three.apply(null, s));
            var p = [i]; p[2] = "far"; trace(three.apply(null, p));
            var e = []; trace(three.apply(null, e) + three.apply(this, [[i, 2]]));
        })"},
    {"recursion through call and apply",
     R"(function fact(n) { if (n <= 1) return 1; return n * fact.call(null, n - 1); }
        function down(n) { if (n <= 0) return "."; return n + down.apply(null, [n - 1]); }
        for (var i = 0; i < 3; i++) trace(fact.call(null, i + 4) + " " + down.apply(null, [i + 2])))"},
    {"arguments, its callee, and a stored parameter",
     R"(function me(a) { return (arguments.callee == me) + ":" + arguments.length + ":" + arguments[0]; }
        function bump(a) { a = a + 1; return a; }
        for (var i = 0; i < 3; i++) {
            trace(me.call(null, i) + " " + me.apply(null, [i, i]));
            trace(bump.call(null, i) + " " + bump.apply(null, [i * 3]));
        })"},
};

// Node's output is taken once for a program and is the one expectation for all the versions, so a
// case must not depend on behaviour that changes between them. Where it does, `from` has to leave
// the older versions out.
TEST(Avm1CallApply, EachCaseTracesWhatNodePrintsInEveryVersion) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string expected = avm1_twin::shell("node " + avm1_twin::twin_script() + " run", c.program);
        // An empty answer means that node or the twin script did not run. Going on would compare
        // the traces with nothing, and a movie that also traces nothing would pass. The assertion
        // leaves the whole test, so later cases are not tried either.
        ASSERT_FALSE(expected.empty());
        // The compiled assembly carries no version of its own, so one compilation serves the whole
        // inner loop.
        const std::string source = avm1_twin::compile(c.program);
        ASSERT_FALSE(source.empty());
        for (const int version : {5, 6, 7, 8, 10}) {
            // With `from` at 6 the closure case skips 5 and runs in 6, 7, 8 and 10.
            if (version < c.from) continue;
            // Added to the case's label, this makes a failed comparison name both the program and
            // the SWF version.
            SCOPED_TRACE(version);
            // The version directive has to be the first line, ahead of the compiled code. The
            // comparison is of the whole text, so an extra, missing or reordered trace fails as
            // well as a wrong value.
            EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + source, 1),
                      expected);
        }
    }
}

}  // namespace

}  // namespace call_apply_test
