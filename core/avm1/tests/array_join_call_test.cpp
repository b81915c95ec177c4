// `a.join(sep)` through the native method entry of CallMethod, which hands
// a text separator (or none) to join without the general call, and join's
// texts written inside the string's object when short: loops of them must
// trace what the same method called through Function.prototype.call traces
// (the general call of the native), from each state of the array, its
// elements, its prototype and the separator that makes the direct step give
// way, set in the middle of the loop.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace array_join_call_test {

namespace {

struct Change {
    const char* what;
    const char* script;  // run on pass 3 of each loop
};

const Change kChanges[] = {
    {"nothing", ""},
    {"separator a number", "sep = 7;"},
    {"separator undefined", "sep = undefined;"},
    {"separator an object", R"(sep = {toString: function () { log = log + "ts"; return "+"; }};)"},
    {"separator empty", R"(sep = "";)"},
    {"separator wide", "sep = \"\\u4e2d\";"},
    {"separator long", R"(sep = "<=>";)"},
    {"hole in the middle", "delete a[1];"},
    {"undefined element", "a[2] = undefined;"},
    {"null and number elements", "a[0] = null; a[3] = 2.5;"},
    {"element an object", R"(a[1] = {toString: function () { log = log + "el"; return "o"; }};)"},
    {"element a nested array", "a[2] = [1, [2, 3]];"},
    {"wide element", "a[0] = \"\\u6587\\ud83d\\ude00\";"},
    {"long elements",
     R"(for (var k = 0; k < a.length; k++) a[k] = a[k] + "0123456789012345678901234567890123456789";)"},
    {"length set larger", "a.length = 9;"},
    {"length set smaller", "a.length = 1;"},
    {"length zero", "a.length = 0;"},
    {"setter on the prototype",
     R"(Array.prototype.addProperty("1", function () { log = log + "g"; return "got"; }, null); delete a[1];)"},
    {"watcher on the array", R"(a.watch("5", function (p, o, n) { return n; }); a[5] = "w";)"},
    {"method replaced on the array", R"(a.join = function (s) { return "own" + s; };)"},
    {"method replaced on the prototype", R"(Array.prototype.join = function (s) { return "q" + this.length + s; };)"},
    {"method hidden on the prototype", R"(ASSetPropFlags(Array.prototype, "join", 1, 0);)"},
    {"prototype replaced", "a.__proto__ = {join: Array.prototype.join};"},
    {"receiver a plain object", R"(a = {length: 2, 0: "x", 1: "y"}; a.__proto__ = Array.prototype;)"},
    {"receiver made again", "a = new Array(3);"},
    {"__resolve on the prototype", R"(Array.prototype.__resolve = function (n) { return "r" + n; }; delete a[0];)"},
};

// Each pass joins the array and adds an element; `general` calls join
// through call.
std::string program(const Change& change, bool general) {
    const std::string join = general ? "a.join.call(a, sep)" : "a.join(sep)";
    const std::string bare = general ? "a.join.call(a)" : "a.join()";
    std::string s = R"(var log = "";
var sep = ",";
var a = ["12", "7", "alpha", ""];
for (var i = 0; i < 6; i++) {
    if (i == 3) { )" +
                    std::string(change.script) +
                    R"( }
    var j = )" + join +
                    R"(;
    log = log + ":" + j + "#" + j.length + "/" + )" +
                    bare + R"(;
    a[a.length] = "p" + i;
}
trace(log);
)";
    return avm1_twin::compile(s);
}

TEST(Avm1ArrayJoinCall, JoinIsTheNativeCalledInGeneral) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        avm1_harness::expect_same_traces(program(change, false), program(change, true), {":12,7,alpha,#"});
    }
}

}  // namespace

}  // namespace array_join_call_test
