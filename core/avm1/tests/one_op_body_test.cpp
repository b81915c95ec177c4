// Function bodies that are one fused op returning (a closure's `return x +
// k`, answered without the action loop: one_op_body.hpp), called plainly,
// by call, by apply, as methods and from several scopes, against the same
// programs where every call is the general one (general_calls.hpp), in SWF
// 6, 7, 8 and 10: every operation, the register or the variable no number,
// the variable changed, deleted, shadowed and read under a with, and loops
// long enough to pass many readings of the clock, whose count of actions
// must come out the same both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/avm1/tests/general_calls.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace one_op_body_test {

namespace {

using Case = avm1_twin::TwinCase;

const Case kCases[] = {
    {"each operation on each kind of value, called each way",
     R"(function make() {
            var k = 3;
            var set = function (v) { k = v; };
            var fs = [function (x) { return x + k; }, function (x) { return x - k; },
                      function (x) { return x * k; }, function (x) { return x % k; },
                      function (x) { return x & k; }];
            return [fs, set];
        }
        var made = make(); var fs = made[0]; var set = made[1];
        var o = {add: fs[0], sub: fs[1], mul: fs[2]};
        var vals = [3, -2.5, "7", "a", undefined, null, true, {valueOf: function () { return 4; }}, NaN, 0];
        var xs = [10, "s", undefined, -3.5, 0.5];
        for (var i = 0; i < 20; i++) {
            if (i % 2 == 0) set(vals[i / 2]);
            var x = xs[i % 5];
            var line = "";
            for (var j = 0; j < 5; j++) {
                var f = fs[j];
                line = line + f(x) + "," + f.call(null, i) + "," + f.apply(null, [x]) + ";";
            }
            trace(line + o.add(i) + "," + o.sub(x) + "," + o.mul(i));
        })",
     20},
    {"the variable deleted, shadowed and read under a with",
     R"(var k = 100;
        function make() { var k = 1; var bump = function () { k = k + 1; }; return [function (x) { return x + k; }, bump]; }
        var made = make(); var add = made[0]; var bump = made[1];
        function outer() { return function (x) { return x * k; }; }
        var mul = outer();
        var w = {k: 0.5};
        for (var i = 0; i < 14; i++) {
            if (i == 3) bump();
            if (i == 4) k = "t";
            if (i == 6) { delete this.k; _global.k = 5; }
            if (i == 8) w.k = "w";
            if (i == 10) delete _global.k;
            if (i == 12) k = 2;
            var c = 0;
            with (w) { c = mul(i) + add(i); }
            trace(add(i) + "," + mul(i) + "," + c);
        })",
     14},
    {"many calls past the clock's readings",
     R"(function make(k) { return function (x) { return x - k; }; }
        var down = make(1); var s = 0;
        for (var i = 0; i < 9000; i++) {
            s = down(s) + down.call(null, i) - down.apply(null, [i]);
            if (i % 1000 == 999) trace(s);
        })",
     9},
};

TEST(Avm1OneOpBody, DirectAsGeneral) { avm1_general_calls::expect_direct_as_general(kCases, true); }

}  // namespace

}  // namespace one_op_body_test
