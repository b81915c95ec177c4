// Values: layout, the Boolean, int and uint conversions, and equality and
// order over a matrix of values against node's ==, === and <.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "arena_fixture.hpp"
#include "core/avm2/number_parse.hpp"
#include "fixtures.hpp"

namespace value_test {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;

namespace {

using ValueArena = avm2_test::ArenaTest;

TEST(Value, SixteenBytesAndCopyable) {
    // Both properties are checked at compile time: a new member that enlarges Value or gives it a
    // copy constructor stops the build.
    static_assert(sizeof(Value) == 16);
    static_assert(std::is_trivially_copyable_v<Value>);
    EXPECT_EQ(Value().debug(), "Undefined");
    EXPECT_EQ(Value::boolean(true).debug(), "Bool(true)");
    EXPECT_EQ(Value::number(1.5).debug(), "Number(1.5)");
    // With true, debug gives the form spread over several lines, with the content indented by four
    // spaces.
    EXPECT_EQ(Value::integer(7).debug(true), "Integer(\n    7,\n)");
}

TEST(Value, IntegerConversionsOfDoubles) {
    // Both conversions cut toward zero and then reduce modulo 2^32: -2.5 becomes -2, which is
    // 4294967294 unsigned. From 2^63 up doubles lie 2^11 apart, so 2^63 + 3 * 2^11 is exact and
    // leaves 6144. At 2^62 the step is 2^10, so the 7 is lost and the result is 0. Infinities and
    // NaN give 0.
    const struct {
        double d;
        int32_t i;
        uint32_t u;
    } cases[] = {
        {-1, -1, 4294967295u},
        {4294967296.0 + 5, 5, 5},
        {-2.5, -2, 4294967294u},
        {INFINITY, 0, 0},
        {-INFINITY, 0, 0},
        {NAN, 0, 0},
        {2147483648.0, INT32_MIN, 2147483648u},
        {0x1p63, 0, 0},
        {-0x1p63, 0, 0},
        {0x1p63 + 0x1p11 * 3, 6144, 6144},
        {-(0x1p64 + 0x1p12 * 5), -20480, 4294946816u},
        {1e300, 0, 0},
        {0x1p62 + 7, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f64_to_i32(c.d), c.i) << c.d;
        EXPECT_EQ(f64_to_u32(c.d), c.u) << c.d;
    }
}

TEST_F(ValueArena, ConversionsOfEachKind) {
    with(11, [](const ConvertContext& cx) {
        const AvmString empty = cx.strings.common().empty();
        // The spaces around the number are skipped and a minus sign may stand before the 0x
        // prefix, so this string converts to -16.
        const AvmString hex = AvmString::new_utf8(cx.strings.gc(), " -0x10 ");
        // NaN is unequal to itself, so the bits are compared; this also pins which NaN undefined
        // converts to.
        EXPECT_EQ(std::bit_cast<uint64_t>(coerce_to_number(Value(), cx)), 0x7FFF'FFFF'E000'0000u);
        EXPECT_EQ(coerce_to_number(Value::null(), cx), 0);
        EXPECT_EQ(coerce_to_number(Value::boolean(true), cx), 1);
        EXPECT_EQ(coerce_to_number(Value::string(hex), cx), -16);
        EXPECT_EQ(coerce_to_i32(Value(), cx), 0);
        EXPECT_EQ(coerce_to_u32(Value::integer(-1), cx), 4294967295u);
        EXPECT_EQ(coerce_to_i32(Value::string(hex), cx), -16);
        EXPECT_EQ(coerce_to_u32(Value::boolean(true), cx), 1u);
        const struct {
            Value v;
            bool b;
        } bools[] = {
            {Value(), false},
            {Value::null(), false},
            {Value::number(NAN), false},
            {Value::number(-0.0), false},
            {Value::number(0.5), true},
            {Value::integer(0), false},
            {Value::integer(-3), true},
            {Value::string(empty), false},
            {Value::string(hex), true},
        };
        for (const auto& c : bools) EXPECT_EQ(coerce_to_boolean(c.v), c.b) << c.v.debug();
    });
}

// undefined, null, true, false, 0, -0, NaN, 1, "1", "", "10", "9" as node has
// them; numbers once as Integer (where they fit) and once as Number.
TEST_F(ValueArena, EqualityAndOrderMatchTheOracle) {
    const auto rows = avm2_test::read_fixture("compare.txt");
    // Twelve values paired with twelve make 144 rows, so a fixture cut short fails here instead of
    // testing less.
    ASSERT_EQ(rows.size(), 144u);
    for (bool integers : {false, true}) {
        with(11, [&](const ConvertContext& cx) {
            auto& mc = cx.strings.gc();
            // In the second pass whole numbers become Integer. The sign test keeps -0.0 a Number,
            // since an Integer has no negative zero, and NaN fails the comparison with its own
            // truncation.
            const auto num = [&](double d) {
                return integers && d == std::trunc(d) && !std::signbit(d) ? Value::integer(static_cast<int32_t>(d))
                                                                          : Value::number(d);
            };
            // The fixture refers to these values by position, so their order must stay in step
            // with its first two columns.
            const Value vals[] = {Value(),
                                  Value::null(),
                                  Value::boolean(true),
                                  Value::boolean(false),
                                  num(0),
                                  num(-0.0),
                                  num(NAN),
                                  num(1),
                                  Value::string(AvmString::new_utf8(mc, "1")),
                                  Value::string(AvmString::new_utf8(mc, "")),
                                  Value::string(AvmString::new_utf8(mc, "10")),
                                  Value::string(AvmString::new_utf8(mc, "9"))};
            for (const auto& r : rows) {
                const Value a = vals[std::stoi(r[0])], b = vals[std::stoi(r[1])];
                // The result is empty when the two have no order, as with NaN. Both < and >= must
                // then be false, so >= is tested as "has a value and is not less" and not as the
                // plain negation of <.
                const auto lt = abstract_lt(a, b, cx);
                const std::string where = a.debug() + " vs " + b.debug();
                EXPECT_EQ(abstract_eq(a, b, cx), r[2] == "1") << "== " << where;
                EXPECT_EQ(strict_eq(a, b), r[3] == "1") << "=== " << where;
                EXPECT_EQ(lt.value_or(false), r[4] == "1") << "< " << where;
                EXPECT_EQ(lt.has_value() && !*lt, r[5] == "1") << ">= " << where;
            }
        });
    }
}

}  // namespace

}  // namespace value_test
