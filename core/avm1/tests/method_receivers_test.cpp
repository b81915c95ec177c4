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

using Case = avm1_twin::TwinCase;

const Case kCases[] = {
    {"new instances, some shadowing the method",
     R"(function Pt(i) { this.v = i; if (i % 3 == 1) this.m = function () { return "own" + this.v; }; }
        Pt.prototype.m = function () { return "proto" + this.v; };
        var log = [];
        for (var i = 0; i < 16; i++) {
            var inst = new Pt(i);
            log.push(inst.m());
            trace(log); log = [];
        })",
     16},
    {"instances with elements, many members, the name in another case",
     R"(function Item(i) { this.v = i; }
        Item.prototype.m = function () { return "item" + this.v; };
        var log = [];
        for (var i = 0; i < 20; i++) {
            var it = new Item(i);
            if (i % 4 == 0) it[0] = i;
            if (i % 5 == 2) { for (var j = 0; j < 12; j++) it["f" + j] = j; }
            if (i % 5 == 3) it["M"] = function () { return "upper" + this.v; };
            if (i % 7 == 5) { for (var j = 0; j < 12; j++) it["f" + j] = j; it["m"] = function () { return "late"; }; }
            log.push(it.m());
            trace(log); log = [];
        })",
     20},
    {"one receiver and its class changed between calls",
     R"(function Rc(i) { this.v = i; }
        Rc.prototype.m = function () { return "rc" + this.v; };
        var one = new Rc(1); var other = new Rc(2); var log = [];
        for (var i = 0; i < 16; i++) {
            if (i == 3) one.m = function () { return "own"; };
            if (i == 5) delete one.m;
            if (i == 7) one.extra = i;
            if (i == 8) Rc.prototype.m = function () { return "replaced" + this.v; };
            if (i == 10) other.m = function () { return "other"; };
            if (i == 12) one.__proto__ = { m: function () { return "relinked"; } };
            log.push(one.m() + "," + other.m() + "," + (new Rc(i)).m());
            trace(log); log = [];
        })",
     16},
};

TEST(Avm1MethodReceivers, CachedMethodCallsAsTheGeneralCall) { avm1_general_calls::expect_direct_as_general(kCases); }

}  // namespace

}  // namespace method_receivers_test
