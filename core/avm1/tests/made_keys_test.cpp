// Stores, reads and deletes by keys made at run time (`o["k" + i]`) go
// straight to the receiver's map from the action loop; a loop of them must
// trace what the same steps written out with literal names trace (which the
// general assignment makes, each op run once), through each change that
// makes the direct step give way, made in the middle of the loop.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace made_keys_test {

namespace {

constexpr int kPasses = 6;

struct Change {
    const char* what;
    const char* script;  // run on pass 3, before its store
};

const Change kChanges[] = {
    {"nothing", ""},
    {"setter on the prototype",
     R"(P.prototype.addProperty("k4", function () { return "g"; }, function (v) { log = log + "set" + v + ";"; });)"},
    {"setter at the chain's end",
     R"(Object.prototype.addProperty("k5", function () { return "h"; }, function (v) { log = log + "end" + v + ";"; });)"},
    {"watcher on the receiver",
     R"(o.watch("k4", function (p, a, b) { log = log + p + ":" + b + ";"; return b + 1; });)"},
    {"plain value on the prototype", R"(P.prototype.k4 = "p";)"},
    {"own entry already there", R"(o.k4 = "own";)"},
    {"read-only own entry", R"(o.k4 = "ro"; ASSetPropFlags(o, "k4", 4, 0);)"},
    {"own entry in another case", R"(o.K4 = "upper";)"},
    {"prototype replaced", R"(o.__proto__ = {k4: "q"};)"},
    {"__resolve on the prototype", R"(P.prototype.__resolve = function (n) { log = log + "r" + n + ";"; return 1; };)"},
    {"receiver an array", "o = new Array(); o.push(1);"},
    {"receiver a function", "o = function () {};"},
    {"entry deleted and made again", R"(o.k1 = "x"; delete o.k1; delete o.k2;)"},
};

std::string program(const Change& change, bool looped) {
    const std::string head = R"(var log = "";
function P() {}
var o = new P();
)";
    const std::string tail = R"(for (var k in o) { log = log + k + "=" + o[k] + ";"; }
trace(log + " " + o.k0 + " " + o.k4 + " " + o.K4 + " " + o.k5 + " " + o.length);
)";
    std::string body;
    auto pass = [&](const std::string& i, const std::string& key) {
        return std::string("if (") + i + " == 3) { " + change.script + " }\no[" + key + "] = " + i + " * 10;\n";
    };
    if (looped) {
        body = "for (var i = 0; i < " + std::to_string(kPasses) + "; i++) {\n" + pass("i", "\"k\" + i") + "}\n";
    } else {
        for (int i = 0; i < kPasses; ++i) body += pass(std::to_string(i), "\"k" + std::to_string(i) + "\"");
    }
    return avm1_twin::compile(head + body + tail);
}

TEST(Avm1MadeKeys, StoresByMadeKeysAreTheGeneralAssignments) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        avm1_harness::expect_same_traces(program(change, true), program(change, false), {"k3=30;"});
    }
}

}  // namespace

}  // namespace made_keys_test
