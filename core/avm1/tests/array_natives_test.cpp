// The array natives' element moves and script callbacks where the player's
// rules are not node's: comparators of every result kind and shape, that
// throw or change the array, with each sort flag, on holes, subclasses and
// accessors; splice with every argument count over read-only, hidden and
// accessor elements, watches, subclasses and names past the cached ones;
// stores that grow an array by index, past the cached names too; the length
// the natives keep beside the one found by name.
// Each program runs in SWF 6, 7, 8 and 10 (SWF 6 reads undefined apart).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace array_natives_test {

namespace {

// A plain aggregate that each test fills in member order. It owns the program text but only
// borrows the expected strings, so these must outlive the call to run: literals do, and so do the
// namespace-level std::string objects behind the comparators' c_str() pointers.
struct Program {
    const char* name;
    std::string asm_text;
    const char* expected;     // SWF 7 and later
    const char* expected_v6;  // null: the same
    // kGrowingStores calls its own run() twice, so that test passes 2 and writes its 22 expected
    // lines once. A program without such a repeat keeps the default, and a wrong count here fails
    // every version.
    int passes = 1;           // the program traces its lines this many times
};

// Runs one program in each SWF version and compares the whole trace as a single string, so a
// missing, extra or reordered line fails just as a wrong value does. The version in each message
// tells the four runs apart.
void run(const Program& p) {
    // ASSERT returns from this function at once, so an empty program is reported a single time
    // under its name instead of failing again in each of the four versions.
    ASSERT_FALSE(p.asm_text.empty()) << p.name;
    for (const uint8_t version : {6, 7, 8, 10}) {
        const auto r = avm1_machine_test::run_program(p.asm_text, version);
        // EXPECT, not ASSERT, lets the comparison below go ahead after a halt, and its output then
        // shows how many lines the program traced before it stopped.
        EXPECT_FALSE(r.halted) << p.name << " v" << int(version);
        // Only version 6 can pick the other text. With a null expected_v6 it falls back to the
        // common one, so null claims that SWF 6 traces exactly the same.
        const char* once = version == 6 && p.expected_v6 ? p.expected_v6 : p.expected;
        std::string expected;
        for (int i = 0; i < p.passes; ++i) expected += once;
        EXPECT_EQ(r.joined(), expected) << p.name << " v" << int(version);
    }
}

// The log holds the operands of each call, so the program fixes which pairs are compared and in
// what order: cmpLog on 3,1,2 must see 31, 32, 21. Results count as numbers: true as 1, null as 0,
// an object by its valueOf, while "abc" is no number and leaves 3,1,2 in place. Changing the array
// meanwhile doesn't disturb the sort: emptying b still gives 1,3,5,9 with length 4, and c loses
// its "z" but keeps a pushed 7 from each of seven calls, making 4 + 7 = 11.
const char* const kComparators =
    "var log = [];\n"
    "function cmpLog(x, y) { log.push(x + \"\" + y); return x - y; }\n"
    "var a = [3, 1, 2];\n"
    "trace(a.sort(function (x, y) { log.push(x + \"\" + y); return \"abc\"; }));\n"
    "trace(log); log = [];\n"
    "trace([3, 1, 2].sort(function (x, y) { return x > y; }));\n"
    "trace([3, 1, 2].sort(function (x, y) { return null; }));\n"
    "trace([3, 1, 2].sort(function (x, y) { return { valueOf: function () { return y - x; } }; }));\n"
    "var b = [5, 3, 9, 1];\n"
    "trace(b.sort(function (x, y) { b.length = 0; return x - y; }));\n"
    "trace(b.length);\n"
    "var c = [5, 3, 9, 1];\n"
    "trace(c.sort(function (x, y) { c[0] = \"z\"; c.push(7); return x - y; }));\n"
    "trace(c.length);\n"
    "trace([2, 1].sort(function (x, y) { trace(typeof this); return x - y; }));\n"
    "function ids(r) { var s = []; for (var i = 0; i < r.length; i++) s.push(r[i].id); return s; }\n"
    "var ties = [];\n"
    "for (var i = 0; i < 9; i++) ties.push({ k: i % 3, id: i });\n"
    "trace(ids(ties.slice(0).sort(function (x, y) { return x.k - y.k; })));\n"
    "trace(ids(ties.slice(0).sort(function (x, y) { return x.k - y.k; }, Array.DESCENDING)));\n"
    "trace(ties.slice(0).sort(function (x, y) { return x.k - y.k; }, Array.UNIQUESORT));\n"
    "trace(ties.slice(0).sort(function (x, y) { return x.k - y.k; }, Array.RETURNINDEXEDARRAY));\n"
    "trace([\"b\", \"A\", \"c\"].sort(function (x, y) { return x < y ? -1 : 1; }, Array.CASEINSENSITIVE | "
    "Array.NUMERIC));\n"
    "trace([10, 9, 1].sort(function (x, y) { return x - y; }, Array.NUMERIC | Array.DESCENDING));\n"
    "var h = [];\n"
    "h[0] = 3; h[4] = 1; h[2] = 2;\n"
    "trace(h.sort(function (x, y) { log.push(x + \"\" + y); return x < y ? -1 : x > y ? 1 : 0; }));\n"
    "trace(log); log = [];\n"
    "function Sub() {}\n"
    "Sub.prototype = new Array();\n"
    "var s = new Sub();\n"
    "s.push(3, 1, 2);\n"
    "trace(s.sort(cmpLog).join(\",\"));\n"
    "trace(log); log = [];\n"
    "trace([3, 1, 2].sort(Math.max));\n"
    "var g = [4, 2, 8];\n"
    "g.addProperty(\"1\", function () { return 100; }, null);\n"
    "trace(g.sort(function (x, y) { return x - y; }).join(\",\"));\n"
    "var wd = [4, 2, 8];\n"
    "wd.watch(\"0\", function (n, o, v) { trace(\"watch \" + v); return v; });\n"
    "trace(wd.sort(function (x, y) { return x - y; }).join(\",\"));\n"
    "function outer() { return [3, 1, 2].sort(function (x, y) { return arguments.callee == null ? 0 : x - y; }); }\n"
    "trace(outer());\n";

// Up to the splice at (1, -1) the calls work on what the one before left, so adding or removing
// one changes the lines after it. In ro index 3 is read-only: removing e1 moves e2 and e3 down,
// the store of e4 at 3 is refused, and e3 stands twice while e4 is lost. In hid the hiding stays
// with index 2 and doesn't travel with the element. In big, cutting ten at 1020 makes index 1020
// hold 1030, and three inserted at 2000 push 2010 on to index 2003: 3000 - 10 + 3 = 2993.
const char* const kSplices =
    "function fresh() { var r = []; for (var i = 0; i < 8; i++) r.push(\"e\" + i); return r; }\n"
    "var a = fresh();\n"
    "trace(a.splice());\n"
    "trace(a.splice(6) + \" \" + a);\n"
    "a = fresh();\n"
    "trace(a.splice(1, 2) + \" \" + a);\n"
    "trace(a.splice(1, 0, \"x\") + \" \" + a);\n"
    "trace(a.splice(1, 2, \"p\", \"q\", \"r\") + \" \" + a);\n"
    "trace(a.splice(-2, 1) + \" \" + a);\n"
    "trace(a.splice(20, 1, \"end\") + \" \" + a);\n"
    "trace(a.splice(2, 100) + \" \" + a);\n"
    "trace(a.splice(0, undefined) + \" \" + a.length);\n"
    "trace(a.splice(undefined, 1) + \" \" + a.length);\n"
    "trace(a.splice(1, -1) + \" \" + a);\n"
    "var ro = fresh();\n"
    "ASSetPropFlags(ro, \"3\", 4);\n"
    "trace(ro.splice(1, 1) + \" \" + ro);\n"
    "trace(ro.splice(1, 0, \"in\") + \" \" + ro);\n"
    "var hid = fresh();\n"
    "ASSetPropFlags(hid, \"2\", 1);\n"
    "trace(hid.splice(0, 1) + \" \" + hid);\n"
    "var keys = [];\n"
    "for (var k in hid) keys.push(k);\n"
    "trace(keys.sort());\n"
    "var acc = fresh();\n"
    "acc.addProperty(\"2\", function () { return \"got\"; }, function (v) { trace(\"set \" + v); });\n"
    "trace(acc.splice(1, 1) + \" \" + acc + \" \" + acc[2]);\n"
    "trace(acc.splice(0, 0, \"front\") + \" \" + acc + \" \" + acc[3]);\n"
    "var w = fresh();\n"
    "w.watch(\"1\", function (n, o, v) { trace(\"watch \" + n + \" \" + v); return v; });\n"
    "trace(w.splice(0, 1) + \" \" + w);\n"
    "function Sub() {}\n"
    "Sub.prototype = new Array();\n"
    "var s = new Sub();\n"
    "s.push(\"a\", \"b\", \"c\", \"d\");\n"
    "trace(s.splice(1, 1, \"x\", \"y\") + \" \" + s.join(\",\") + \" \" + s.length);\n"
    "var big = [];\n"
    "for (var i = 0; i < 3000; i++) big.push(i);\n"
    "big.splice(1020, 10);\n"
    "big.splice(2000, 0, \"u\", \"v\", \"w\");\n"
    "trace(big.length + \" \" + big[1019] + \" \" + big[1020] + \" \" + big[1999] + \" \" + big[2000] + \" \" + "
    "big[2003] + \" \" + big[2992]);\n"
    "var o = { length: 4 };\n"
    "o[0] = \"a\"; o[1] = \"b\"; o[2] = \"c\"; o[3] = \"d\";\n"
    "o.splice = Array.prototype.splice;\n"
    "trace(o.splice(1, 1) + \" \" + o[0] + o[1] + o[2] + o[3] + \" \" + o.length);\n";

// Stores that grow an array by index, beside every receiver, key and entry
// that must take the general assignment instead.
const char* const kGrowingStores =
    "function keys(o) { var k = []; for (var n in o) k.push(n); k.sort(); return k.join(\" \"); }\n"
    "// Twice: the second run takes the decoded paths throughout.\n"
    "function run() {\n"
    "    var a = [];\n"
    "    for (var i = 0; i < 5; i++) a[i] = i * 2;\n"
    "    trace(a + \" \" + a.length);\n"
    "    a[7] = \"h\";\n"
    "    a[5] = \"f\";\n"
    "    trace(a.length + \" \" + a[6] + \" \" + a[7] + \" \" + keys(a));\n"
    "    var b = [];\n"
    "    b[-1] = \"neg\"; b[0.5] = \"half\"; b[4294967297] = \"huge\"; b[0] = \"z\"; b[\"07\"] = \"s\"; b[\"1e3\"] = "
    "\"e\";\n"
    "    b[1] = \"one\";\n"
    "    trace(b.length + \" \" + b[-1] + \" \" + b[0.5] + \" \" + b[4294967297] + \" \" + b[7] + \" \" + b[1000] + \" "
    "\" + keys(b));\n"
    "    var c = [];\n"
    "    c[3] = \"x\";\n"
    "    for (var i = 0; i < 4; i++) c[i] = \"y\" + i;\n"
    "    trace(c.length + \" \" + c[3] + \" \" + keys(c));\n"
    "    var r = [];\n"
    "    r.__resolve = function (n) { return \"resolved \" + n; };\n"
    "    r[0] = \"r0\"; r[1] = \"r1\";\n"
    "    trace(r.length + \" \" + r[1] + \" \" + r[2]);\n"
    "    var w = [];\n"
    "    w.watch(\"1\", function (n, o, v) { trace(\"watch \" + n + \" \" + v); return v + \"!\"; });\n"
    "    w[0] = \"w0\"; w[1] = \"w1\"; w[2] = \"w2\";\n"
    "    trace(w + \" \" + w.length);\n"
    "    var p = [];\n"
    "    p.addProperty(\"2\", function () { return \"got\"; }, function (v) { trace(\"set 2 \" + v); });\n"
    "    p[0] = 0; p[1] = 1; p[2] = 2; p[3] = 3;\n"
    "    trace(p.length + \" \" + p[2] + \" \" + p[3]);\n"
    "    Array.prototype.addProperty(\"6\", function () { return \"proto got\"; }, function (v) { trace(\"proto set 6 "
    "\" + v); });\n"
    "    var q = [];\n"
    "    for (var i = 0; i < 8; i++) q[i] = i;\n"
    "    trace(q.length + \" \" + q[6] + \" \" + q[7]);\n"
    "    q.push(\"pushed\");\n"
    "    trace(q.length + \" \" + q[8]);\n"
    "    delete Array.prototype[\"6\"];\n"
    "    function Sub() {}\n"
    "    Sub.prototype = new Array();\n"
    "    Sub.prototype[0] = \"inherited\";\n"
    "    var s = new Sub();\n"
    "    s[0] = \"own\"; s[1] = \"own1\";\n"
    "    trace(s.length + \" \" + s[0] + \" \" + s[1]);\n"
    "    function Plain() {}\n"
    "    Plain.prototype = [];\n"
    "    var t = new Plain();\n"
    "    t.push(1);\n"
    "    t[1] = 2; t[2] = 3;\n"
    "    trace(t.length + \" \" + t.join(\"-\"));\n"
    "    var l = [];\n"
    "    l.length = 3;\n"
    "    l[0] = \"a\"; l[1] = \"b\"; l[2] = \"c\"; l[3] = \"d\";\n"
    "    trace(l.length + \" \" + l);\n"
    "    var ro = [1, 2];\n"
    "    ASSetPropFlags(ro, \"length\", 4);\n"
    "    ro[2] = 3; ro[3] = 4;\n"
    "    trace(ro.length + \" \" + ro[2] + \" \" + ro[3]);\n"
    "    var big = [];\n"
    "    for (var i = 0; i < 1100; i++) big[i] = i;\n"
    "    var sum = 0;\n"
    "    for (var i = 0; i < big.length; i++) sum += big[i];\n"
    "    big[1023] = \"x\";\n"
    "    trace(big.length + \" \" + sum + \" \" + big[1023] + \" \" + big[1024] + \" \" + big[1099] + \" \" + "
    "big.join(\"\").length);\n"
    "    var gap = [];\n"
    "    for (var i = 0; i < 3; i++) gap[i] = i;\n"
    "    gap.pop();\n"
    "    gap[2] = \"again\";\n"
    "    gap[3] = \"more\";\n"
    "    trace(gap.length + \" \" + gap);\n"
    "    var del = [];\n"
    "    for (var i = 0; i < 4; i++) del[i] = i;\n"
    "    delete del[1];\n"
    "    del[4] = 4;\n"
    "    trace(del.length + \" \" + del + \" \" + keys(del));\n"
    "    var m = [];\n"
    "    for (var i = 0; i < 1160; i++) m[i] = \"v\" + i;\n"
    "    m[1500] = \"far\";\n"
    "    m[1090] = \"again\";\n"
    "    var found = 0;\n"
    "    for (var k in m) if (m[k] == \"v\" + k) found++;\n"
    "    trace(found + \" \" + m[\"1100\"] + \" \" + m[\"1159\"] + \" \" + m[1500] + \" \" + m[\"1090\"] + \" \" + "
    "m.length);\n"
    "    var x = [], y = [];\n"
    "    for (var i = 0; i < 1100; i++) { x.push(i); y.push(-i); }\n"
    "    var both = 0;\n"
    "    for (var k in x) if (x[k] == k && y[k] == -k) both++;\n"
    "    trace(both + \" \" + x[\"1099\"] + \" \" + y[\"1098\"]);\n"
    "    // The names themselves, as for-in gives them.\n"
    "    var ks = 0, kl = 0;\n"
    "    for (var k in y) { ks += Number(k); kl += k.length; }\n"
    "    for (var k in m) { ks += Number(k); kl += k.length; }\n"
    "    trace(ks + \" \" + kl);\n"
    "}\n"
    "run();\n"
    "run();\n";

// DefineFunction2 comparators: parameters in registers, `arguments` and
// `this` preloaded, a throw out of the sort.
const char* const kRegisterComparators =
    "; comparators as DefineFunction2 bodies: registers, preloads, a throw\n"
    "DefineFunction2 \"cmp\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
    " Push r:1, r:2\n"
    " Subtract\n"
    " Return\n"
    "}\n"
    "DefineFunction2 \"cmpArgs\" regs=3 flags=PreloadArguments|PreloadThis|SuppressSuper (y) {\n"
    " Push r:1, 0\n"
    " GetMember\n"
    " Push r:1, 1\n"
    " GetMember\n"
    " Subtract\n"
    " Push \"y\"\n"
    " GetVariable\n"
    " Pop\n"
    " Return\n"
    "}\n"
    "DefineFunction2 \"cmpThrow\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y) {\n"
    " Push r:1, 1\n"
    " Equals2\n"
    " Not\n"
    " If go\n"
    " Push \"thrown at 1\"\n"
    " Throw\n"
    "go:\n"
    " Push r:1, r:2\n"
    " Subtract\n"
    " Return\n"
    "}\n"
    "Push \"a\", 5, 2, 8, 1, 4\n"
    "InitArray\n"
    "SetVariable\n"
    "Push \"cmp\"\n"
    "GetVariable\n"
    "Push 1, \"a\"\n"
    "GetVariable\n"
    "Push \"sort\"\n"
    "CallMethod\n"
    "Push 1, \"trace\"\n"
    "CallFunction\n"
    "Pop\n"
    "Push \"cmpArgs\"\n"
    "GetVariable\n"
    "Push 1, \"a\"\n"
    "GetVariable\n"
    "Push \"sort\"\n"
    "CallMethod\n"
    "Push 1, \"trace\"\n"
    "CallFunction\n"
    "Pop\n"
    "Push \"b\", 5, 2, 8, 1, 4\n"
    "InitArray\n"
    "SetVariable\n"
    "Try {\n"
    " Push \"cmpThrow\"\n"
    " GetVariable\n"
    " Push 1, \"b\"\n"
    " GetVariable\n"
    " Push \"sort\"\n"
    " CallMethod\n"
    " Push 1, \"trace\"\n"
    " CallFunction\n"
    " Pop\n"
    "} catch \"e\" {\n"
    " Push \"e\"\n"
    " GetVariable\n"
    " Push 1, \"trace\"\n"
    " CallFunction\n"
    " Pop\n"
    "}\n"
    "Push \"b\"\n"
    "GetVariable\n"
    "Push 1, \"trace\"\n"
    "CallFunction\n"
    "Pop\n";

// The length the natives read and store beside the one a computed name
// finds, through each change of the entries that may hide it or move it:
// other spellings, a deleted length, a getter, many names after it, shifts.
const char* const kLengths =
    "function both(a) { return a.push(\"p\") + \" \" + a[\"len\" + \"gth\"]; }\n"
    "var a = [1, 2, 3];\n"
    "trace(both(a));\n"
    "a.length = 2;\n"
    "trace(both(a) + \" \" + a);\n"
    "a.LENGTH = 10;\n"
    "trace(both(a) + \" \" + a.LENGTH);\n"
    "a.Length = 1;\n"
    "trace(both(a) + \" \" + a.join(\",\"));\n"
    "for (var i = 0; i < 20; i++) a[\"n\" + i] = i;\n"
    "trace(both(a) + \" \" + a.pop() + \" \" + a.length);\n"
    "ASSetPropFlags(a, \"length\", 0, 7);\n"
    "delete a.length;\n"
    "trace(both(a) + \" \" + a.length);\n"
    "a.lengtH = 4;\n"
    "trace(both(a) + \" \" + a.length + \" \" + a.slice(0, 2));\n"
    "var b = [5, 6, 7, 8];\n"
    "b.shift();\n"
    "trace(both(b) + \" \" + b);\n"
    "b.addProperty(\"length\", function () { return 2; }, null);\n"
    "trace(both(b) + \" \" + b.length + \" \" + b.splice(0, 1));\n"
    "var c = [];\n"
    "for (var i = 0; i < 1200; i++) c.push(i);\n"
    "for (var i = 0; i < 600; i++) c.splice(10, 1);\n"
    "delete c[3];\n"
    "c.LENGTH = 9;\n"
    "trace(both(c) + \" \" + c[599] + \" \" + c.concat([1]).length);\n";

// SWF 6 reads undefined apart in two lines (the holes sorted, the log of a
// comparator that meets them).
const std::string kComparatorsBefore =
    "3,1,2\n"
    "31,32,31,12\n"
    "1,2,3\n"
    "3,1,2\n"
    "3,2,1\n"
    "1,3,5,9\n"
    "4\n"
    "1,3,5,9,7,7,7,7,7,7,7\n"
    "11\n"
    "undefined\n"
    "1,2\n"
    "0,3,6,1,4,7,5,2,8\n"
    "8,2,5,7,4,1,6,3,0\n"
    "0\n"
    "0,3,6,1,4,7,5,2,8\n"
    "A,b,c\n"
    "10,9,1\n";
// What follows the sort of the holes, alike in every version. The array with a getter at "1" must
// give 2,4,8: the stored 2 is sorted and the getter's 100 shows up nowhere, where using it would
// give 4,8,100. The watched array gives the same text with no "watch" line before it, so the
// sort's stores don't call the watcher. The last line depends on the comparator having a callee of
// its own, since otherwise it would return 0.
const std::string kComparatorsAfter =
    "1,2,3\n"
    "31,32,21\n"
    "1,2,3\n"
    "2,4,8\n"
    "2,4,8\n"
    "1,2,3\n";
// h is 3, hole, 2, hole, 1. From SWF 7 on undefined compares as NaN, so both x < y and x > y fail,
// the comparator returns 0 for a hole beside a number, and the holes end up last. The two strings
// joined here must stay defined above this one, as objects of one source file are initialized in
// the order they are written.
const std::string kComparatorsExpected =
    kComparatorsBefore +
    "1,2,3,undefined,undefined\n"
    "3undefined,31,31,32,3undefined,3undefined,3undefined,32,21,undefinedundefined\n" +
    kComparatorsAfter;
// In SWF 6 undefined counts as 0 in a comparison, so a hole is less than 1 and both go to the
// front, joined as empty text. The log changes too: a hole adds nothing to its entry, so "3" is 3
// beside a hole, and the comma at the end is followed by an empty entry for two holes. There are
// eleven calls here against ten in later versions.
const std::string kComparatorsExpectedV6 = kComparatorsBefore +
                                           ",,1,2,3\n"
                                           "3,32,3,31,1,12,1,1,12,1,\n" +
                                           kComparatorsAfter;

// The ties fix an order that is not stable: ids 2, 5 and 8 share the key 2 and must come out as
// 5,2,8. DESCENDING gives the exact reverse of the whole list, 8,2,5 first. RETURNINDEXEDARRAY
// prints the same numbers as the ids, since each id equals its index, and UNIQUESORT returns 0
// because keys repeat.
TEST(Avm1ArrayNatives, Comparators) {
    run({"comparators", avm1_twin::compile(kComparators), kComparatorsExpected.c_str(),
         kComparatorsExpectedV6.c_str()});
}

TEST(Avm1ArrayNatives, Lengths) {
    // The texts differ where a name is spelled in another case. From SWF 7 on a.LENGTH = 10 makes
    // a separate property and push goes from 3 to 4; in SWF 6 it is the length itself and push
    // gives 11. After length is deleted, push counts from 0 again, returns 1 and overwrites
    // element 0. With a getter on length, push returns 5 while the name reads 2: the natives go by
    // the length they keep. In the last SWF 6 line c[599] still reads 1199 although the length is
    // only 10.
    run({"lengths", avm1_twin::compile(kLengths),
         "4 4\n"
         "3 3 1,2,p\n"
         "4 4 10\n"
         "5 5 1,2,p,p,p\n"
         "6 6 p 5\n"
         "1 1 1\n"
         "2 2 2 p,p\n"
         "4 4 6,7,8,p\n"
         "5 2 2 6\n"
         "601 601 1199 602\n",
         "4 4\n"
         "3 3 1,2,p\n"
         "11 11 11\n"
         "2 2 1,p\n"
         "3 3 p 2\n"
         "1 1 1\n"
         "5 5 5 p,p\n"
         "4 4 6,7,8,p\n"
         "5 2 2 6\n"
         "10 10 1199 11\n"});
}

TEST(Avm1ArrayNatives, RegisterComparators) {
    // InitArray takes the count and then the elements from the top of the stack, so the pushes 5,
    // 2, 8, 1 make 1,8,2,5. cmpThrow throws once its x equals 1; the throw leaves the sort and the
    // Try block before the trace in it, so the catch prints "thrown at 1" in place of a sorted
    // list, and b must still read 1,8,2,5. No undefined is printed, hence the null.
    run({"register comparators", kRegisterComparators,
         "1,2,5,8\n"
         "1,2,5,8\n"
         "thrown at 1\n"
         "1,8,2,5\n",
         nullptr});
}

TEST(Avm1ArrayNatives, Splices) {
    // The two texts differ in three lines only, where splice refuses its arguments (an undefined
    // start or count, or a negative count) and its undefined result is added to " ": SWF 6 makes
    // that empty text. The first line is the same in both because there undefined is passed to
    // trace directly. A valid call that removes nothing returns an empty array, so its line starts
    // with the space in every version.
    run({"splices", avm1_twin::compile(kSplices),
         "undefined\n"
         "e6,e7 e0,e1,e2,e3,e4,e5\n"
         "e1,e2 e0,e3,e4,e5,e6,e7\n"
         " e0,x,e3,e4,e5,e6,e7\n"
         "x,e3 e0,p,q,r,e4,e5,e6,e7\n"
         "e6 e0,p,q,r,e4,e5,e7\n"
         " e0,p,q,r,e4,e5,e7,end\n"
         "q,r,e4,e5,e7,end e0,p\n"
         "undefined 2\n"
         "undefined 2\n"
         "undefined e0,p\n"
         "e1 e0,e2,e3,e3,e5,e6,e7\n"
         " e0,in,e2,e3,e3,e5,e6,e7\n"
         "e0 e1,e2,e3,e4,e5,e6,e7\n"
         "0,1,3,4,5,6\n"
         "e1 e0,e2,e3,e4,e5,e6,e7 got\n"
         " front,e0,e2,e3,e4,e5,e6,e7 e3\n"
         "e0 e1,e2,e3,e4,e5,e6,e7\n"
         "b a,x,y,c,d 5\n"
         "2993 1019 1030 2009 u 2010 2999\n"
         "b acdd 3\n",
         "undefined\n"
         "e6,e7 e0,e1,e2,e3,e4,e5\n"
         "e1,e2 e0,e3,e4,e5,e6,e7\n"
         " e0,x,e3,e4,e5,e6,e7\n"
         "x,e3 e0,p,q,r,e4,e5,e6,e7\n"
         "e6 e0,p,q,r,e4,e5,e7\n"
         " e0,p,q,r,e4,e5,e7,end\n"
         "q,r,e4,e5,e7,end e0,p\n"
         " 2\n"
         " 2\n"
         " e0,p\n"
         "e1 e0,e2,e3,e3,e5,e6,e7\n"
         " e0,in,e2,e3,e3,e5,e6,e7\n"
         "e0 e1,e2,e3,e4,e5,e6,e7\n"
         "0,1,3,4,5,6\n"
         "e1 e0,e2,e3,e4,e5,e6,e7 got\n"
         " front,e0,e2,e3,e4,e5,e6,e7 e3\n"
         "e0 e1,e2,e3,e4,e5,e6,e7\n"
         "b a,x,y,c,d 5\n"
         "2993 1019 1030 2009 u 2010 2999\n"
         "b acdd 3\n"});
}

TEST(Avm1ArrayNatives, GrowingStores) {
    // Some sums to check by when the program changes: 0 to 1099 add up to 604450, and their digits
    // joined are 3290 characters, or 3287 once "x" replaces 1023. In m, 1159 of the first 1160
    // entries still match their name, 1090 being overwritten. The last line adds the names of y
    // and m: 604450 + 672220 + 1500 = 1278170. An index store doesn't always grow the length: an
    // object made by new Sub() reads the 1 inherited from its prototype, and a read-only length
    // stays 2 though both elements are stored.
    run({"growing stores", avm1_twin::compile(kGrowingStores),
         "0,2,4,6,8 5\n"
         "8 undefined h 0 1 2 3 4 5 7\n"
         "8 neg half huge undefined undefined -1 0 0.5 07 1 1e3 4294967297\n"
         "4 y3 0 1 2 3\n"
         "2 r1 resolved 2\n"
         "watch 1 w1\n"
         "w0,w1!,w2 3\n"
         "set 2 2\n"
         "4 got 3\n"
         "proto set 6 6\n"
         "8 proto got 7\n"
         "9 pushed\n"
         "1 own own1\n"
         "1 1\n"
         "4 a,b,c,d\n"
         "2 3 4\n"
         "1100 604450 x 1024 1099 3287\n"
         "4 0,1,again,more\n"
         "5 0,undefined,2,3,4 0 2 3 4\n"
         "1159 v1100 v1159 far again 1501\n"
         "1100 1099 -1098\n"
         "1278170 6824\n",
         "0,2,4,6,8 5\n"
         "8  h 0 1 2 3 4 5 7\n"
         "8 neg half huge   -1 0 0.5 07 1 1e3 4294967297\n"
         "4 y3 0 1 2 3\n"
         "2 r1 resolved 2\n"
         "watch 1 w1\n"
         "w0,w1!,w2 3\n"
         "set 2 2\n"
         "4 got 3\n"
         "proto set 6 6\n"
         "8 proto got 7\n"
         "9 pushed\n"
         "1 own own1\n"
         "1 1\n"
         "4 a,b,c,d\n"
         "2 3 4\n"
         "1100 604450 x 1024 1099 3287\n"
         "4 0,1,again,more\n"
         "5 0,,2,3,4 0 2 3 4\n"
         "1159 v1100 v1159 far again 1501\n"
         "1100 1099 -1098\n"
         "1278170 6824\n",
         2});
}

}  // namespace

}  // namespace array_natives_test
