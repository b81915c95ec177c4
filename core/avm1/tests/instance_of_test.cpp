// `v instanceof K` at one op over constructors of different layouts, while
// a constructor's prototype is replaced, deleted, put back, made a number
// or a getter, and an instance's chain changes: each pass traces what the
// general test traces (SWF 6, whose InstanceOf never takes the op's entry,
// where the names' case cannot differ), and the first pass (the action
// reader's) what the later ones trace where nothing changed.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"

namespace instance_of_test {

namespace {

const char* const kHead = R"(function C() {}
function D() {}
D.prototype = new C();
var keep = C.prototype;
var F = {a: 1, b: 2, prototype: C.prototype};
var G = {Prototype: C.prototype};
var log = "";
)";

struct Case {
    const char* what;
    const char* setup;   // before the passes
    const char* values;  // an array literal
    const char* ctors;   // an array literal
    const char* change;  // at the start of the second pass
    const char* third;   // at the start of the third pass
    const char* want;    // the trace (SWF 7 and later)
};

const Case kCases[] = {
    {"constructors of every layout", "", "[new C(), new D(), {}, 1, \"s\", C]", "[C, D, F, Object, Function, [7, 8]]",
     "", "",
     "101100/111100/000100/000000/000000/000110/101100/111100/000100/000000/000000/000110/101100/111100/000100/000000/"
     "000000/000110/"},
    {"prototype replaced", "var v = new C();", "[v]", "[C, F]", "C.prototype = {};", "", "11/01/01/"},
    {"prototype deleted, put back in another slot", "var v = new C();", "[v]", "[F, D]", "delete F.prototype;",
     "F.prototype = keep;", "10/00/10/"},
    {"prototype a number", "var v = new C();", "[v]", "[C]", "C.prototype = 5;", "", "1/0/0/"},
    {"prototype a getter", "var v = new C();", "[v]", "[C]",
     "C.addProperty(\"prototype\", function () { return keep; }, null);", "", nullptr},
    {"the instance's chain changed", "var v = new C();", "[v]", "[C, D]", "v.__proto__ = D.prototype;", "",
     "10/11/11/"},
    {"a plain object of another case", "var v = new C();", "[v]", "[G, F]", "", "", "01/01/01/"},
};

std::string program(const Case& c) {
    std::string s = kHead;
    s += std::string(c.setup) + "\nvar vs = " + c.values + ";\nvar ks = " + c.ctors + ";\n";
    s += "for (var i = 0; i < 3; i++) {\n";
    s += std::string("    if (i == 1) {\n") + c.change + "\n    }\n";
    s += std::string("    if (i == 2) {\n") + c.third + "\n    }\n";
    s += "    for (var j = 0; j < vs.length; j++) {\n        var v2 = vs[j];\n";
    s += "        for (var k = 0; k < ks.length; k++) log = log + (v2 instanceof ks[k] ? 1 : 0);\n";
    s += "        if (ks.length > 1 || vs.length == 1) log = log + \"/\";\n    }\n}\ntrace(log);\n";
    return avm1_twin::compile(s);
}

TEST(InstanceOf, TheOpsEntryAnswersAsTheGeneralTest) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string source = program(c);
        ASSERT_FALSE(source.empty());
        const std::string general = avm1_harness::traces_of_source(".version 6\n" + source, 1);
        ASSERT_FALSE(general.empty());
        for (const int version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string fast =
                avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + source, 1);
            if (c.want) {
                EXPECT_EQ(fast, std::string(c.want) + "\n");
            }
            // Names of another case are one in SWF 6.
            if (std::string(c.what) != "a plain object of another case") {
                EXPECT_EQ(fast, general);
            } else {
                EXPECT_EQ(general, "11/11/11/\n");
            }
        }
    }
}

}  // namespace

}  // namespace instance_of_test
