// DefineFunction bodies called by name, with too few and too many
// arguments, by `new`, as a method, by `call` and by `apply`, in a loop so
// that the decoded calls take their frames: each must trace what the same body gives when it also
// defines a function (so that every call takes the general steps with a
// local scope of its own), in SWF 6, 7, 8 and 10. The first rows may take
// the plain frame; each later one holds an op that must keep a body from it.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace scope_free_frames_test {

namespace {

struct Row {
    const char* name;
    const char* params;
    const char* body;
};

const Row kRows[] = {
    {"params", "x, y", "Push \"x\"\nGetVariable\nPush \"y\"\nGetVariable\nTypeOf\nAdd2\nTrace\n"},
    {"closure", "x, y", "Push \"k\"\nGetVariable\nPush \"x\"\nGetVariable\nAdd2\nReturn\n"},
    {"this_members", "x, y",
     "Push \"this\"\nGetVariable\nPush \"x\", \"x\"\nGetVariable\nSetMember\nPush \"this\"\nGetVariable\n"
     "Push \"x\"\nGetMember\nTrace\n"},
    {"branches", "x, y",
     "Push \"x\"\nGetVariable\nPush 1\nEquals2\nIf one\nPush \"y\"\nGetVariable\nTrace\none:\nPush \"k\"\n"
     "GetVariable\nTrace\n"},
    {"arguments", "x, y", "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n"},
    {"arguments_path", "x, y", "Push \"arguments.length\"\nGetVariable\nTrace\n"},
    {"super", "x, y", "Push \"super\"\nGetVariable\nTypeOf\nTrace\n"},
    {"param_path", "x, y", "Push \"y.n\"\nGetVariable\nTrace\n"},
    {"computed_name", "x, y", "Push \"\", \"x\"\nAdd2\nGetVariable\nTrace\n"},
    {"computed_on_a_branch", "x, y",
     "Push \"argu\", \"ments\"\nAdd2\nPush true\nIf read\nPop\nPush \"x\"\nread:\nGetVariable\nPush "
     "\"length\"\nGetMember\nTrace\n"},
    {"native_reading_the_scope", "x, TextSnapshot",
     "Push 0, \"_root\"\nGetVariable\nPush \"getTextSnapshot\"\nCallMethod\nTypeOf\nTrace\n"},
    {"call", "x, y", "Push \"x\"\nGetVariable\nPush 1, \"g\"\nCallFunction\nTrace\n"},
    {"with", "x, y", "Push \"y\"\nGetVariable\nWith {\nPush \"x\"\nGetVariable\nTrace\n}\n"},
    {"set_target", "x, y", "SetTarget \"/\"\nPush \"x\"\nGetVariable\nTrace\nSetTarget \"\"\n"},
    {"store", "x, y", "Push \"x\", 4\nSetVariable\nPush \"x\"\nGetVariable\nTrace\n"},
    {"delete", "x, y", "Push \"x\"\nDelete2\nTrace\nPush \"x\"\nGetVariable\nTypeOf\nTrace\n"},
    {"nested_function", "x, y",
     "DefineFunction \"h\" () {\nPush \"x\"\nGetVariable\nTrace\n}\nPush 0, \"h\"\nCallFunction\nPop\n"},
};

// `f` of the row defined in run's scope (where k is), called seven ways in
// a loop of three passes.
std::string movie(const Row& row, bool general) {
    const std::string marker = general ? "DefineFunction \"\" () {\n}\nPop\n" : "";
    const std::string y = "Push \"n\", 5, 1\nInitObject\n";
    return std::string(R"(Push "_global"
GetVariable
Push "g"
DefineFunction "" (v) {
Push "g:", "v"
GetVariable
Add2
Return
}
SetMember
DefineFunction "run" () {
Push "k", 7
DefineLocal
Push "o", 0
InitObject
DefineLocal
Push "f"
DefineFunction "" ()") +
           row.params + ") {\n" + marker + row.body + R"(}
DefineLocal
Push "o"
GetVariable
Push "m", "f"
GetVariable
SetMember
Push "i", 0
DefineLocal
top:
Push "i"
GetVariable
Push 3
Less2
Not
If done
)" + y + "Push 1, 2, \"f\"\nCallFunction\nTrace\nPush 1, 1, \"f\"\nCallFunction\nTrace\nPush 3\n" +
           y + "Push 1, 3, \"f\"\nCallFunction\nTrace\n" + y +
           "Push 1, 2, \"f\"\nNewObject\nPush \"x\"\nGetMember\nTrace\n" + y +
           "Push 1, \"o\"\nGetVariable\nPush 3, \"f\"\nGetVariable\nPush \"call\"\nCallMethod\nTrace\n" + y +
           "Push 1, 2\nInitArray\nPush \"o\"\nGetVariable\nPush 2, \"f\"\nGetVariable\nPush "
           "\"apply\"\nCallMethod\nTrace\n" +
           y + R"(Push 1, 2, "o"
GetVariable
Push "m"
CallMethod
Trace
Push "i", "i"
GetVariable
Increment
SetVariable
Jump top
done:
}
Push 0, "run"
CallFunction
Pop
Push "end"
Trace
)";
}

TEST(Avm1ScopeFreeFrames, EveryBodyTracesWhatTheGeneralCallTraces) {
    for (const Row& row : kRows) {
        for (const int version : {6, 7, 8, 10}) {
            SCOPED_TRACE(std::string(row.name) + " in SWF " + std::to_string(version));
            const std::string v = ".version " + std::to_string(version) + "\n";
            const std::string expected = avm1_harness::traces_of_source(v + movie(row, true), 1);
            EXPECT_NE(expected.find("end\n"), std::string::npos);
            EXPECT_EQ(avm1_harness::traces_of_source(v + movie(row, false), 1), expected);
        }
    }
}

}  // namespace

}  // namespace scope_free_frames_test
