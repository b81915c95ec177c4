// A sum added to a text (`s + ("x" + i)`, `s += "," + i` on a variable, a
// local, a member, under a with) in a loop, against the same steps written
// out and run once (the generic actions), and in functions against the inner
// sum kept apart first; with each operand that must take the two actions
// instead: objects with valueOf and toString, numbers, undefined, fractions,
// integers past the 32-bit range, -0, NaN, wide and long texts, texts that
// other variables still hold.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/loop_passes.hpp"
#include "core/avm1/tests/machine.hpp"

namespace text_sums_test {

namespace {

const uint8_t kVersions[] = {5, 6, 7, 8, 10};

TEST(Avm1TextSums, LoopsAnswerAsTheActionsRunOnce) {
    avm1_loop_passes::expect_loops_as_written_out({
        // Texts and integers either way round, the empty text, both texts.
        {"var s = \"s\";",
         "s = s + (\"x\" + pass); s = s + (pass + \"y\"); s = s + (\"\" + \"\"); s = s + (\"a\" + \"b\"); s += \"\" + "
         "pass; line = line + s + \"|\" + (\"\" + (\"\" + pass)) + \"|\" + s.length;"},
        // Numbers that are no 32-bit integers, and -0.
        {"var s = \"n\"; var big = 2147483647; var small = -2147483648;",
         "s = s + (\",\" + (pass + 0.5)) + (\",\" + (big + pass)) + (\",\" + (small - pass)) + (\",\" + (small + "
         "pass)) + (\",\" + (0 * -1)) + (\",\" + (pass / 0)) + (\",\" + (0 / 0)) + (\",\" + 1e21); line = line + s;"},
        // The outer operand a number, undefined, null, a boolean, an object.
        {"var o = {}; o.valueOf = function () { return pass; }; o.toString = function () { return \"T\" + pass; }; "
         "var q; var z = null; var f = false;",
         "line = line + (5 + (\"x\" + pass)) + \"|\" + (q + (\"x\" + pass)) + \"|\" + (z + (\"x\" + pass)) + \"|\" + "
         "(f "
         "+ (\"x\" + pass)) + \"|\" + (o + (\"x\" + pass)) + \"|\" + (o + (\"\" + \"\"));"},
        // The inner sum of numbers, of an object, of undefined and of a boolean.
        {"var o = {}; o.valueOf = function () { return pass * 2; }; var q; var t = true;",
         "var s = \"i\"; s = s + (pass + 1) + (\"x\" + o) + (o + \"y\") + (\"u\" + q) + (q + \"v\") + (\"b\" + t) + "
         "(pass "
         "+ o); line = line + s;"},
        // Wide texts on either side, and pieces too long to gather.
        {"var w = String.fromCharCode(1040, 1041); var long = \"0123456789012345678901234567890123456789012345678901234"
         "567890123456789\";",
         "var s = \"a\"; s = s + (w + pass) + (\"x\" + w) + (long + pass) + (\"x\" + long) + (long.substr(0, 60) + "
         "(1000 + pass)); var t = w; t = t + (\"n\" + pass); line = line + s + \"|\" + t + \"|\" + s.length + \"|\" + "
         "t.length;"},
        // A text other variables hold, appended to after they took it.
        {"var s = \"k\"; var kept = s;",
         "kept = s; s = s + (\"-\" + pass); var other = kept + (\"+\" + pass); kept = kept + (\"?\" + pass); line = "
         "line "
         "+ s + \"|\" + kept + \"|\" + other;"},
        // Members and elements: plain, watched, behind an accessor, under a with.
        {"var o = {s: \"m\"}; var a = [\"e\"]; var w = {s: \"w\"}; w.watch(\"s\", function (n, was, v) { return v + "
         "\"!\"; }); var g = {}; g.addProperty(\"s\", function () { return \"got\"; }, function (v) { line = line + "
         "\"set:\" + v + \";\"; });",
         "o.s += \",\" + pass; a[0] += \":\" + pass; w.s += \"-\" + pass; g.s += \"=\" + pass; with (o) { s += \"~\" + "
         "pass; } line = line + o.s + \"|\" + a[0] + \"|\" + w.s + \"|\" + g.s;"},
        // String() and a number's text as the parts.
        {"var s = \"f\";", "s = s + (String(pass) + \"x\") + (\"y\" + String(pass * 3)); line = line + s;"},
    });
}

// A function's locals (registers from SWF 7) built by sums, beside the same
// sums with the inner one kept in a local first.
TEST(Avm1TextSums, LocalsAnswerAsTheSumsKeptApart) {
    const char* program =
        "function joined(n, o) { var s = \"\"; for (var i = 0; i < n; i++) { s = s + (\"x\" + i); s += \",\" + (i - "
        "2); s = s + (o + \"|\"); s = s + (\"w\" + String.fromCharCode(1040 + i)); } return s; }\n"
        "function apart(n, o) { var s = \"\"; for (var i = 0; i < n; i++) { var t = \"x\" + i; s = s + t; t = \",\" + "
        "(i - 2); s += t; t = o + \"|\"; s = s + t; t = \"w\" + String.fromCharCode(1040 + i); s = s + t; } return s; "
        "}\n"
        "var o = {}; o.toString = function () { return \"o\"; };\n"
        "var k = 0; for (var pass = 0; pass < 3; pass++) { if (pass == 2) o = 1.5; var a = joined(40 + pass, o); var "
        "b = apart(40 + pass, o); trace(a.length + \":\" + (a == b)); trace(a.substr(a.length - 24)); if (a == b) k = "
        "k + 1; }\ntrace(k);\n";
    const std::string code = avm1_twin::compile(program);
    ASSERT_FALSE(code.empty());
    for (const uint8_t version : kVersions) {
        const auto out = avm1_machine_test::run_program(code, version);
        ASSERT_EQ(out.traces.size(), size_t(7)) << "v" << int(version);
        EXPECT_EQ(out.traces.back(), "3") << "v" << int(version) << "\n" << out.joined();
    }
}

}  // namespace

}  // namespace text_sums_test
