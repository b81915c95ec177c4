// The package-level functions on the documented inputs: what trace writes,
// the lenient number readers, the XML name test, escape and unescape, and
// the URI coders with their URIError.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"

namespace toplevel_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Records an unknown name as a test failure, with the name in the message, so a renamed or unbound
// function is easy to trace.
NativeMethod host(const std::string& name) {
    if (const auto i = builtin::native_method_index(name)) return machine_native_tables().methods[*i].host;
    ADD_FAILURE() << name;
    return nullptr;
}

// Pushes the UTF-16 units as they are, without pairing or checking surrogates. That lets a lone
// 0xD800 reach the URI coders and trace, which is what several cases are about.
Value wide(Avm2& m, std::u16string s) {
    WString w;
    for (char16_t c : s) w.push(c);
    return Value::string(AvmString::make(m.cx.mc(), std::move(w)));
}

// Turns an outcome into one comparable text: an error becomes "#" and its code, a string is quoted
// with units from 128 up in hex, and other values print bare. So parseInt's number reads 12 while
// a string would read '12', and a decoded U+1F600 shows its two halves as <D83D><DE00>.
std::string show(Avm2& m, Result<Value> r) {
    if (!r) return fmt::format("#{}", r.error().code());
    if (r->is_string()) {
        std::string out;
        for (uint32_t i = 0; i < r->as_string().len(); ++i) {
            const uint16_t c = r->as_string().as_wstr().at(i);
            out += c < 128 ? std::string(1, static_cast<char>(c)) : fmt::format("<{:04X}>", c);
        }
        return "'" + out + "'";
    }
    return fmt::format("{}", to_string_full(m, *r)->as_wstr());
}

struct Case {
    const char* function;
    std::vector<std::u16string> args;  // u"\x01" stands for null, u"\x02" for no argument
    const char* result;
};

TEST(TopLevel, DocumentedValues) {
    // The rows pair up to show the differences. For "%2F%20%C3%A9%23", decodeURI leaves %2F and
    // %23 escaped while decodeURIComponent turns them into / and #. Of the failing escapes, %C0%AF
    // is '/' spelled in two bytes where one would do, %ED%A0%80 encodes the surrogate 0xD800, and
    // %E9 lacks its two following bytes. unescape never fails on bad input such as "%zz" but hands
    // it back.
    const Case cases[] = {
        {"parseInt", {u"  -0x1A"}, "-26"},
        {"parseInt", {u"12px"}, "12"},
        {"parseInt", {u"z", u"36"}, "35"},
        {"parseInt", {u"10", u"1"}, "NaN"},
        {"parseInt", {u"10", u"37"}, "NaN"},
        {"parseInt", {u""}, "NaN"},
        {"parseInt", {u"\x01"}, "NaN"},
        {"parseInt", {u"0x"}, "NaN"},
        {"parseInt", {u"011"}, "11"},
        {"parseFloat", {u"3.5abc"}, "3.5"},
        {"parseFloat", {u"  -1e3"}, "-1000"},
        {"parseFloat", {u""}, "NaN"},
        {"parseFloat", {u"abc"}, "NaN"},
        {"isNaN", {u"\x02"}, "true"},
        {"isFinite", {u"\x02"}, "false"},
        {"isXMLName", {u"\x02"}, "false"},
        {"isXMLName", {u"\x01"}, "false"},
        {"isXMLName", {u"a-b"}, "true"},
        {"isXMLName", {u"1a"}, "false"},
        {"isXMLName", {u""}, "false"},
        {"escape", {u"a b"}, "'a%20b'"},
        {"escape", {u"\u00e9"}, "'%E9'"},
        {"escape", {u"\u20ac"}, "'%u20AC'"},
        {"escape", {u"@*_+-./"}, "'@*_+-./'"},
        {"escape", {u"\x02"}, "'undefined'"},
        {"escape", {u"\x01"}, "'null'"},
        {"unescape", {u"%41%u0042"}, "'AB'"},
        {"unescape", {u"%"}, "'%'"},
        {"unescape", {u"%4"}, "'%4'"},
        {"unescape", {u"%zz"}, "'%zz'"},
        {"unescape", {u"%u12"}, "'%u12'"},
        {"unescape", {u"%+1"}, "'%+1'"},
        {"unescape", {u"%u20ac%E9"}, "'<20AC><00E9>'"},
        {"encodeURI", {u"http://a.b/c d?e=f&g#h"}, "'http://a.b/c%20d?e=f&g#h'"},
        {"encodeURIComponent", {u"a b/c?\u00e9\u20ac"}, "'a%20b%2Fc%3F%C3%A9%E2%82%AC'"},
        {"encodeURIComponent", {u"\U0001F600"}, "'%F0%9F%98%80'"},
        {"encodeURIComponent", {u"\xd800"}, "#1052"},
        {"encodeURI", {u"a\xdc00"}, "#1052"},
        {"decodeURI", {u"%2F%20%C3%A9%23"}, "'%2F <00E9>%23'"},
        {"decodeURIComponent", {u"%2F%20%C3%A9%23"}, "'/ <00E9>#'"},
        {"decodeURIComponent", {u"%F0%9F%98%80"}, "'<D83D><DE00>'"},
        {"decodeURIComponent", {u"%"}, "#1052"},
        {"decodeURIComponent", {u"%E9"}, "#1052"},
        {"decodeURIComponent", {u"%C0%AF"}, "#1052"},
        {"decodeURIComponent", {u"%ED%A0%80"}, "#1052"},
        {"decodeURIComponent", {u"%zz"}, "#1052"},
    };
    with_machine([&](Avm2& m) {
        for (const Case& c : cases) {
            std::vector<Value> args;
            for (const std::u16string& a : c.args) {
                // The marker adds nothing to the list, so the native sees a shorter span and has
                // to supply its own default. Null, by contrast, is passed on as a value.
                if (a == u"\x02") continue;
                if (a == u"\x01") {
                    // When one argument is already in the list, this is parseInt's radix. It has
                    // to go in as an integer, because the native takes a radix of any other type
                    // as not given.
                    args.push_back(Value::null());
                } else if (std::string(c.function) == "parseInt" && args.size() == 1) {
                    args.push_back(Value::integer(std::stoi(std::string(a.begin(), a.end()))));
                } else {
                    args.push_back(wide(m, a));
                }
            }
            // Number parameters arrive as numbers.
            if (std::string(c.function) == "isNaN" || std::string(c.function) == "isFinite")
                for (Value& v : args) v = Value::number(std::nan(""));
            // These functions don't look at their receiver, so undefined serves for all of them.
            EXPECT_EQ(show(m, host(c.function)(m.cx, Value::undefined(), args)), c.result)
                << c.function << " " << std::string(c.args.empty() ? "" : "case");
        }
    });
}

// Keeps its own copy of each line, since the view it gets points into a string local to the trace
// call.
struct Lines : TraceSink {
    std::vector<std::string> lines;
    void line(std::string_view text) override { lines.emplace_back(text); }
};

TEST(TopLevel, TraceJoinsConvertsAndCleansLines) {
    with_machine([](Avm2& m) {
        Lines sink;
        // The machine holds a plain pointer to this local, so the sink has to live through the
        // trace calls below. Without a sink, trace still converts its arguments but writes
        // nothing.
        m.trace_sink = &sink;
        const Value args[] = {Value::integer(1), wide(m, u"a"), Value::null()};
        ASSERT_TRUE(host("trace")(m.cx, Value::undefined(), std::span<const Value>(args)));
        // A call without arguments still writes a line, the empty one.
        ASSERT_TRUE(host("trace")(m.cx, Value::undefined(), {}));
        // Covers both clean-ups at once: the carriage return becomes a line feed inside the same
        // line, and the lone surrogate becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
        const Value odd[] = {wide(m, u"x\ry\xd800")};
        ASSERT_TRUE(host("trace")(m.cx, Value::undefined(), std::span<const Value>(odd)));
        EXPECT_EQ(sink.lines, (std::vector<std::string>{"1 a null", "", "x\ny\xEF\xBF\xBD"}));
    });
}

}  // namespace

}  // namespace toplevel_test
