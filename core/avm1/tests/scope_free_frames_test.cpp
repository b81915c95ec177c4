// Function bodies called by name, with too few and too many arguments, by
// `new`, as a method, as a getter, by `call` and by `apply`, in a loop so
// that the decoded calls take their frames: each must trace what the same
// body gives when it also defines a function (so that every call takes the
// general steps with a local scope of its own), in SWF 6, 7, 8 and 10. The
// first rows of each kind (DefineFunction with parameters, without any, and
// DefineFunction2 with its parameters in registers) may take the plain
// frame; each later one holds an op or a flag that must keep a body from it.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace scope_free_frames_test {

namespace {

struct Row {
    const char* name;
    // The function's action up to its body.
    const char* head;
    const char* body;
};

constexpr const char* kTwo = "DefineFunction \"\" (x, y)";
constexpr const char* kNone = "DefineFunction \"\" ()";
constexpr const char* kThisTwo = "DefineFunction2 \"\" regs=4 flags=PreloadThis (r:2 x, r:3 y)";

const Row kRows[] = {
    {"params", kTwo, "Push \"x\"\nGetVariable\nPush \"y\"\nGetVariable\nTypeOf\nAdd2\nTrace\n"},
    {"closure", kTwo, "Push \"k\"\nGetVariable\nPush \"x\"\nGetVariable\nAdd2\nReturn\n"},
    {"this_members", kTwo,
     "Push \"this\"\nGetVariable\nPush \"x\", \"x\"\nGetVariable\nSetMember\nPush \"this\"\nGetVariable\n"
     "Push \"x\"\nGetMember\nTrace\n"},
    {"branches", kTwo,
     "Push \"x\"\nGetVariable\nPush 1\nEquals2\nIf one\nPush \"y\"\nGetVariable\nTrace\none:\nPush \"k\"\n"
     "GetVariable\nTrace\n"},
    {"arguments", kTwo, "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n"},
    {"arguments_path", kTwo, "Push \"arguments.length\"\nGetVariable\nTrace\n"},
    {"super", kTwo, "Push \"super\"\nGetVariable\nTypeOf\nTrace\n"},
    {"param_path", kTwo, "Push \"y.n\"\nGetVariable\nTrace\n"},
    {"computed_name", kTwo, "Push \"\", \"x\"\nAdd2\nGetVariable\nTrace\n"},
    {"computed_on_a_branch", kTwo,
     "Push \"argu\", \"ments\"\nAdd2\nPush true\nIf read\nPop\nPush \"x\"\nread:\nGetVariable\nPush "
     "\"length\"\nGetMember\nTrace\n"},
    {"native_reading_the_scope", "DefineFunction \"\" (x, TextSnapshot)",
     "Push 0, \"_root\"\nGetVariable\nPush \"getTextSnapshot\"\nCallMethod\nTypeOf\nTrace\n"},
    {"call", kTwo, "Push \"x\"\nGetVariable\nPush 1, \"g\"\nCallFunction\nTrace\n"},
    {"with", kTwo, "Push \"y\"\nGetVariable\nWith {\nPush \"x\"\nGetVariable\nTrace\n}\n"},
    {"set_target", kTwo, "SetTarget \"/\"\nPush \"x\"\nGetVariable\nTrace\nSetTarget \"\"\n"},
    {"store", kTwo, "Push \"x\", 4\nSetVariable\nPush \"x\"\nGetVariable\nTrace\n"},
    {"delete", kTwo, "Push \"x\"\nDelete2\nTrace\nPush \"x\"\nGetVariable\nTypeOf\nTrace\n"},
    {"nested_function", kTwo,
     "DefineFunction \"h\" () {\nPush \"x\"\nGetVariable\nTrace\n}\nPush 0, \"h\"\nCallFunction\nPop\n"},
    {"none_this_members", kNone,
     "Push \"this\"\nGetVariable\nPush \"x\"\nGetMember\nPush \"k\"\nGetVariable\nAdd2\nTrace\n"},
    {"none_closure", kNone, "Push \"k\"\nGetVariable\nPush 1\nAdd2\nReturn\n"},
    {"none_arguments", kNone, "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n"},
    {"none_super", kNone, "Push \"super\"\nGetVariable\nTypeOf\nTrace\n"},
    {"none_global_register", kNone, "Push r:1\nTypeOf\nTrace\nPush \"k\"\nGetVariable\nTrace\n"},
    {"none_call", kNone, "Push \"k\"\nGetVariable\nPush 1, \"g\"\nCallFunction\nTrace\n"},
    {"registers_this", kThisTwo,
     "Push r:1, \"x\", r:2\nSetMember\nPush r:1, \"x\"\nGetMember\nTrace\nPush r:3\nTypeOf\nTrace\n"},
    {"registers_this_by_name", kThisTwo,
     "Push \"this\"\nGetVariable\nTypeOf\nTrace\nPush r:1\nTypeOf\nTrace\nPush \"k\"\nGetVariable\nPush "
     "r:2\nAdd2\nReturn\n"},
    {"registers_stored", kThisTwo, "Push r:2, 1\nAdd2\nStoreRegister 3\nPop\nPush r:3\nTrace\nPush r:0\nTrace\n"},
    {"registers_this_suppressed", "DefineFunction2 \"\" regs=3 flags=PreloadThis|SuppressThis (r:2 x)",
     "Push r:1\nTypeOf\nTrace\nPush r:2\nTrace\n"},
    {"registers_many", "DefineFunction2 \"\" regs=14 flags=PreloadThis (r:13 x, r:2 y)",
     "Push r:13\nTrace\nPush r:5\nTypeOf\nTrace\nPush r:1\nTypeOf\nTrace\n"},
    {"registers_unfilled", "DefineFunction2 \"\" regs=6 flags=PreloadThis (r:2 x)",
     "Push r:3\nTypeOf\nPush r:5\nTypeOf\nAdd2\nTrace\nPush r:2\nTrace\n"},
    {"registers_arguments", kThisTwo, "Push \"arguments\"\nGetVariable\nPush \"length\"\nGetMember\nTrace\n"},
    {"registers_super", kThisTwo, "Push \"super\"\nGetVariable\nTypeOf\nTrace\n"},
    {"registers_call", kThisTwo, "Push r:2\nPush 1, \"g\"\nCallFunction\nTrace\n"},
    {"registers_named_param", "DefineFunction2 \"\" regs=3 flags=PreloadThis (r:2 x, y)",
     "Push \"y\"\nGetVariable\nTrace\nPush r:2\nTrace\n"},
    {"registers_preload_global", "DefineFunction2 \"\" regs=4 flags=PreloadThis|PreloadGlobal (r:3 x)",
     "Push r:2, \"g\"\nGetMember\nTypeOf\nTrace\nPush r:3\nTrace\n"},
    {"registers_with", kThisTwo, "Push r:3\nWith {\nPush \"n\"\nGetVariable\nTrace\n}\n"},
};

// `f` of the row defined in run's scope (where k is), called eight ways in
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
)") + row.head +
           " {\n" + marker + row.body + R"(}
DefineLocal
Push "o"
GetVariable
Push "m", "f"
GetVariable
SetMember
Push null, "f"
GetVariable
Push "p", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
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
Push "o"
GetVariable
Push "p"
GetMember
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
