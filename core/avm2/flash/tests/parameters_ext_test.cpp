// Typed reads of native arguments: the ECMAScript integer conversions on both
// paths, null strings, and TypeError #2007 naming the parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/parameters_ext.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "wstr/utf8.hpp"

namespace parameters_ext_test {

namespace {

using namespace pennon_core::avm2;

// Goes through the wide string to UTF-8, so that results compare with plain literals.
std::string text(AvmString s) { return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string(); }

// Each number is cut toward zero and then taken modulo 2^32, so -2.9 becomes -2 as an int and
// 4294967296 - 2 = 4294967294 as a uint. 4294967297 is 2^32 + 1 and leaves 1. NaN and both
// infinities give 0.
TEST(ParametersExt, IntegerConversionsOfNumbers) {
    // Doubles from 2^63 up to 2^64 lie 2048 apart, so adding 2^33 and 2^12 loses nothing. Modulo
    // 2^32 only the 4096 is left; negated, the uint is 4294967296 - 4096 = 4294963200.
    const double two63 = 9223372036854775808.0;
    struct Case {
        Value v;
        int32_t i32;
        uint32_t u32;
    };
    // The lowest int is spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {Value::number(4294967297.0), 1, 1},
        {Value::number(-1.0), -1, 4294967295u},
        {Value::integer(-1), -1, 4294967295u},
        {Value::number(std::nan("")), 0, 0},
        {Value::number(std::numeric_limits<double>::infinity()), 0, 0},
        {Value::number(-std::numeric_limits<double>::infinity()), 0, 0},
        {Value::number(-2.9), -2, 4294967294u},
        // The wide path: 2^63 and 2^63 + 2^33 + 2^12.
        {Value::number(two63), 0, 0},
        {Value::number(two63 + 8589934592.0 + 4096.0), 4096, 4096},
        {Value::number(-(two63 + 8589934592.0 + 4096.0)), -4096, 4294963200u},
        {Value::number(2147483648.0), -2147483647 - 1, 2147483648u},
    };
    for (const Case& c : cases) {
        const Value args[] = {c.v};
        const ParametersExt p(args);
        EXPECT_EQ(p.get_i32(0), c.i32) << (c.v.is_numeric() ? p.get_f64(0) : 0);
        EXPECT_EQ(p.get_u32(0), c.u32) << p.get_f64(0);
    }
}

TEST(ParametersExt, StringsObjectsAndNulls) {
    // The nulls below are compared by their full message, so the table goes in before any error is
    // made.
    set_error_message_table(&error_message_text);
    avm2_test::with_strings_arena([](pennon_gc::Mutation&, pennon_common::avm_string::StringContext& strings) {
        Context cx{strings};
        const Value hello = Value::string(strings.intern_wstr(pennon_wstr::WString::from_utf8("hello")).as_string());
        const Value args[] = {Value::null(), hello, Value::boolean(true), Value::integer(7)};
        const ParametersExt p(args);
        // The same null is read two ways: get_string turns it into the text "null", while
        // try_get_string keeps it apart as an empty result.
        EXPECT_EQ(text(p.get_string(cx, 0)), "null");
        EXPECT_FALSE(p.try_get_string(0));
        EXPECT_EQ(text(*p.try_get_string(1)), "hello");
        EXPECT_EQ(text(*p.get_non_null_string(1, "type")), "hello");
        EXPECT_TRUE(p.get_bool(2));
        EXPECT_EQ(p.get_f64(3), 7.0);
        EXPECT_FALSE(p.try_get_object(0));
        // A null where a value is needed is the script's fault, named.
        const struct {
            // Held by value, since each error is taken out of a temporary result.
            Error error;
            const char* text;
        } nulls[] = {
            {p.get_non_null_string(0, "type").error(), "TypeError: Error #2007: Parameter type must be non-null."},
            {p.get_object(0, "child").error(), "TypeError: Error #2007: Parameter child must be non-null."},
            {p.get_function(0, "listener").error(), "TypeError: Error #2007: Parameter listener must be non-null."},
        };
        for (const auto& n : nulls) {
            EXPECT_EQ(n.error.code(), 2007u);
            EXPECT_EQ(n.error.error_class(), ErrorClass::TypeError);
            EXPECT_EQ(n.error.text(), n.text);
        }
    });
}

// Faults of a native's declaration are panics with the accessor's text.
TEST(ParametersExt, KindsTheDeclarationRulesOutArePanics) {
    // Neither value is null, which the object accessors would accept, so each read below meets a
    // kind its accessor rejects.
    const Value args[] = {Value::undefined(), Value::boolean(false)};
    const ParametersExt p(args);
    // Returns the panic's text, or "no panic" when the read comes back, so that a missing panic
    // fails the comparison.
    const auto said = [](auto&& read) -> std::string {
        try {
            read();
        } catch (const pennon::Panic& e) {
            return e.what();
        }
        return "no panic";
    };
    EXPECT_EQ(said([&] { (void)p.get_i32(0); }), "Expected Number or Integer");
    EXPECT_EQ(said([&] { (void)p.get_bool(0); }), "Expected Boolean-typed parameter");
    EXPECT_EQ(said([&] { (void)p.try_get_object(1); }), "Expected Object or null as parameter");
    EXPECT_EQ(said([&] { (void)p.get_function(1, "listener"); }), "Expected FunctionObject or null as parameter");
    EXPECT_EQ(said([&] { (void)p.get_u32(1); }), "Expected Number or Integer");
    // Two arguments were given, so index 2 is the first one past the end. Just part of the text is
    // matched.
    EXPECT_NE(said([&] { (void)p.get_f64(2); }).find("out of bounds"), std::string::npos);
}

}  // namespace

}  // namespace parameters_ext_test
