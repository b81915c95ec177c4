// Math's functions at the values where its rules differ from C's and from
// ECMAScript's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/globals/math.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace math_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal as bit patterns, except that any NaN matches any NaN.
bool same(double a, double b) {
    // NaN is unequal even to itself and needs its own test; 0 and -0 compare equal, so their sign
    // bits are compared as well.
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(Math, PowFollowsItsOwnRules) {
    struct Case {
        double x, y, want;
    };
    // Some rows part from C: 1 to an infinite power is NaN, not 1, and NaN to the power of
    // infinity is infinity. Negative infinity to the power 2.5 stays negative, and -0 to the power
    // 0.5 is plain 0.
    const Case cases[] = {
        {2, 10, 1024},           {kNaN, 0, 1},      {1, kInf, kNaN},     {-1, -kInf, kNaN},        {0.5, kInf, 0},
        {kNaN, kInf, kInf},      {kNaN, -kInf, 0},  {2, -kInf, 0},       {0.5, -kInf, kInf},       {-0.0, -1, -kInf},
        {-0.0, -2, kInf},        {0, -0.5, kInf},   {-8, 1.0 / 3, kNaN}, {-kInf, -2, -0.0},        {-kInf, 0.5, kInf},
        {-kInf, 2.5, -kInf},     {-kInf, 3, -kInf}, {-kInf, -0.5, 0},    {kNaN, 2, kNaN},          {0, 3, 0},
        {-0.0, 3, -0.0},         {2, -1, 0.5},      {10, -400, 0},       {2, 0.5, std::sqrt(2.0)}, {-2, 3, -8},
        {3, 2147483647.0, kInf}, {-0.0, 0.5, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(globals::math_pow(c.x, c.y), c.want))
            << "pow(" << c.x << ", " << c.y << ") = " << globals::math_pow(c.x, c.y) << ", want " << c.want;
    // Repeated multiplication, not the C library: 1.1^3 multiplied out.
    EXPECT_EQ(globals::math_pow(1.1, 3), 1.1 * (1.1 * 1.1));
}

TEST(Math, RoundAddsAHalfThenFloors) {
    // The sum is made in doubles and shows it: 0.49999999999999994 + 0.5 rounds to 1 before the
    // floor, and 4503599627370497 + 0.5 lies between two doubles and goes to the even one above.
    // Adding the half also turns -0 and -0.4 into plain 0.
    const std::pair<double, double> cases[] = {
        {2.5, 3},     {-2.5, -2},     {-0.4, 0},
        {-0.0, 0},    {-0.5, 0},      {0.49999999999999994, 1},
        {kNaN, kNaN}, {-kInf, -kInf}, {4503599627370497.0, 4503599627370498.0},
        {-3.7, -4},
    };
    for (const auto& [x, want] : cases) EXPECT_TRUE(same(globals::math_round(x), want)) << x;
}

// Zero is spelled out by its sign bit; other numbers get the six decimals of std::to_string, so
// expected values are made with it too.
std::string text(Value v) {
    if (!v.is_numeric()) return "?";
    const double d = v.numeric();
    if (d == 0) return std::signbit(d) ? "-0" : "0";
    return std::to_string(d);
}

// Finds the function bound to a native by its name. An unknown name gives nullptr, which the test
// checks before it calls anything.
NativeMethod host(const char* name) {
    if (const auto i = builtin::native_method_index(name)) return machine_native_tables().methods[*i].host;
    return nullptr;
}

TEST(Math, MaxAndMinStopAtNaNAndOrderSignedZeros) {
    with_machine([](Avm2& m) {
        const auto max = host("Math$/max"), min = host("Math$/min");
        ASSERT_TRUE(max && min && host("Number$/max"));
        const auto call = [&](NativeMethod f, std::vector<Value> args) {
            auto r = f(m.cx, Value::undefined(), args);
            EXPECT_TRUE(r);
            return r ? text(*r) : "error";
        };
        EXPECT_EQ(call(max, {Value::number(-kInf), Value::number(-kInf)}), std::to_string(-kInf));
        EXPECT_EQ(call(max, {Value::number(-0.0), Value::number(0)}), "0");
        EXPECT_EQ(call(max, {Value::number(0), Value::number(-0.0)}), "0");
        EXPECT_EQ(call(min, {Value::number(0), Value::number(-0.0)}), "-0");
        EXPECT_EQ(call(min, {Value::number(-0.0), Value::number(0)}), "-0");
        // A string argument is converted to its number, and integers, numbers and strings may be
        // mixed in one call.
        const Value three = Value::string(m.cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1("3")).as_string());
        EXPECT_EQ(call(max, {Value::integer(1), Value::number(2), three}), std::to_string(3.0));
        // A NaN anywhere wins over larger values after it.
        const std::vector<Value> nan_middle = {Value::number(1), Value::number(kNaN), Value::number(kInf)};
        // Called directly rather than through call, because the text of a NaN may carry a sign
        // that depends on the platform.
        auto r = max(m.cx, Value::undefined(), nan_middle);
        ASSERT_TRUE(r);
        EXPECT_TRUE(std::isnan(r->numeric()));
    });
}

}  // namespace

}  // namespace math_test
