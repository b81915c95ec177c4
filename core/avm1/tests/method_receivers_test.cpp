// A method found on a class's prototype called by CallMethod on many
// receivers in a loop (a new instance each pass, most lacking the name, the
// cached call telling so from their maps' filters), against the same
// programs where every call is the general one (general_calls.hpp), in SWF
// 6, 7, 8 and 10: instances that shadow the method, hold elements, many
// members (an index), the name in another case, or gain and lose it later.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/general_calls.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace method_receivers_test {

namespace {

using avm1_general_calls::run;
using avm1_machine_test::Outcome;

struct Case {
    const char* name;
    const char* program;
    size_t min_lines;  // the program traces at least this many lines
};

const Case kCases[] = {
    {"new instances, some shadowing the method",
     R"(function P(i) { this.v = i; if (i % 3 == 1) this.m = function () { return "own" + this.v; }; }
        P.prototype.m = function () { return "proto" + this.v; };
        var log = [];
        for (var i = 0; i < 16; i++) {
            var p = new P(i);
            log.push(p.m());
            trace(log); log = [];
        })",
     16},
    {"instances with elements, many members, the name in another case",
     R"(function Q(i) { this.v = i; }
        Q.prototype.m = function () { return "q" + this.v; };
        var log = [];
        for (var i = 0; i < 20; i++) {
            var q = new Q(i);
            if (i % 4 == 0) q[0] = i;
            if (i % 5 == 2) { for (var j = 0; j < 12; j++) q["f" + j] = j; }
            if (i % 5 == 3) q["M"] = function () { return "upper" + this.v; };
            if (i % 7 == 5) { for (var j = 0; j < 12; j++) q["f" + j] = j; q["m"] = function () { return "late"; }; }
            log.push(q.m());
            trace(log); log = [];
        })",
     20},
    {"one receiver and its class changed between calls",
     R"(function R(i) { this.v = i; }
        R.prototype.m = function () { return "r" + this.v; };
        var r = new R(1); var other = new R(2); var log = [];
        for (var i = 0; i < 16; i++) {
            if (i == 3) r.m = function () { return "own"; };
            if (i == 5) delete r.m;
            if (i == 7) r.extra = i;
            if (i == 8) R.prototype.m = function () { return "replaced" + this.v; };
            if (i == 10) other.m = function () { return "other"; };
            if (i == 12) r.__proto__ = { m: function () { return "relinked"; } };
            log.push(r.m() + "," + other.m() + "," + (new R(i)).m());
            trace(log); log = [];
        })",
     16},
};

TEST(Avm1MethodReceivers, CachedMethodCallsAsTheGeneralCall) {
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

}  // namespace method_receivers_test
