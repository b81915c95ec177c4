// A DefineFunction2 of every combination of the preload and suppress flags,
// called as a method, by name, by `new`, by `call` and by `apply`, in a loop
// so that the decoded calls take their frames: what each register, `this`,
// `arguments` and `super` hold must be what the same functions give when
// each also defines a function (so that every call takes the general steps
// with a local scope of its own), in SWF 6, 7, 8 and 10.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/avm1/tests/class_pair.hpp"
#include "core/avm1/tests/harness_traces.hpp"

namespace preloaded_frames_test {

namespace {

// Registers 1 to 6 (the preloads' room), then the parameters x and y.
std::string body(bool general) {
    std::string s = general ? "DefineFunction2 \"\" regs=1 flags=SuppressThis () {\n}\nPop\n" : "";
    for (int r = 1; r <= 6; ++r) {
        const std::string reg = "r:" + std::to_string(r);
        s += "Push " + reg + "\nTypeOf\nTrace\nPush " + reg + "\nTrace\nPush " + reg + ", \"n\"\nGetMember\nTrace\n";
    }
    s += "Push r:7, r:8\nAdd2\nTrace\n";
    for (const char* name : {"this", "arguments", "super"})
        s += "Push \"" + std::string(name) + "\"\nGetVariable\nPush \"n\"\nGetMember\nTrace\n";
    s += "Push \"arguments\"\nGetVariable\nTrace\n";
    return s;
}

// F0 to F511 (flags i) as methods of B's prototype, B extending A; each
// called five ways in a loop of three passes.
std::string movie(bool general) {
    std::string s = std::string(avm1_class_pair::kClassPair) + R"(Push "n", "root"
SetVariable
)";
    const std::string fn_body = body(general);
    for (int flags = 0; flags < 512; ++flags) {
        s += "Push \"B\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"F" + std::to_string(flags) +
             "\"\nDefineFunction2 \"\" regs=9 flags=" + std::to_string(flags) + " (r:7 x, r:8 y) {\n" + fn_body +
             "}\nSetMember\n";
    }
    for (int flags = 0; flags < 512; ++flags) {
        const std::string f = "\"F" + std::to_string(flags) + "\"", n = std::to_string(flags);
        const std::string get_f = "Push \"o\"\nGetVariable\nPush " + f + "\nGetMember\n";
        s += "Push \"i\", 0\nSetVariable\ntop" + n + ":\nPush \"i\"\nGetVariable\nPush 3\nLess2\nNot\nIf done" + n +
             "\n";
        s += "Push 2, 1, 2, \"o\"\nGetVariable\nPush " + f + "\nCallMethod\nPop\n";
        s += "Push \"f\"\n" + get_f + "SetVariable\nPush 2, 1, 2, \"f\"\nCallFunction\nPop\n";
        s += "Push \"G\"\n" + get_f + "SetVariable\nPush 2, 1, 2, \"G\"\nNewObject\nPop\n";
        s += "Push 2, 1, \"o\"\nGetVariable\nPush 3\n" + get_f + "Push \"call\"\nCallMethod\nPop\n";
        s += "Push 2, 1, 2\nInitArray\nPush \"o\"\nGetVariable\nPush 2\n" + get_f + "Push \"apply\"\nCallMethod\nPop\n";
        s += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top" + n + "\ndone" + n + ":\n";
    }
    s += "Push \"end\"\nTrace\n";
    return s;
}

// The first line where the two traces part, with the lines before it (the
// traces are long: a whole diff would be too).
std::string first_difference(const std::string& got, const std::string& expected) {
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const size_t from = expected.rfind("\n", at > 200 ? at - 200 : 0);
    const size_t start = from == std::string::npos ? 0 : from;
    return "after line " + std::to_string(std::count(expected.begin(), expected.begin() + at, '\n')) +
           ":\nexpected: ..." + expected.substr(start, at - start + 60) + "\ngot:      ..." +
           got.substr(start, at - start + 60);
}

TEST(Avm1PreloadedFrames, EveryFlagCombinationTracesWhatTheGeneralCallTraces) {
    const std::string fast = movie(false), general = movie(true);
    for (const int version : {6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        const std::string v = ".version " + std::to_string(version) + "\n";
        const std::string expected = avm1_harness::traces_of_source(v + general, 1);
        for (const char* marker : {"from A\n", "own\n", "1,2\n", "_level0\n", "end\n"})
            EXPECT_NE(expected.find(marker), std::string::npos) << marker;
        const std::string got = avm1_harness::traces_of_source(v + fast, 1);
        EXPECT_TRUE(got == expected) << first_difference(got, expected);
    }
}

}  // namespace

}  // namespace preloaded_frames_test
