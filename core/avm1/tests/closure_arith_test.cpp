// A closure's `x + k` (its parameter, read from a register, and a variable
// read by name, then the arithmetic: one decoded op) in loops, against the
// same programs with a Push and Pop put right after each read of the
// variable, which keeps the three apart, in SWF 6, 7, 8 and 10: every
// operation, variables that become texts, undefined, null, booleans or
// objects with valueOf, parameters that are no numbers, the variable
// deleted, shadowed by a name the chain gains (in another case before 7),
// read under a with, and closures called from several scopes.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace closure_arith_test {

namespace {

using Case = avm1_twin::TwinCase;

const Case kCases[] = {
    {"each operation on each kind of value",
     R"(function make() {
            var k = 3;
            var set = function (v) { k = v; };
            var fs = [function (x) { return x + k; }, function (x) { return x - k; },
                      function (x) { return x * k; }, function (x) { return x % k; },
                      function (x) { return x & k; }, function (x) { return x | k; },
                      function (x) { return x ^ k; }, function (x) { return x << k; },
                      function (x) { return x >> k; }, function (x) { return x / k; }];
            return [fs, set];
        }
        var made = make(); var fs = made[0]; var set = made[1];
        var vals = [3, -2.5, 7, "7", "a", undefined, null, true, {valueOf: function () { return 4; }}, NaN, 0, 2];
        var xs = [10, "s", undefined, -3.5];
        for (var i = 0; i < 24; i++) {
            if (i % 2 == 0) set(vals[i / 2]);
            var line = "";
            for (var j = 0; j < 10; j++) line = line + fs[j](xs[i % 4]) + "," + fs[j](i) + ";";
            trace(line);
        })",
     24},
    {"a variable deleted, shadowed by a name the chain gains, in another case",
     R"(var k = 100;
        function make() { var k = 1; var bump = function () { k = k + 1; }; return [function (x) { return x + k; }, bump]; }
        var made = make(); var add = made[0]; var bump = made[1];
        function outer() { return function (x) { return x - k; }; }
        var sub = outer();
        for (var i = 0; i < 16; i++) {
            if (i == 3) bump();
            if (i == 4) k = "t";
            if (i == 6) { delete this.k; _global.k = 5; }
            if (i == 8) K = 9;
            if (i == 10) { delete this.K; delete this.k; }
            if (i == 12) delete _global.k;
            if (i == 14) k = 2;
            trace(add(i) + "," + sub(i));
        })",
     16},
    {"closures called from several scopes and under with",
     R"(var o = {k: "withK"};
        function make(k) { return function (x) { return x * k; }; }
        var twice = make(2); var thrice = make(3);
        function inFunction(f, i) { var k = 1000; return f(i); }
        function withBody(x) { with (o) { return x + k; } }
        var k = 7;
        for (var i = 0; i < 12; i++) {
            var a = twice(i), b = inFunction(thrice, i), c = 0;
            with (o) { c = twice(i) + thrice(i); }
            if (i == 6) o.k = 2;
            if (i == 8) delete o.k;
            trace(a + "," + b + "," + c + "," + withBody(i));
        })",
     12},
};

// The program with a Push and Pop after each read of `k` (of any case),
// so that no read is followed by the arithmetic.
std::string kept_apart(std::string s) {
    const std::string push_pop = "Push \"z\"\nPop\n";
    for (const std::string read : {"Push \"k\"\nGetVariable\n", "Push \"K\"\nGetVariable\n"}) {
        for (size_t at = s.find(read); at != std::string::npos; at = s.find(read, at)) {
            at += read.size();
            s.insert(at, push_pop);
            at += push_pop.size();
        }
    }
    return s;
}

TEST(Avm1ClosureArith, ReadsAndArithmeticAsTheOpsApart) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string fused = avm1_twin::compile(c.program);
        ASSERT_FALSE(fused.empty());
        const std::string apart = kept_apart(fused);
        ASSERT_NE(apart, fused);
        for (const uint8_t version : {6, 7, 8, 10}) {
            const auto one = avm1_machine_test::run_program(fused, version);
            const auto other = avm1_machine_test::run_program(apart, version);
            EXPECT_FALSE(one.halted) << " v" << int(version);
            EXPECT_GE(other.traces.size(), c.min_lines) << " v" << int(version);
            EXPECT_EQ(one.joined(), other.joined()) << " v" << int(version);
        }
    }
}

}  // namespace

}  // namespace closure_arith_test
