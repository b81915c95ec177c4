// A primitive string's method calls as the decoded path makes them in a
// loop (read in place on the stack, the method found through the
// environment's memo, positions and texts converted inline) against the
// general call on a String object with arguments that convert through
// valueOf and toString (undefined passed as it is: it is no argument), in
// SWF 5 to 10: every method and argument count,
// wide texts with surrogates, names folded before 7, made names, and
// methods replaced, deleted, moved to Object.prototype or behind a getter
// between passes.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace string_calls_test {

namespace {

// The texts and arguments every call is made with; `units` spells a
// result's type and UTF-16 units through the general calls alone.
constexpr const char* kSetup =
    "var wide = String.fromCharCode(104, 233, 55357, 56832, 20013, 56320, 120, 55296);"
    "var texts = [\"Hello World\", \"\", \"a,b,,c\", wide, \"0123456789\"];"
    "var args = [0, 1, 2, -1, -3, 3.7, -2.5, 100, NaN, Infinity, -Infinity, 2147483648, -2147483649, "
    "4294967297, \"2\", \" 3 \", \"x\", \"o\", \",\", true, null, undefined];"
    "function general(x) { if (typeof x == \"undefined\") return x; var o = {}; o.v = x; o.valueOf = function () { "
    "return this.v; }; o.toString = function () { return \"\" + this.v; }; return o; }"
    "function units(v) { if (typeof v != \"string\") return typeof v + \":\" + v; var s = new String(v); var out = "
    "s.length + \":\"; for (var i = 0; i < s.length; i++) out = out + s.charCodeAt(i) + \".\"; return out; }";

struct Case {
    const char* change;   // run before each pass; `pass` counts from 0
    const char* fast;     // calls on the primitive `t` with primitive `x` and `y`
    const char* general;  // the same calls on the String object `b` with `gx` and `gy`
};

// Each pass traces the fast line, then the general one.
std::string program(const Case& c) {
    return std::string(kSetup) + "for (var pass = 0; pass < 3; pass++) { " + c.change +
           " for (var j = 0; j < texts.length; j++) { var t = texts[j]; var b = new String(t); var fast = \"\"; var "
           "slow = \"\"; for (var k = 0; k < args.length; k++) { var x = args[k]; var y = args[(k * 7 + pass) % "
           "args.length]; var gx = general(x); var gy = general(y); fast = fast + \"|\" + units(" +
           c.fast + "); slow = slow + \"|\" + units(" + c.general + "); } trace(fast); trace(slow); } }\n";
}

TEST(Avm1StringCalls, PrimitiveCallsAnswerAsTheGeneralCall) {
    const Case cases[] = {
        {"", "t.charAt(x)", "b.charAt(gx)"},
        {"", "t.charCodeAt(x)", "b.charCodeAt(gx)"},
        {"", "t.charAt()", "b.charAt()"},
        {"", "t.length + t.LENGTH + t[\"len\" + \"gth\"] + x", "b.length + b.LENGTH + b[\"len\" + \"gth\"] + x"},
        {"", "t.indexOf(x)", "b.indexOf(gx)"},
        {"", "t.indexOf(x, y)", "b.indexOf(gx, gy)"},
        {"", "t.lastIndexOf(x, y)", "b.lastIndexOf(gx, gy)"},
        {"", "t.substr(x, y)", "b.substr(gx, gy)"},
        {"", "t.substr(x)", "b.substr(gx)"},
        {"", "t.substring(x, y)", "b.substring(gx, gy)"},
        {"", "t.slice(x, y)", "b.slice(gx, gy)"},
        {"", "t.concat(x, y, t)", "b.concat(gx, gy, b)"},
        {"", "t.split(x, y)", "b.split(gx, gy)"},
        {"", "t.toUpperCase() + t.toLowerCase() + t.valueOf() + t.toString()",
         "b.toUpperCase() + b.toLowerCase() + b.valueOf() + b.toString()"},
        // Every method in one loop, so that their names share the memo's
        // slots, and names made at run time or folded before 7.
        {"",
         "t.charAt(x) + t.charCodeAt(y) + t.indexOf(x) + t.lastIndexOf(y) + t.substr(y) + t.substring(x) + "
         "t.slice(y) + t.concat(x) + t.split(y) + t.toUpperCase() + t.toLowerCase() + t.valueOf() + t[\"char\" + "
         "\"At\"](y) + t.CHARAT(x) + t.IndexOf(y)",
         "b.charAt(gx) + b.charCodeAt(gy) + b.indexOf(gx) + b.lastIndexOf(gy) + b.substr(gy) + b.substring(gx) + "
         "b.slice(gy) + b.concat(gx) + b.split(gy) + b.toUpperCase() + b.toLowerCase() + b.valueOf() + b[\"char\" + "
         "\"At\"](gy) + b.CHARAT(gx) + b.IndexOf(gy)"},
        // The methods changed between passes: replaced, deleted (Object's
        // then answering), behind a getter, put back.
        {"if (pass == 1) { String.prototype.charAt = function (p) { return \"<\" + p + \">\"; }; delete "
         "String.prototype.substr; Object.prototype.substr = function (p) { return \"object's \" + p; }; } if "
         "(pass == 2) { String.prototype.charAt = String.prototype.charCodeAt; String.prototype.slice = 7; "
         "String.prototype.addProperty(\"indexOf\", function () { return String.prototype.toUpperCase; }, "
         "null); }",
         "t.charAt(x) + t.substr(x) + t.indexOf(y) + t.slice(x, y)",
         "b.charAt(gx) + b.substr(gx) + b.indexOf(gy) + b.slice(gx, gy)"},
    };
    for (const Case& c : cases) {
        const std::string source = avm1_twin::compile(program(c));
        ASSERT_FALSE(source.empty()) << c.fast;
        for (const uint8_t version : {5, 6, 7, 8, 10}) {
            const auto out = avm1_machine_test::run_program(source, version);
            ASSERT_EQ(out.traces.size(), size_t(2 * 3 * 5)) << "v" << int(version) << ": " << c.fast;
            for (size_t i = 0; i + 1 < out.traces.size(); i += 2)
                EXPECT_EQ(out.traces[i], out.traces[i + 1]) << "v" << int(version) << ": " << c.fast;
        }
    }
}

// String(x) as CallFunction answers it from the op's entry (the text in the
// argument's place), against String.call: on the timeline, in a function,
// with the global String replaced and put back, shadowed by a local.
TEST(Avm1StringCalls, StringOfAPrimitiveAnswersAsItsCall) {
    const std::string source = avm1_twin::compile(
        std::string(kSetup) +
        "var saved = String; function inside(x) { return String(x); } function shadowed(x) { var String = function "
        "(v) { return \"local \" + v; }; return String(x) + String.call(null, x); } for (var pass = 0; pass < 3; "
        "pass++) { if (pass == 1) String = function (v) { return \"mine \" + v; }; if (pass == 2) String = saved; "
        "var fast = \"\"; var slow = \"\"; for (var k = 0; k < args.length; k++) { var x = args[k]; fast = fast + "
        "\"|\" + units(String(x)) + units(inside(x)) + units(shadowed(x)) + units(String(x, 1)); slow = slow + "
        "\"|\" + units(String.call(null, x)) + units(String.call(null, x)) + units(shadowed(x)) + "
        "units(String.call(null, x, 1)); } trace(fast); trace(slow); }\n");
    ASSERT_FALSE(source.empty());
    for (const uint8_t version : {5, 6, 7, 8, 10}) {
        const auto out = avm1_machine_test::run_program(source, version);
        ASSERT_EQ(out.traces.size(), size_t(6)) << "v" << int(version);
        for (size_t i = 0; i + 1 < out.traces.size(); i += 2)
            EXPECT_EQ(out.traces[i], out.traces[i + 1]) << "v" << int(version);
    }
}

}  // namespace

}  // namespace string_calls_test
