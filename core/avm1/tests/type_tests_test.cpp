// `typeof v == "name"` (TypeOf, a Push of the name and the equality taken as
// one step) and `v instanceof C` in a loop over values of every kind must
// trace what the type name stored first and compared by the general
// equality traces, and what each instanceof written out once traces.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace type_tests_test {

namespace {

const char* const kHead = R"(function C() {}
function D() {}
D.prototype = new C();
function E() {}
E.prototype = 5;
var F = {prototype: C.prototype};
var items = [1, "two", true, null, undefined, new C(), new D(), {x: 1}, C, new E(), new String("s"), new Number(3)];
var ctors = [C, D, E, F, Object, Function, String, 5];
var log = "";
)";

std::string program(bool direct) {
    std::string s = kHead;
    s += "for (var i = 0; i < items.length; i++) {\n    var v = items[i];\n";
    const char* const names[] = {"number", "string",   "boolean",   "null",  "undefined",
                                 "object", "function", "movieclip", "Number"};
    for (const char* name : names) {
        if (direct) s += std::string("    log = log + (typeof v == \"") + name + "\" ? 1 : 0);\n";
        else
            s += std::string("    var t = typeof v;\n    var u = \"") + name +
                 "\";\n    log = log + (t == u ? 1 : 0);\n";
    }
    s += "    log = log + \"/\";\n";
    if (direct) {
        for (const char* c : {"C", "D", "E", "F", "Object", "Function", "String"})
            s += std::string("    log = log + (v instanceof ") + c + " ? 1 : 0);\n";
    } else {
        s += "    for (var j = 0; j < 7; j++) { var k = ctors[j]; log = log + (v instanceof k ? 1 : 0); }\n";
    }
    s += "    log = log + \",\";\n}\ntrace(log);\n";
    return avm1_twin::compile(s);
}

TEST(Avm1TypeTests, TypeNamesAndInstancesAreTheGeneralSteps) {
    // A number is one; a D is a C and an Object.
    avm1_harness::expect_same_traces(program(true), program(false), {"100000000/0000000,", "/1101100,"});
}

}  // namespace

}  // namespace type_tests_test
