// Shader parameter values as scripts see them and as they are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/avm2/array_object.hpp"
#include "core/avm2/flash/display/pixel_bender_values.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/machine_fixture.hpp"
#include "wstr/utf8.hpp"

namespace pixel_bender_values_test {

namespace {

using namespace pennon_pixel_bender;
using avm2_test::with_machine;
using pennon_avm2_flash::PixelBenderTypeExt;
using pennon_core::avm2::Avm2;
using pennon_core::avm2::Value;

// Ints as "i7", Numbers as "n0.5", arrays in brackets.
std::string show(Value v) {
    // The letter in front keeps the kind visible, since an Integer and a Number of the same value
    // could otherwise look alike.
    if (v.kind() == Value::Kind::Integer) return "i" + std::to_string(v.as_integer());
    if (v.kind() == Value::Kind::Number) return "n" + fmt::format("{}", v.as_number());
    if (v.is_string()) return "s" + pennon_wstr::WStrToUtf8(v.as_string().as_wstr()).to_utf8_lossy().into_string();
    if (v.is_object() && v.as_object().kind == pennon_core::avm2::ObjectKind::ArrayObject) {
        // Elements are shown by recursion, so a nested array prints as nested brackets.
        const auto s = pennon_core::avm2::array_data(v.as_object()).array.borrow();
        std::string out = "[";
        for (std::uint64_t i = 0; i < s->length(); ++i) {
            auto e = s->get(i);
            // An index that was never set gives no value and shows as "hole", unlike a stored
            // undefined, which shows as "?".
            out += (i ? "," : "") + (e ? show(*e) : std::string("hole"));
        }
        return out + "]";
    }
    return "?";
}

// A float with a whole value reaches scripts as an int, others as a Number. 3000000000 is whole
// but too big for an int, so it wraps to 3000000000 - 4294967296 = -1294967296, while infinity
// stays a Number. The flag takes a single int out of its array; three ints stay an array even with
// it, and a string comes bare without it.
TEST(PixelBenderValues, ShownToScripts) {
    with_machine([](Avm2& m) {
        const float inf = std::numeric_limits<float>::infinity();
        const std::tuple<PixelBenderType, bool, const char*> cases[] = {
            {TFloat{{{1.0f}}}, false, "[i1]"},
            {TFloat{{{0.5f}}}, false, "[n0.5]"},
            {TFloat{{{3000000000.0f}}}, false, "[i-1294967296]"},
            {TFloat2{{{inf, -2.0f}}}, false, "[ninf,i-2]"},
            {TFloat2x2{{{1, 2, 3, 4}}}, false, "[i1,i2,i3,i4]"},
            {TBool{{{1}}}, false, "[i1]"},
            {TInt{{{7}}}, true, "i7"},
            {TInt{{{7}}}, false, "[i7]"},
            {TInt3{{{-1, 0, 32767}}}, true, "[i-1,i0,i32767]"},
            {TString{"name"}, false, "sname"},
        };
        for (const auto& [value, flag, want] : cases)
            EXPECT_EQ(show(PixelBenderTypeExt::as_avm2_value(value, m, flag)), want);
        // Just the element count is checked here: four columns of four give 16.
        const auto m4 = PixelBenderTypeExt::as_avm2_value(TFloat4x4{}, m, false);
        EXPECT_EQ(pennon_core::avm2::array_data(m4.as_object()).array.borrow()->length(), 16u);
    });
}

TEST(PixelBenderValues, ReadBackFromScriptArrays) {
    with_machine([](Avm2& m) {
        auto arr = [&](std::vector<Value> items) { return Value::object(pennon_core::avm2::new_array(m, items)); };
        auto str = [&](const char* s) { return Value::string(pennon_core::avm2::AvmString::new_utf8(m.cx.mc(), s)); };
        using C = PixelBenderTypeCode;
        // Short arrays fill with 0; a non-array reads all 0.
        EXPECT_EQ(*PixelBenderTypeExt::from_avm2_value(m, arr({Value::integer(1), Value::number(2)}), C::TFloat3),
                  PixelBenderType(TFloat3{{{1, 2, 0}}}));
        EXPECT_EQ(*PixelBenderTypeExt::from_avm2_value(m, Value::integer(5), C::TFloat2),
                  PixelBenderType(TFloat2{{{0, 0}}}));
        // A sparse array with only index 3 set.
        pennon_core::avm2::ArrayStorage s;
        // Setting index 3 makes the length 4 and leaves 0 to 2 as holes, just enough for a 2x2
        // matrix.
        ASSERT_TRUE(s.set(3, Value::number(9.5)));
        // The array is made empty and its storage then replaced, because a list of values could
        // not express the holes.
        auto sparse = pennon_core::avm2::new_array(m, {});
        *pennon_core::avm2::array_data_mut(m.cx.mc(), sparse).array.borrow_mut() = std::move(s);
        // The holes read as 0, although an undefined stored in the array is refused below.
        EXPECT_EQ(*PixelBenderTypeExt::from_avm2_value(m, Value::object(sparse), C::TFloat2x2),
                  PixelBenderType(TFloat2x2{{{0, 0, 0, 9.5f}}}));
        // Anything but a number or a hole fails with #2004.
        for (Value bad : {str("x"), Value::undefined(), Value::null(), Value::boolean(true)}) {
            // The bad value sits between two good ones, so the error comes from the element itself
            // and not from a short array.
            auto r =
                PixelBenderTypeExt::from_avm2_value(m, arr({Value::integer(1), bad, Value::integer(3)}), C::TFloat3);
            // Stops here on success, because error() may be read only from a failed result.
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), 2004u);
            EXPECT_EQ(r.error().error_class(), pennon_core::avm2::ErrorClass::ArgumentError);
        }
        // Int and bool components saturate to 16 bits; NaN is 0.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 70000 is above 32767 and -1e9 below -32768, so both stop at the limit instead of
        // wrapping. -2.7 is cut toward zero to -2.
        EXPECT_EQ(
            *PixelBenderTypeExt::from_avm2_value(
                m, arr({Value::number(70000), Value::number(-1e9), Value::number(nan), Value::number(-2.7)}), C::TInt4),
            PixelBenderType(TInt4{{{32767, -32768, 0, -2}}}));
        // A bool component is converted like an int one and not reduced to 0 or 1, so 1e300 gives
        // 32767.
        EXPECT_EQ(*PixelBenderTypeExt::from_avm2_value(m, arr({Value::number(1e300)}), C::TBool),
                  PixelBenderType(TBool{{{32767}}}));
    });
}

}  // namespace

}  // namespace pixel_bender_values_test
