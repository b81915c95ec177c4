// A sort's comparator called in the frame made once for the sort, against the
// same programs where every call takes the general call: a host that only
// forwards to the run-time's own makes each bytecode call from a native (and
// from the action loop) the general one. Comparators of every shape the
// direct frame takes or gives way on: inconsistent results, non-numbers,
// changes to the array, throws, `arguments`, `this`, closures, `with`,
// __resolve, accessors, watchers, deletes, replaced prototypes and methods,
// computed names, nested sorts; the DefineFunction2 shapes by flags. Each in
// SWF 6, 7, 8 and 10.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/repeated_call.hpp"
#include "core/avm1/tests/general_calls.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace repeated_call_test {

namespace {

using namespace pennon_core::avm1;
using avm1_general_calls::run;
using avm1_machine_test::Outcome;

// One program for `check`, with the least output that counts as having run. The floor keeps two
// runs that both stop early from passing merely because they agree.
struct Case {
    const char* name;
    // Holds two kinds of text: in `kScriptCases` it is script source without the prelude, while
    // the Case handed to `check` must carry assembler text. The script test therefore builds a new
    // Case around the compiled source and doesn't pass the table's entry on.
    std::string asm_text;
    size_t min_lines;  // the program traces at least this many lines
};

// Runs one program on both call paths in four versions and compares everything it traced. It has
// to return void, since the ASSERT inside leaves by a plain return; that ends this case alone, and
// a caller looping over cases goes on to the next.
void check(const Case& c) {
    // An empty program would trace nothing on either path, and the comparison below would then
    // hold without testing anything.
    ASSERT_FALSE(c.asm_text.empty()) << c.name;
    for (const uint8_t version : {6, 7, 8, 10}) {
        // The last argument picks the path: false lets the sort use its direct frame, true sends
        // its calls through the general one. Text and version are the same for both, so a
        // difference in the traces comes from the path.
        const Outcome direct = run(c.asm_text, version, false);
        const Outcome general = run(c.asm_text, version, true);
        // Both runs are checked for a halt, because two runs halted at the same point would still
        // have equal traces.
        EXPECT_FALSE(direct.halted) << c.name << " v" << int(version);
        EXPECT_FALSE(general.halted) << c.name << " v" << int(version);
        // Only the general run is held to the floor; the direct one is covered by the equality
        // that follows. The message prints the general trace, which shows how far a short program
        // came.
        EXPECT_GE(general.traces.size(), c.min_lines) << c.name << " v" << int(version) << "\n" << general.joined();
        // The whole trace is compared as one text, so the order of lines counts too. Where a
        // comparator logs its arguments, the two paths must make the same calls in the same order,
        // not just reach the same sorted array.
        EXPECT_EQ(direct.joined(), general.joined()) << c.name << " v" << int(version);
    }
}

// Each comparator sorts the same arrays, its calls logged: `show` traces the
// result, the log and the array's length.
const char* const kPrelude =
    "var log = [];\n"
    "function show(r, a) { trace(r + \" | \" + log + \" | \" + a.length); log = []; }\n"
    "function nums() { return [5, 3, 9, 1, 7, 3, 0, 8, 2, 6, 4, 11, 10]; }\n"
    "function objs() { var r = []; for (var i = 0; i < 12; i++) r.push({ k: i % 4, id: i }); return r; }\n"
    "function ids(r) { var s = []; for (var i = 0; i < r.length; i++) s.push(r[i].id); return s; }\n";

// Each source runs after `kPrelude`, and its last number counts its own `show` and top-level
// `trace` calls: "arguments and this" has six shows and one trace, so 7. A statement that traces
// should raise that number. Sorts start from a new array because most of them reorder it in place.
// In "inconsistent", `n % 3 - 1` gives 0, 1, -1 in turn, whatever the elements are. In "replaced
// prototypes and methods", `push` must be put back before the last sort, since `objs` and `ids`
// build their arrays with it.
const Case kScriptCases[] = {
    {"numbers",
     "var a = nums(); show(a.sort(function (x, y) { log.push(x + \":\" + y); return x - y; }), a);\n"
     "var b = nums(); show(b.sort(function (x, y) { return y - x; }, Array.NUMERIC), b);\n"
     "var c = nums(); show(c.sort(function (x, y) { return x - y; }, Array.DESCENDING), c);\n"
     "var d = nums(); show(d.sort(function (x, y) { return x - y; }, Array.RETURNINDEXEDARRAY), d);\n"
     "var e = nums(); show(e.sort(function (x, y) { return x - y; }, Array.UNIQUESORT), e);\n"
     "var f = [2, 1]; show(f.sort(function (x, y) { return x - y; }, Array.UNIQUESORT), f);\n",
     6},
    {"ties stay where they fall",
     "var a = objs(); show(ids(a.sort(function (x, y) { return x.k - y.k; })), a);\n"
     "var b = objs(); show(ids(b.sort(function (x, y) { return y.k - x.k; })), b);\n",
     2},
    {"inconsistent",
     "var n = 0;\n"
     "var a = nums(); show(a.sort(function (x, y) { n++; return n % 3 - 1; }), a);\n"
     "var b = nums(); show(b.sort(function (x, y) { return x < y ? 1 : -1; }), b);\n"
     "var c = nums(); show(c.sort(function (x, y) { return 1; }), c);\n"
     "var d = nums(); show(d.sort(function (x, y) { return -1; }), d);\n",
     4},
    {"not numbers",
     "var a = nums(); show(a.sort(function (x, y) { return \"abc\"; }), a);\n"
     "var b = nums(); show(b.sort(function (x, y) { return x > y; }), b);\n"
     "var c = nums(); show(c.sort(function (x, y) { return null; }), c);\n"
     "var d = nums(); show(d.sort(function (x, y) { }), d);\n"
     "var e = nums(); show(e.sort(function (x, y) { return String(x - y); }), e);\n"
     "var f = nums(); show(f.sort(function (x, y) { return { valueOf: function () { log.push(x); return y - x; } "
     "}; }), f);\n"
     "var g = nums(); show(g.sort(function (x, y) { return x - y > 0 ? Infinity : -Infinity; }), g);\n"
     "var h = nums(); show(h.sort(function (x, y) { return NaN; }), h);\n",
     8},
    {"array changed",
     "var a = nums(); show(a.sort(function (x, y) { a.length = 2; return x - y; }), a);\n"
     "var b = nums(); show(b.sort(function (x, y) { b[0] = \"z\"; b.push(7); return x - y; }), b);\n"
     "var c = nums(); show(c.sort(function (x, y) { delete c[1]; return x - y; }), c);\n"
     "var d = nums(); show(d.sort(function (x, y) { d.splice(0, 1); return x - y; }), d);\n",
     4},
    {"arguments and this",
     "var a = nums(); show(a.sort(function (x, y) { return arguments[0] - arguments[1]; }), a);\n"
     "var b = nums(); show(b.sort(function (x, y) { log.push(arguments.length); return x - y; }), b);\n"
     "var kept;\n"
     "var c = nums(); show(c.sort(function (x, y) { kept = arguments; return x - y; }), c);\n"
     "trace(kept[0] + \" \" + kept[1] + \" \" + kept.length + \" \" + typeof kept.callee);\n"
     "var d = [2, 1, 3]; show(d.sort(function (x, y) { log.push(typeof this); return x - y; }), d);\n"
     "var e = nums(); show(e.sort(function (x, y, z) { log.push(typeof z); return x - y; }), e);\n"
     "var f = nums(); show(f.sort(function () { return arguments[1] - arguments[0]; }), f);\n",
     7},
    {"closures and locals",
     "var fs = [];\n"
     "var a = nums(); show(a.sort(function (x, y) { fs.push(function () { return x - y; }); return x - y; }), a);\n"
     "trace(fs.length + \" \" + fs[0]() + \" \" + fs[fs.length - 1]());\n"
     "var b = nums(); show(b.sort(function (x, y) { var d = x - y; x = 0; return d; }), b);\n"
     "var c = nums(); show(c.sort(function (x, y) { x = y; return x - y; }), c);\n"
     "function outer(s) { var m = s; return function (x, y) { m++; return (x - y) * s; }; }\n"
     "var d = nums(); var cmp = outer(-1); show(d.sort(cmp), d);\n",
     5},
    {"with, resolve and computed names",
     "var o = { w: 1 };\n"
     "var a = nums(); show(a.sort(function (x, y) { with (o) { w = w + 1; return x - y; } }), a);\n"
     "trace(o.w);\n"
     "var r = []; for (var i = 0; i < 8; i++) { var e = { id: i }; e.__resolve = function (n) { return this.id % 3; };"
     " r.push(e); }\n"
     "show(ids(r.sort(function (x, y) { return x.k - y.k; })), r);\n"
     "var b = objs(); show(ids(b.sort(function (x, y) { var n = \"k\"; return x[n] - y[n]; })), b);\n"
     "var c = objs(); show(ids(c.sort(function (x, y) { return eval(\"x\").k - y[\"\" + \"k\"]; })), c);\n",
     5},
    {"accessors and watchers",
     "var r = []; for (var i = 0; i < 8; i++) { var e = { id: i };"
     " e.addProperty(\"k\", function () { log.push(this.id); return this.id % 3; }, null); r.push(e); }\n"
     "show(ids(r.sort(function (x, y) { return x.k - y.k; })), r);\n"
     "var w = { n: 0 }; w.watch(\"n\", function (p, was, now) { log.push(was); return now * 2; });\n"
     "var a = nums(); show(a.sort(function (x, y) { w.n = x; return x - y; }), a);\n"
     "trace(w.n);\n"
     "var g = { n: 0 }; g.addProperty(\"v\", function () { return this.n; }, function (v) { this.n += v; });\n"
     "var b = nums(); show(b.sort(function (x, y) { g.v = 1; return x - y; }), b);\n"
     "trace(g.n);\n",
     5},
    {"replaced prototypes and methods",
     "var a = nums(); show(a.sort(function (x, y) { a.__proto__ = Object.prototype; return x - y; }), a);\n"
     "var saved = Array.prototype.push;\n"
     "var b = nums(); show(b.sort(function (x, y) { Array.prototype.push = function (v) { log.unshift(v); }; "
     "log.push(x); return x - y; }), b);\n"
     "Array.prototype.push = saved;\n"
     "var c = nums(); var n = 0; var cmp = function (x, y) { if (++n == 5) c.sort = null; return x - y; };\n"
     "show(c.sort(cmp), c);\n"
     "var d = objs(); show(ids(d.sort(function (x, y) { Object.prototype.k = 1; return x.k - y.k; })), d);\n"
     "delete Object.prototype.k;\n",
     4},
    {"nested sorts and holes",
     "var a = nums(); show(a.sort(function (x, y) { var t = [y, x]; t.sort(function (p, q) { return p - q; }); "
     "return t[0] == x ? -1 : 1; }), a);\n"
     "var h = [5]; h[2] = 3; h[4] = 1; h[9] = 2;\n"
     "show(h.sort(function (x, y) { log.push(typeof x + typeof y); return x - y; }), h);\n"
     "var deep = 0;\n"
     "function rec(x, y) { if (deep < 3) { deep++; [3, 1, 2].sort(rec); } return x - y; }\n"
     "var b = nums(); show(b.sort(rec), b);\n"
     "var c = nums(); show(c.sort(Math.max), c);\n",
     4},
};

// The DefineFunction2 shapes: registers by flags, `this`, `arguments` and
// `super` preloaded or waiting, parameters by name, a constant pool of
// the body's own.
std::string sort_with(const char* fn, const char* array) {
    // CallMethod takes the method name, the object, the argument count and then the arguments from
    // the top down, so the comparator goes on first and "sort" last. The result stays on the stack
    // as the argument of `trace`, and the final Pop drops what `trace` returns, leaving the stack
    // as it was found. Both names are looked up when this text runs, so the function and the array
    // must be defined earlier in the program.
    return std::string("Push \"") + fn + "\"\nGetVariable\nPush 1, \"" + array +
           "\"\nGetVariable\nPush \"sort\"\nCallMethod\nPush 1, \"trace\"\nCallFunction\nPop\n";
}

std::string array_of(const char* name) {
    // The final 8 is the element count, not an element. InitArray takes the elements from the top
    // down, so the array reads 11, 5, 2, 8, 1, 4, 3, 9. The name lies beneath them for
    // SetVariable; a count one too high would take the name in as an element, so the count must
    // change along with the list.
    return std::string("Push \"") + name + "\", 9, 3, 4, 1, 8, 2, 5, 11, 8\nInitArray\nSetVariable\n";
}

std::string register_program() {
    // The definitions come first because each one is an action that must run before `sort_with`
    // looks its function up. Preloaded values take the registers from r:1 on, which is why the
    // parameters start at r:3 in "preloads" and at r:2 in "thisOnly"; both trace the type of
    // `this` on every call. "readsArgs" gets x as `arguments[0]`, by name. "throws" jumps to `go`
    // unless y equals 4, and otherwise falls through to the Throw. Whatever way they read their
    // operands, the comparators that return give x - y, an ascending order.
    std::string s =
        "DefineFunction2 \"plain\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
        " Push r:1, r:2\n Subtract\n Return\n}\n"
        "DefineFunction2 \"extra\" regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
        " Push r:3\n Push \"trace\"\n GetVariable\n Pop\n Pop\n"
        " Push r:1\n StoreRegister 3\n Pop\n"
        " Push r:3, r:2\n Subtract\n Return\n}\n"
        "DefineFunction2 \"waits\" regs=3 flags=0 (r:1 x, r:2 y) {\n"
        " Push r:1, r:2\n Subtract\n Return\n}\n"
        "DefineFunction2 \"readsArgs\" regs=3 flags=SuppressThis|SuppressSuper (r:1 x, r:2 y) {\n"
        " Push \"arguments\"\n GetVariable\n Push 0\n GetMember\n Push r:2\n Subtract\n Return\n}\n"
        "DefineFunction2 \"preloads\" regs=5 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 x, r:4 y) {\n"
        " Push r:1\n TypeOf\n Push 1, \"trace\"\n CallFunction\n Pop\n"
        " Push r:2, 0\n GetMember\n Push r:2, 1\n GetMember\n Subtract\n Return\n}\n"
        "DefineFunction2 \"thisOnly\" regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x, r:3 y) {\n"
        " Push r:1\n TypeOf\n Push 1, \"trace\"\n CallFunction\n Pop\n"
        " Push r:2, r:3\n Subtract\n Return\n}\n"
        "DefineFunction2 \"named\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper (x, y) {\n"
        " Push \"x\"\n GetVariable\n Push \"y\"\n GetVariable\n Subtract\n Return\n}\n"
        "DefineFunction2 \"throws\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
        " Push r:2, 4\n Equals2\n Not\n If go\n Push \"thrown at 4\"\n Throw\ngo:\n"
        " Push r:1, r:2\n Subtract\n Return\n}\n"
        "DefineFunction2 \"pool\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
        " ConstantPool \"q\"\n Push r:1, r:2\n Subtract\n Return\n}\n";
    // "throws" is left out here, as it needs the Try block built further down.
    for (const char* fn : {"plain", "extra", "waits", "readsArgs", "preloads", "thisOnly", "named", "pool"}) {
        // The array is made again for each comparator, because the sort before it left "a" in
        // order and the next one would otherwise start from sorted input.
        s += array_of("a");
        s += sort_with(fn, "a");
    }
    // Set outside the Try block under a name of its own, so that it can still be read after the
    // throw has ended the sort.
    s += array_of("b");
    // A throw from the comparator skips the rest of `sort_with`, its trace included, and the catch
    // block traces the thrown text instead. The array is then traced after the block, so both
    // paths must also agree on what an interrupted sort leaves in it.
    s += "Try {\n" + sort_with("throws", "b") +
         "} catch \"e\" {\n Push \"e\"\n GetVariable\n Push 1, \"trace\"\n"
         " CallFunction\n Pop\n}\nPush \"b\"\nGetVariable\nPush 1, \"trace\"\nCallFunction\nPop\n";
    return s;
}

}  // namespace

TEST(Avm1RepeatedCall, ScriptComparatorsAsTheGeneralCall) {
    for (const Case& c : kScriptCases) {
        SCOPED_TRACE(c.name);
        // The prelude is joined on before compiling, so that `show`, `nums` and the others are
        // part of the same program. It traces nothing by itself, and the case's line count holds
        // unchanged.
        check({c.name, avm1_twin::compile(std::string(kPrelude) + c.asm_text), c.min_lines});
    }
}

// Ten lines come from outside the comparators: eight sort results, one from the Try statement and
// one for "b" after it. Asking for 11 therefore also requires a line traced inside a comparator,
// by "preloads" or "thisOnly".
TEST(Avm1RepeatedCall, RegisterComparatorsAsTheGeneralCall) { check({"registers", register_program(), 11}); }

}  // namespace repeated_call_test
