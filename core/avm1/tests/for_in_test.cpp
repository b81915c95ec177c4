// for-in loops, delete, comparisons with null and of texts as a movie's
// frame script and a function body run them (each loop's GetMember meets a
// new key at each step, so its entry moves from slot to slot): the keys in
// the player's order (prototypes' first, then the object's own from the
// newest), keys deleted, added, hidden, inherited or read through accessors
// on the way, clips, arrays with holes, primitives, delete's answers, keys
// made from text and numbers (joined, read from every level, hidden,
// through a getter or `__resolve`), in SWF 6, 7, 8 and 10.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace for_in_test {

namespace {

// One script and what it must trace. The source runs both as a frame script and as the body of a
// function, so it has to be valid in both and trace the same text in each.
struct Case {
    const char* what;
    const char* source;
    // Each trace ends in a newline. A delete reads as true when it removed a key and as false for
    // a missing, inherited or protected one, so deleting the same key twice gives truefalse.
    const char* expected;  // SWF 7 and 8
    // Null means that `expected` holds here too. SWF 6 joins undefined to a text as nothing, so
    // "v=undefined," becomes "v=,".
    const char* before7;   // SWF 6, where it differs (undefined as empty text)
    // Null again means `expected`. The flag 16384 hides an own value from reads below SWF 10 but
    // not its key from the loop: `v` is listed as undefined in 8 and as 3 in 10. In the
    // joined-keys case the read of v1 falls through to the prototype's 7 below 10 and finds the
    // own 8 in 10.
    const char* from10;    // SWF 10, where it differs (flags that hide from 9 and below)
};

// In the first case o gets a and b from the constructor and c after it, so the order is p, then c,
// b, a; the prototype's own `a` is not listed a second time. In the second the key list is fixed
// when the loop starts: e, added on the way, is not visited, while c, deleted and set again before
// its turn, is visited with its new value 6. The next loop lists c and e first, as the newest.
// Keys of an object literal come in written order.
constexpr Case kCases[] = {
    {"own keys after the prototype's",
     R"(function C() { this.a = 1; this.b = 2; }
C.prototype.p = 10;
C.prototype.a = 20;
var o = new C();
o.c = 3;
var log = "";
for (var i = 0; i < 3; i++) { for (var k in o) log = log + k + "=" + o[k] + ","; log = log + ";"; }
trace(log);)",
     "p=10,c=3,b=2,a=1,;p=10,c=3,b=2,a=1,;p=10,c=3,b=2,a=1,;\n", nullptr, nullptr},
    {"keys deleted and added during the loop",
     R"(var log = "";
for (var i = 0; i < 3; i++) {
  var o = {a: 1, b: 2, c: 3, d: 4};
  for (var k in o) { if (k == "a") { delete o.c; o.e = 5; } if (k == "b") o.c = 6; log = log + k + "=" + o[k] + ","; }
  for (var k in o) log = log + k + ",";
  log = log + ";";
}
trace(log);)",
     "a=1,b=2,c=6,d=4,c,e,a,b,d,;a=1,b=2,c=6,d=4,c,e,a,b,d,;a=1,b=2,c=6,d=4,c,e,a,b,d,;\n", nullptr, nullptr},
    {"hidden keys and a key of another object",
     R"(var o = {a: 1, h: 2, v: 3, b: 4};
ASSetPropFlags(o, "h", 1, 0);
ASSetPropFlags(o, "v", 16384, 0);
var names = {b: 0, v: 0, h: 0, a: 0, z: 0};
var log = "";
for (var i = 0; i < 2; i++) {
  for (var k in o) log = log + k + "=" + o[k] + ",";
  for (var k in names) log = log + k + ":" + o[k] + ",";
  ASSetPropFlags(o, "h", 0, 1);
  log = log + ";";
}
trace(log);)",
     "a=1,v=undefined,b=4,b:4,v:undefined,h:2,a:1,z:undefined,;a=1,h=2,v=undefined,b=4,b:4,v:undefined,h:2,a:1,z:"
     "undefined,;\n",
     "a=1,v=,b=4,b:4,v:,h:2,a:1,z:,;a=1,h=2,v=,b=4,b:4,v:,h:2,a:1,z:,;\n",
     "a=1,v=3,b=4,b:4,v:3,h:2,a:1,z:undefined,;a=1,h=2,v=3,b=4,b:4,v:3,h:2,a:1,z:undefined,;\n"},
    {"getters, texts and prototype values",
     R"(function C() {}
C.prototype.p = "proto";
var o = new C();
o.n = 1;
o.s = "text";
o.addProperty("g", function () { return "got" + this.n; }, null);
o.t = 2;
var log = "";
for (var i = 0; i < 3; i++) { o.n = i; for (var k in o) log = log + k + "=" + o[k] + ","; log = log + ";"; }
trace(log);)",
     "p=proto,t=2,g=got0,s=text,n=0,;p=proto,t=2,g=got1,s=text,n=1,;p=proto,t=2,g=got2,s=text,n=2,;\n", nullptr,
     nullptr},
    {"arrays with holes",
     R"(var a = [1, 2, 3];
a[6] = 7;
delete a[1];
a.x = "x";
var log = "";
for (var i = 0; i < 2; i++) { for (var k in a) log = log + k + "=" + a[k] + ","; log = log + a.length + ";"; }
trace(log);)",
     "x=x,6=7,2=3,0=1,7;x=x,6=7,2=3,0=1,7;\n", nullptr, nullptr},
    {"texts, numbers, null and undefined",
     R"(var log = "";
var s = "abc";
for (var k in s) log = log + k + ",";
log = log + ";";
for (var k in 5) log = log + k + ",";
log = log + ";";
for (var k in null) log = log + k + ",";
for (var k in undefined) log = log + k + ",";
var n = new Number(3);
n.q = 1;
for (var k in n) log = log + k + "=" + n[k] + ",";
trace(log + ";");)",
     ";;q=1,;\n", nullptr, nullptr},
    {"a clip's variables and children",
     R"(_root.createEmptyMovieClip("m1", 1);
_root.createEmptyMovieClip("m2", 2);
var m = _root.m1;
m.x = 1;
m.y = "two";
m.createEmptyMovieClip("inner", 1);
var log = "";
for (var k in m) log = log + k + "=" + typeof m[k] + ",";
log = log + ";" + (delete m.inner) + (delete m.x) + (delete m.x) + (delete m._x) + ";";
for (var k in m) log = log + k + ",";
log = log + ";" + (delete _root.m2) + ";" + typeof _root.m2 + ";";
trace(log);)",
     "y=string,x=number,inner=movieclip,;falsetruefalsefalse;y,inner,;false;movieclip;\n", nullptr, nullptr},
    {"delete's answers",
     R"(var o = {a: 1, b: 2};
ASSetPropFlags(o, "a", 2, 0);
function C() {}
C.prototype.p = 1;
var c = new C();
var log = "";
for (var i = 0; i < 2; i++) {
  log = log + (delete o.missing) + (delete o.a) + o.a + (delete o.b) + o.b + (delete o.b);
  log = log + (delete c.p) + c.p + ",";
  o.b = i;
}
log = log + (delete C.prototype.p) + c.p + (delete C.prototype.p);
var u;
log = log + (delete u.x) + ";";
trace(log);)",
     "falsefalse1trueundefinedfalsefalse1,falsefalse1trueundefinedfalsefalse1,trueundefinedfalsefalse;\n",
     "falsefalse1truefalsefalse1,falsefalse1truefalsefalse1,false1falsefalse;\n", nullptr},
    {"for-in after many deletes",
     R"(var o = {};
var log = "";
for (var i = 0; i < 40; i++) o["k" + i] = i;
for (var i = 0; i < 40; i++) if (i % 5 != 0) log = log + (delete o["k" + i] ? "" : "!");
o.after = 1;
o.k3 = 3;
for (var k in o) log = log + k + "=" + o[k] + ",";
for (var i = 0; i < 200; i++) { var key = "e" + (i % 16); if (typeof o[key] == "undefined") o[key] = i; else { log = log + o[key] % 10; delete o[key]; } }
log = log + ";";
for (var k in o) log = log + k + ",";
trace(log);)",
     "k3=3,after=1,k35=35,k30=30,k25=25,k20=20,k15=15,k10=10,k5=5,k0=0,"
     "012345678901234523456789012345674567890123456789678901234567890189012345678901230123456789012345;e7,e6,e5,e4,e3,"
     "e2,e1,e0,k3,after,k35,k30,k25,k20,k15,k10,k5,k0,\n",
     nullptr, nullptr},
    {"null and undefined compared",
     R"(var v = {valueOf: function () { return undefined; }};
var w = {valueOf: function () { return 0; }};
var b;
var log = "";
for (var i = 0; i < 2; i++) {
  log = log + (null == undefined) + (undefined == null) + (null == null) + (b == undefined) + ",";
  log = log + (0 == null) + ("" == undefined) + (false == null) + (null == "null") + (NaN == undefined) + ",";
  log = log + (v == undefined) + (null == v) + (w == null) + (_root == null) + (null == _root) + ";";
}
trace(log);)",
     "truetruetruetrue,falsefalsefalsefalsefalse,truetruefalsefalsefalse;truetruetruetrue,falsefalsefalsefalsefalse,"
     "truetruefalsefalsefalse;\n",
     nullptr, nullptr},
    {"keys made from text and numbers",
     R"(function C() {}
C.prototype.p1 = "proto";
C.prototype.n1 = 10;
C.prototype.v1 = 7;
var o = new C();
o.addProperty("g1", function () { return "got"; }, null);
o.n1 = 1;
o.h1 = 2;
o.v1 = 8;
ASSetPropFlags(o, "v1", 16384, 0);
var names = ["p", "n", "g", "h", "v", "z"];
var log = "";
for (var i = 0; i < 3; i++) {
  if (i == 2) o.__resolve = function (n) { return "r:" + n; };
  for (var j = 0; j < names.length; j++) log = log + o[names[j] + 1] + ",";
  log = log + ";";
}
trace(log);)",
     "proto,1,got,2,7,undefined,;proto,1,got,2,7,undefined,;proto,1,got,2,7,r:z1,;\n",
     "proto,1,got,2,7,,;proto,1,got,2,7,,;proto,1,got,2,7,r:z1,;\n",
     "proto,1,got,2,8,undefined,;proto,1,got,2,8,undefined,;proto,1,got,2,8,r:z1,;\n"},
    {"texts compared",
     R"(var u;
var t = "ab";
var log = "";
for (var i = 0; i < 2; i++) {
  log = log + (t == "ab") + ("a" + "b" == t) + (t == "AB") + ("" == "") + (typeof u == "undefined") + ("1" == "1.0") + ",";
  log = log + ("1" == 1) + (1 == "1.0") + ("" == 0) + ("true" == true) + ";";
}
trace(log);)",
     "truetruefalsetruetruefalse,truetruefalsefalse;truetruefalsetruetruefalse,truetruefalsefalse;\n", nullptr,
     nullptr},
    {"texts joined with numbers",
     R"(var o = {};
var log = "";
var zero = -1 * 0;
for (var i = 0; i < 3; i++) {
  o["e" + i] = i;
  log = log + ("e" + i) + (5 + "px") + ("k" + 1023) + ("k" + 1024) + ("k" + 1.5) + ("k" + -1) + ("k" + zero) + ("" + 7) + ("n" + (0 / 0)) + ",";
  log = log + o["e" + i] + o["e" + (i + 1)] + ";";
}
trace(log);)",
     "e05pxk1023k1024k1.5k-1k07nNaN,0undefined;e15pxk1023k1024k1.5k-1k07nNaN,1undefined;e25pxk1023k1024k1.5k-1k07nNaN,"
     "2undefined;\n",
     "e05pxk1023k1024k1.5k-1k07nNaN,0;e15pxk1023k1024k1.5k-1k07nNaN,1;e25pxk1023k1024k1.5k-1k07nNaN,2;\n", nullptr},
};

// The two alternatives exclude each other by version, so 7 and 8 get `expected` in each case, and
// 6 or 10 get it where their own text is null.
std::string expected_in(const Case& c, int version) {
    if (version < 7 && c.before7) return c.before7;
    if (version >= 10 && c.from10) return c.from10;
    return c.expected;
}

TEST(Avm1ForIn, LoopsInAFrameAndInAFunctionTraceThePlayersOrderAndValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string frame = avm1_twin::compile(c.source);
        // Inside run() the `var`s belong to the call and not to the timeline, so the same loops
        // are checked on another way of holding variables. The newline before the brace keeps the
        // source's last line apart from it.
        const std::string function = avm1_twin::compile(std::string("function run() {\n") + c.source + "\n}\nrun();");
        ASSERT_FALSE(frame.empty());
        ASSERT_FALSE(function.empty());
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string v = ".version " + std::to_string(version) + "\n";
            EXPECT_EQ(avm1_harness::traces_of_source(v + frame, 1), expected_in(c, version));
            EXPECT_EQ(avm1_harness::traces_of_source(v + function, 1), expected_in(c, version));
        }
    }
}

// The loop as compilers write it in a DefineFunction2 body: the object and
// each key in registers, `s + k + "=" + o[k]` read by the fused Push and
// GetMember, an entry deleted at each step (read as undefined when its key
// comes), a text, an accessor and a prototype's value among the keys.
constexpr const char* kKeys = R"(
DefineFunction2 "keys" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:3 o) {
Push ""
StoreRegister 2
Pop
Push r:3
Enumerate2
next:
StoreRegister 1
Push null
Equals2
If done
Push r:2, r:1, "=", r:3, r:1
GetMember
Add2
Add2
Push ","
Add2
Add2
StoreRegister 2
Pop
Push r:3, "b"
Delete
Pop
Jump next
done:
Push r:2
Return
}
)";

// `keys` is written in assembly to fix the instructions: it pushes the text, the key, "=", the
// object and the key, and GetMember then takes the last two. The Add2 pairs join from the right,
// so "=" + value comes first, then the key, the comma, and last the text so far. The key b is
// deleted after each step's read, on each object passed in.
TEST(Avm1ForIn, KeysInRegistersReadTheirMembersAsTheGeneralReadDoes) {
    // o.b is set again after each call since keys() deletes it. It then counts as a new key, while
    // e stays in place after it is first set, so in the third pass b comes before e although e is
    // assigned last.
    const std::string program = avm1_twin::compile(R"(function C() {}
C.prototype.p = 1;
var o = new C();
o.a = 1;
o.b = 2;
o.s = "s";
o.addProperty("g", function () { return "got"; }, null);
o.c = 3;
o.d = 4;
var log = "";
for (var i = 0; i < 3; i++) { log = log + keys(o) + ";"; o.b = i; o.e = i; }
log = log + keys([5, 6, 7]) + ";";
trace(log);)");
    ASSERT_FALSE(program.empty());
    // In the first pass the prototype's p comes first and b is deleted after it, so b is still
    // visited in its turn but reads undefined. In the second pass e and b are the newest, e last,
    // giving e=0, then b. The array lists 2, 1, 0, and deleting the b it does not have changes
    // nothing.
    const std::string seen =
        "p=1,d=4,c=3,g=got,s=s,b=undefined,a=1,;p=1,e=0,b=undefined,d=4,c=3,g=got,s=s,a=1,;"
        "p=1,b=undefined,e=1,d=4,c=3,g=got,s=s,a=1,;2=7,1=6,0=5,;\n";
    for (const int version : {6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        std::string expected = seen;
        // SWF 6 joins undefined as nothing, so each of these nine-letter words is taken out,
        // "b=undefined," becoming "b=,". Each round removes one, so the loop ends when none is
        // left.
        if (version < 7)
            for (size_t at; (at = expected.find("undefined")) != std::string::npos;) expected.erase(at, 9);
        // The version line comes first, then `keys`, then the program: the function must be
        // defined by the time the script calls it.
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + kKeys + program, 1),
                  expected);
    }
}

}  // namespace

}  // namespace for_in_test
