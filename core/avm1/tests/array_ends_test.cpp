// `a.push(v)` and `a.pop()` through the native method entry of CallMethod,
// which pushes one value and pops the last element without the general
// call: loops of them must trace what the same method called through
// Function.prototype.call traces (the general call of the native), from
// each state of the array and its prototype that makes the direct step give
// way, set in the middle of the loop.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace array_ends_test {

namespace {

struct Change {
    const char* what;
    const char* script;  // run on pass 3 of each loop
};

const Change kChanges[] = {
    {"nothing", ""},
    {"length set larger", "a.length = 9;"},
    {"length set smaller", "a.length = 1;"},
    {"length fractional", "a.length = 2.5;"},
    {"length negative", "a.length = -1;"},
    {"length a string", R"(a.length = "4";)"},
    {"length an object", "a.length = {valueOf: function () { return 2; }};"},
    {"hole at the end", "delete a[a.length - 1];"},
    {"hole in the middle", "delete a[1];"},
    {"element past the end", "a[7] = 70;"},
    {"element by a string index", R"(a["8"] = 80;)"},
    {"setter on the prototype",
     R"(Array.prototype.addProperty("4", function () { return "g"; }, function (v) { log = log + "set" + v; });)"},
    {"watcher on the array", R"(a.watch("4", function (p, o, n) { log = log + "w" + n; return n; });)"},
    {"read-only element", R"(a[2] = "ro"; ASSetPropFlags(a, "2", 4, 0);)"},
    {"a text last", R"(a[a.length - 1] = "t";)"},
    {"undeletable last element", R"(ASSetPropFlags(a, String(a.length - 1), 2, 0);)"},
    {"method replaced on the array",
     R"(a.push = function (v) { log = log + "own" + v; return 0; }; a.pop = function () { return "p"; };)"},
    {"method replaced on the prototype", R"(Array.prototype.pop = function () { return "q" + this.length; };)"},
    {"prototype replaced", R"(a.__proto__ = {push: Array.prototype.push, pop: Array.prototype.pop};)"},
    {"read-only length", R"(ASSetPropFlags(a, "length", 4, 0);)"},
    {"length with version bits", R"(ASSetPropFlags(a, "length", 1024, 0);)"},
    {"push replaced by a Math method", "Array.prototype.push = Math.max;"},
    {"receiver a plain object", "a = {}; a.__proto__ = Array.prototype;"},
    {"receiver made again", "a = new Array(3);"},
};

// The passes push 0, 10, ... 50, then pop eight times; `general` calls each
// method through call.
std::string program(const Change& change, bool general) {
    const std::string push = general ? "a.push.call(a, i * 10)" : "a.push(i * 10)";
    const std::string pop = general ? "a.pop.call(a)" : "a.pop()";
    std::string s = R"(var log = "";
var a = [];
for (var i = 0; i < 6; i++) {
    if (i == 3) { )" +
                    std::string(change.script) +
                    R"( }
    log = log + ":" + )" +
                    push + R"(;
}
log = log + "|" + a.length + "|";
for (var i = 0; i < 8; i++) {
    if (i == 3) { )" +
                    std::string(change.script) +
                    R"( }
    log = log + ":" + )" +
                    pop + R"(;
}
var keys = "";
for (var k in a) { keys = keys + k + "=" + a[k] + ","; }
trace(log + "|" + a.length + "|" + keys);
)";
    return avm1_twin::compile(s);
}

TEST(Avm1ArrayEnds, PushAndPopAreTheNativesCalledInGeneral) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        avm1_harness::expect_same_traces(program(change, false), program(change, true), {":1:2:3"});
    }
}

}  // namespace

}  // namespace array_ends_test
