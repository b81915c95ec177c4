// String's methods without patterns at their documented values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/run/natives.hpp"
#include "machine_fixture.hpp"

namespace string_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Tries the AS3 namespace first, then the static form, then the bare name, and gives nullptr when
// none is bound. The table test asserts on the result before calling it.
NativeMethod host(const std::string& name) {
    if (const auto i = builtin::native_method_index("String/http://adobe.com/AS3/2006/builtin::" + name))
        return machine_native_tables().methods[*i].host;
    // Statics (`String$/name`) are AS3's too.
    if (name.starts_with("String$/")) {
        // The prefix "String$/" is 8 characters long, so substr(8) leaves the bare method name,
        // such as fromCharCode, to go behind the namespace.
        const std::string as3 = "String$/http://adobe.com/AS3/2006/builtin::" + name.substr(8);
        if (const auto i = builtin::native_method_index(as3)) return machine_native_tables().methods[*i].host;
    }
    if (const auto i = builtin::native_method_index(name)) return machine_native_tables().methods[*i].host;
    return nullptr;
}

// Renders a result so that its type shows: strings stand in quotes, so the text '5' and the number
// 5 differ, and an empty string reads ''. Null, booleans and objects that are neither string nor
// number all read "?", which no row expects.
std::string text(Value v) {
    if (v.is_string()) {
        std::string s;
        for (uint16_t u : v.as_string().as_wstr())
            s += u < 128 ? std::string(1, static_cast<char>(u)) : "\\u" + std::to_string(u);
        return "'" + s + "'";
    }
    if (v.is_undefined()) return "undefined";
    if (v.is_numeric()) {
        // NaN has to be caught before the cast below, because converting NaN to an integer is
        // undefined. The cast also drops fractions, so a row can't tell 1 from 1.5.
        if (std::isnan(v.numeric())) return "NaN";
        return std::to_string(static_cast<int64_t>(v.numeric()));
    }
    return "?";
}

TEST(StringMethods, DocumentedValues) {
    with_machine([](Avm2& m) {
        const auto str = [&](const char* s) {
            return Value::string(m.cx.strings.intern_wstr(pennon_wstr::WStr::from_latin1(s)).as_string());
        };
        const auto num = [](double d) { return Value::number(d); };
        // The receiver is a Value and not a string, so a row can also call a method on something
        // else: charAt on the number 5 expects undefined. The statics get undefined as receiver.
        struct Case {
            const char* method;
            Value self;
            std::vector<Value> args;
            const char* want;
        };
        const double nan = std::nan(""), inf = INFINITY;
        // Some rows worth tracing: fromCharCode keeps the low 16 bits, so 65601 (0x10041) gives
        // 0x41, 'A', and -1 gives 65535. slice(-2, 6) on six units starts at 4, but -0.5 truncates
        // to 0 and gives the whole text. substr(1, -2) takes 6 - 2 = 4 units, 'bcde', while
        // substr(3, -2) is empty because 3 + 4 would pass the end. NaN means index 0 for charAt
        // but the end of the string for lastIndexOf.
        const Case cases[] = {
            {"String$/fromCharCode", Value::undefined(), {num(65601)}, "'A'"},
            {"String$/fromCharCode", Value::undefined(), {Value::integer(-1)}, "'\\u65535'"},
            {"String$/fromCharCode", Value::undefined(), {num(0xD83D), num(0xDE00)}, "'\\u55357\\u56832'"},
            {"String$/fromCharCode", Value::undefined(), {}, "''"},
            {"charAt", str("abc"), {num(-1)}, "''"},
            {"charAt", str("abc"), {num(nan)}, "'a'"},
            {"charAt", str("abc"), {num(3)}, "''"},
            {"charAt", num(5), {num(0)}, "undefined"},
            {"charCodeAt", str("abc"), {num(-1)}, "NaN"},
            {"charCodeAt", str("abc"), {num(3)}, "NaN"},
            {"charCodeAt", str("abc"), {num(1.9)}, "98"},
            {"indexOf", str("abc"), {str(""), num(10)}, "3"},
            {"indexOf", str("abc"), {str("c"), num(-5)}, "2"},
            {"indexOf", str("abc"), {Value::null(), num(0)}, "-1"},
            {"lastIndexOf", str("abcabc"), {str("abc"), num(2)}, "0"},
            {"lastIndexOf", str("abcabc"), {str("abc"), num(3)}, "3"},
            {"lastIndexOf", str("abcabc"), {str("a"), num(-1)}, "-1"},
            {"lastIndexOf", str("abcabc"), {str(""), num(10)}, "6"},
            {"lastIndexOf", str("abcabc"), {str("c"), num(nan)}, "5"},
            {"lastIndexOf", str("abcabc"), {str("c"), num(-inf)}, "-1"},
            {"localeCompare", str("a"), {str("c")}, "-2"},
            {"localeCompare", str("ab"), {str("a")}, "1"},
            {"localeCompare", str("a"), {str("ab")}, "-1"},
            {"localeCompare", str("abc"), {str("abc")}, "0"},
            {"slice", str("abcdef"), {num(-2), num(6)}, "'ef'"},
            {"slice", str("abcdef"), {num(2), num(-1)}, "'cde'"},
            {"slice", str("abcdef"), {num(4), num(2)}, "''"},
            {"slice", str("abcdef"), {num(-0.5), num(6)}, "'abcdef'"},
            {"slice", str("abcdef"), {num(-10), num(2)}, "'ab'"},
            {"substr", str("abcdef"), {num(1), num(-2)}, "'bcde'"},
            {"substr", str("abcdef"), {num(3), num(-2)}, "''"},
            {"substr", str("abcdef"), {num(-3), num(2)}, "'de'"},
            {"substr", str("abcdef"), {num(2), num(100)}, "'cdef'"},
            {"substr", str("abcdef"), {num(2), num(-inf)}, "''"},
            {"substring", str("abcdef"), {num(4), num(1)}, "'bcd'"},
            {"substring", str("abcdef"), {num(-3), num(2)}, "'ab'"},
            {"substring", str("abcdef"), {num(nan), num(2)}, "'ab'"},
            {"concat", str("ab"), {str("c"), Value::integer(1), Value::null()}, "'abc1null'"},
            {"toUpperCase", str("ab\xff"), {}, "'AB\\u376'"},
        };
        for (const Case& c : cases) {
            const NativeMethod f = host(c.method);
            ASSERT_TRUE(f) << c.method;
            // The native is called directly with the values as written, with no coercion by a
            // method call in between, so a row like indexOf with null tests the native's own
            // handling.
            auto r = f(m.cx, c.self, c.args);
            ASSERT_TRUE(r) << c.method;
            EXPECT_EQ(text(*r), c.want) << c.method << " " << text(c.self);
        }
        // The movie's version decides localeCompare against undefined.
        const NativeMethod lc = host("localeCompare");
        const std::vector<Value> undef = {Value::undefined()};
        // The version is set on the shared context and read at call time, so the order of these
        // lines matters. Under 10, undefined has its own results: 0 against "abc" and 1 against an
        // empty receiver. Under 11 it compares as the text "undefined", and the first units differ
        // by 97 - 117 = -20.
        m.cx.swf_version = 10;
        EXPECT_EQ(text(*lc(m.cx, str("abc"), undef)), "0");
        EXPECT_EQ(text(*lc(m.cx, str(""), undef)), "1");
        m.cx.swf_version = 11;
        EXPECT_EQ(text(*lc(m.cx, str("abc"), undef)), "-20");  // 'a' - 'u'
    });
}

TEST(StringMethods, SubstringsShareTheReceiversBuffer) {
    with_machine([](Avm2& m) {
        WString w = WString::from_utf8("a long enough text to be worth sharing");
        const Value s = Value::string(AvmString::make(m.cx.mc(), std::move(w)));
        // The same pair serves all three methods though they read it differently: slice and
        // substring end before index 6 and give 4 units, substr takes 6 units from index 2.
        const std::vector<Value> args = {Value::number(2), Value::number(6)};
        for (const char* name : {"slice", "substr", "substring"}) {
            auto r = host(name)(m.cx, s, args);
            ASSERT_TRUE(r && r->is_string()) << name;
            // Dependent means that the result refers to the receiver's buffer and holds no copy.
            // If a method started to copy, its text would still be right and just this check would
            // notice.
            EXPECT_TRUE(r->as_string().is_dependent()) << name;
        }
    });
}

}  // namespace

}  // namespace string_test
