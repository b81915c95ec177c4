// Closures called plainly, by call and by apply in loops (the frames the
// cached CallFunction and CallMethod make from the operand stack, apply's
// list pushed from its run), against the same programs where every call is
// the general one (general_calls.hpp), in SWF 6, 7, 8 and 10: with what the
// direct frames must give way to or notice appearing in the middle of the
// loop (accessors and holes in apply's list, its length changed or made an
// accessor, `__resolve`, call and apply replaced, shadowed and deleted,
// watchers and setters on the captured variables, `with`, `arguments`,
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

struct Case {
    const char* name;
    const char* program;
    size_t min_lines;  // the program traces at least this many lines
};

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
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string source = avm1_twin::compile(c.program);
        ASSERT_FALSE(source.empty());
        for (const uint8_t version : {6, 7, 8, 10}) {
            const Outcome direct = run(source, version, false);
            const Outcome general = run(source, version, true);
            EXPECT_FALSE(direct.halted) << " v" << int(version);
            EXPECT_FALSE(general.halted) << " v" << int(version);
            EXPECT_GE(general.traces.size(), c.min_lines) << " v" << int(version);
            EXPECT_EQ(direct.joined(), general.joined()) << " v" << int(version);
        }
    }
}

}  // namespace

}  // namespace call_apply_paths_test
