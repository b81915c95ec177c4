// `arguments` preloaded into a register waits in the call's frame until the
// body reads more of it than `.length` or `[i]`: every use must trace what the
// same body traces reading `arguments` by name, in the first call (run from
// the bytes) and in the calls after it (decoded).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/registers_by_name.hpp"

namespace preloaded_arguments_test {

namespace {

struct Case {
    const char* what;
    // The body, with the arguments object pushed as `Push r:1` or as the
    // first operand of a Push (`Push r:1, ...`); r:2 and r:3 are the
    // parameters a and b, r:4 is free.
    const char* body;
    // The call's arguments, pushed as a Push operand list (the last is the
    // first argument), and their count.
    const char* args;
    int count;
    // Run after each call's result is traced (the result on the stack).
    const char* after;
    // What the three calls trace, each.
    const char* expected;
};

constexpr Case kCases[] = {
    {"length", "Push r:1, \"length\"\nGetMember\nReturn", "9, 8, 7", 3, "Trace", "3\n"},
    {"length of none", "Push r:1, \"length\"\nGetMember\nReturn", "", 0, "Trace", "0\n"},
    {"an element by number", "Push r:1, 1\nGetMember\nReturn", "9, 8, 7", 3, "Trace", "8\n"},
    {"an element by text", "Push r:1, \"2\"\nGetMember\nReturn", "9, 8, 7", 3, "Trace", "9\n"},
    {"an element out of range", "Push r:1, 5\nGetMember\nReturn", "9, 8, 7", 3, "Trace", "undefined\n"},
    {"a negative element", "Push r:1, -1\nGetMember\nReturn", "9, 8, 7", 3, "Trace", "undefined\n"},
    {"a text element", "Push r:1, 0\nGetMember\nReturn", "\"y\", \"x\"", 2, "Trace", "x\n"},
    {"an object element", "Push r:1, 0\nGetMember\nPush \"k\"\nGetMember\nReturn", "\"k\", 4, 1\nInitObject\nPush 1",
     -1, "Trace", "4\n"},
    {"callee", "Push r:1, \"callee\"\nGetMember\nPush \"f\"\nGetVariable\nStrictEquals\nReturn", "1", 1, "Trace",
     "true\n"},
    {"caller at the top", "Push r:1, \"caller\"\nGetMember\nReturn", "1", 1, "Trace", "null\n"},
    {"typeof", "Push r:1\nTypeOf\nReturn", "1", 1, "Trace", "object\n"},
    {"instanceof Array", "Push r:1, \"Array\"\nGetVariable\nInstanceOf\nReturn", "1", 1, "Trace", "true\n"},
    {"__proto__",
     "Push r:1, \"__proto__\"\nGetMember\nPush \"Array\"\nGetVariable\nPush \"prototype\"\n"
     "GetMember\nStrictEquals\nReturn",
     "1", 1, "Trace", "true\n"},
    {"equal to itself", "Push r:1, r:1\nStrictEquals\nReturn", "1", 1, "Trace", "true\n"},
    {"a method of Array", "Push \"-\", 1, r:1, \"join\"\nCallMethod\nReturn", "9, 8, 7", 3, "Trace", "7-8-9\n"},
    {"copied to another register", "Push r:1\nStoreRegister 4\nPop\nPush r:4, \"length\"\nGetMember\nReturn", "8, 7", 2,
     "Trace", "2\n"},
    {"stored in a global, read after the return",
     "Push \"kept\"\nPush r:1\nSetVariable\nPush r:1, \"length\"\nGetMember\nReturn", "8, 7", 2,
     "Trace\nPush \"kept\"\nGetVariable\nPush 1\nGetMember\nTrace\nPush \"kept\"\nGetVariable\nPush \"length\"\n"
     "GetMember\nTrace",
     "2\n8\n2\n"},
    {"returned, read after the return", "Push r:1\nReturn", "8, 7", 2,
     "PushDuplicate\nPush 0\nGetMember\nTrace\nPush \"length\"\nGetMember\nTrace", "7\n2\n"},
    {"an element written, then read", "Push r:1, 0, \"z\"\nSetMember\nPush r:1, 0\nGetMember\nReturn", "8, 7", 2,
     "Trace", "z\n"},
    {"a new member, then length", "Push r:1, \"q\", 1\nSetMember\nPush r:1, \"length\"\nGetMember\nReturn", "8, 7", 2,
     "Trace", "2\n"},
    {"length written, then read", "Push r:1, \"length\", 5\nSetMember\nPush r:1, \"length\"\nGetMember\nReturn", "8, 7",
     2, "Trace", "5\n"},
    {"deleted element", "Push r:1, 0\nDelete\nPop\nPush r:1, 0\nGetMember\nReturn", "8, 7", 2, "Trace", "undefined\n"},
    {"the parameter written, the element read", "Push 5\nStoreRegister 2\nPop\nPush r:1, 0\nGetMember\nReturn", "8, 7",
     2, "Trace", "7\n"},
    {"for-in",
     "Push \"\"\nStoreRegister 4\nPop\nPush r:1\nEnumerate2\nfin:\nPushDuplicate\nPush null\nEquals2\n"
     "If fdone\nPush r:4\nStackSwap\nAdd2\nPush \",\"\nAdd2\nStoreRegister 4\nPop\nJump fin\nfdone:\nPop\n"
     "Push r:4\nReturn",
     "9, 8, 7", 3, "Trace", "2,1,0,\n"},
    {"passed to another function", "Push r:1, 1, \"len\"\nCallFunction\nReturn", "9, 8, 7", 3, "Trace", "10\n"},
    {"apply", "Push r:1, null, 2, \"pair\"\nGetVariable\nPush \"apply\"\nCallMethod\nReturn", "8, 7", 2, "Trace",
     "7/8\n"},
    {"in each frame of a recursion",
     "Push r:1, 0\nGetMember\nPush 0\nGreater\nIf more\nPush r:1, \"length\"\nGetMember\nReturn\nmore:\n"
     "Push \"x\", r:1, 0\nGetMember\nPush 1\nSubtract\nPush 2, \"f\"\nCallFunction\nPush \",\"\nAdd2\n"
     "Push r:1, 0\nGetMember\nAdd2\nPush r:1, \"length\"\nGetMember\nAdd2\nReturn",
     "3", 1, "Trace", "2,12,22,31\n"},
};

// len(x): x.length + x[0]; pair(a, b): a + "/" + b.
constexpr const char* kHelpers = R"(DefineFunction "len" (x) {
Push "x"
GetVariable
Push "length"
GetMember
Push "x"
GetVariable
Push 0
GetMember
Add2
Return
}
DefineFunction "pair" (a, b) {
Push "a"
GetVariable
Push "/"
Add2
Push "b"
GetVariable
Add2
Return
}
)";

// The body reading `arguments` by name where it pushes register 1: a Push
// split there, `arguments` got in its place.
std::string by_name(const std::string& body) { return avm1_registers_by_name::by_name(body, {{"r:1", "arguments"}}); }

std::string movie(const Case& c, int version, bool preloaded) {
    std::string s = ".version " + std::to_string(version) + "\n" + kHelpers;
    s += std::string("DefineFunction2 \"f\" regs=5 flags=") +
         (preloaded ? "PreloadArguments|SuppressThis|SuppressSuper" : "SuppressThis|SuppressSuper") +
         " (r:2 a, r:3 b) {\n" + (preloaded ? std::string(c.body) : by_name(c.body)) + "\n}\n";
    const std::string args = c.count < 0    ? std::string("Push ") + c.args
                             : c.count == 0 ? std::string("Push 0")
                                            : std::string("Push ") + c.args + ", " + std::to_string(c.count);
    for (int i = 0; i < 3; ++i) s += args + "\nPush \"f\"\nCallFunction\n" + c.after + "\n";
    return s;
}

TEST(Avm1PreloadedArguments, EveryUseTracesWhatTheObjectReadByNameTraces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const int version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string expected = std::string(c.expected) + c.expected + c.expected;
            EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, false), 1), expected);
            EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, true), 1), expected);
        }
    }
}

}  // namespace

}  // namespace preloaded_arguments_test
