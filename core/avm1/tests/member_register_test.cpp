// A method's `this.n = this.n + x` and `this.m = this.m - x` (each one op
// while x, a register, holds a number) called long enough for the ops to
// run as one, then with text and undefined in x: the answers the general
// actions give.
#include <gtest/gtest.h>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace member_register_test {

namespace {

constexpr const char* kMethod = R"(
DefineFunction2 "step" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x) {
 Push r:1, "n", r:1, "n"
 GetMember
 Push r:2
 Add2
 SetMember
 Push r:1, "m", r:1, "m"
 GetMember
 Push r:2
 Subtract
 SetMember
}
)";

TEST(Avm1MemberRegister, ARegistersTextOrUndefinedTakesTheGeneralActions) {
    const std::string loop = avm1_twin::compile(R"(
        var o = new Object();
        o.n = 0;
        o.m = 100;
        o.step = step;
        for (var i = 0; i < 100; i++) {
            o.step(i < 70 ? 1 : i < 80 ? "2" : undefined);
            if (i == 69 || i == 79) trace(o.n + " " + o.m);
        }
        trace(o.n + " " + o.m);
    )");
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        std::string text = "70";
        for (int i = 0; i < 10; ++i) text += "2";
        const std::string expected = "70 30\n" + text + " 10\n" + text + [] {
            std::string u;
            for (int i = 0; i < 20; ++i) u += "undefined";
            return u;
        }() + " NaN\n";
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + kMethod + loop, 1),
                  expected);
    }
}

}  // namespace

}  // namespace member_register_test
