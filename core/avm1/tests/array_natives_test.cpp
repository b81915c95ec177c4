// The array natives' element moves and script callbacks where the player's
// rules are not node's: comparators of every result kind and shape, that
// throw or change the array, with each sort flag, on holes, subclasses and
// accessors; splice with every argument count over read-only, hidden and
// accessor elements, watches, subclasses and names past the cached ones.
// Each program runs in SWF 6, 7, 8 and 10 (SWF 6 reads undefined apart).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace array_natives_test {

namespace {

struct Program {
    const char* name;
    std::string asm_text;
    const char* expected;     // SWF 7 and later
    const char* expected_v6;  // null: the same
};

void run(const Program& p) {
    ASSERT_FALSE(p.asm_text.empty()) << p.name;
    for (const uint8_t version : {6, 7, 8, 10}) {
        const auto r = avm1_machine_test::run_program(p.asm_text, version);
        EXPECT_FALSE(r.halted) << p.name << " v" << int(version);
        const char* expected = version == 6 && p.expected_v6 ? p.expected_v6 : p.expected;
        EXPECT_EQ(r.joined(), expected) << p.name << " v" << int(version);
    }
}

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

TEST(Avm1ArrayNatives, Comparators) {
    run({"comparators", avm1_twin::compile(kComparators),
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
         "10,9,1\n"
         "1,2,3,undefined,undefined\n"
         "3undefined,31,31,32,3undefined,3undefined,3undefined,32,21,undefinedundefined\n"
         "1,2,3\n"
         "31,32,21\n"
         "1,2,3\n"
         "2,4,8\n"
         "2,4,8\n"
         "1,2,3\n",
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
         "10,9,1\n"
         ",,1,2,3\n"
         "3,32,3,31,1,12,1,1,12,1,\n"
         "1,2,3\n"
         "31,32,21\n"
         "1,2,3\n"
         "2,4,8\n"
         "2,4,8\n"
         "1,2,3\n"});
}

TEST(Avm1ArrayNatives, RegisterComparators) {
    run({"register comparators", kRegisterComparators,
         "1,2,5,8\n"
         "1,2,5,8\n"
         "thrown at 1\n"
         "1,8,2,5\n",
         nullptr});
}

TEST(Avm1ArrayNatives, Splices) {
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

}  // namespace

}  // namespace array_natives_test
