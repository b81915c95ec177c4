// A method called by CallMethod in a loop (its frame chosen by the decoded
// call: scope-free, prepared, waiting parameters, preloaded or general by
// the body's shape and the argument count) against the same method whose
// body also defines a function, which every call makes in the general
// steps, in SWF 6, 7, 8 and 10; and the counts CallFunction, NewObject and
// CallMethod read off the stack, looped (decoded) against written out once
// each (read by the action reader).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/tests/class_pair.hpp"
#include "core/avm1/tests/harness_traces.hpp"

namespace method_frames_test {

namespace {

struct Shape {
    const char* name;
    // The DefineFunction line before the body (its parameters x and y).
    const char* define;
    // The body's reads of what the frame holds.
    const char* body;
    // What the general call's trace must hold (super's member, where the
    // body reads it).
    const char* marker;
};

// Reads shared by the shapes that have no registers: the parameters by
// name, `this` and `arguments`.
constexpr const char* kNamedReads = R"(Push "x"
GetVariable
Trace
Push "y"
GetVariable
Trace
Push "this"
GetVariable
Push "n"
GetMember
Trace
Push "arguments"
GetVariable
Push "length"
GetMember
Trace
Push "arguments"
GetVariable
Trace
Push "super"
GetVariable
Push "n"
GetMember
Trace
)";

const Shape kShapes[] = {
    {"registers alone", "DefineFunction2 \"\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x, r:2 y)",
     "Push r:1\nTrace\nPush r:2\nTrace\n", "done"},
    {"this preloaded", "DefineFunction2 \"\" regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x, r:3 y)",
     "Push r:1, \"n\"\nGetMember\nTrace\nPush r:2\nTrace\nPush r:3\nTrace\n", "own"},
    {"this and arguments by name", "DefineFunction2 \"\" regs=3 flags=SuppressSuper (r:1 x, r:2 y)",
     "Push r:1\nTrace\nPush \"this\"\nGetVariable\nPush \"n\"\nGetMember\nTrace\nPush \"arguments\"\nGetVariable\n"
     "Trace\n",
     "own"},
    {"super by name", "DefineFunction2 \"\" regs=4 flags=PreloadThis|SuppressArguments (r:2 x, r:3 y)",
     "Push \"super\"\nGetVariable\nPush \"n\"\nGetMember\nTrace\nPush r:1, \"n\"\nGetMember\nTrace\n", "from A"},
    {"super preloaded", "DefineFunction2 \"\" regs=5 flags=PreloadThis|PreloadArguments|PreloadSuper (r:4 x)",
     "Push r:1, \"n\"\nGetMember\nTrace\nPush r:2\nTrace\nPush r:3, \"n\"\nGetMember\nTrace\nPush r:4\nTrace\n",
     "from A"},
    {"parameters by name", "DefineFunction \"\" (x, y)", kNamedReads, "own"},
    {"a parameter stored", "DefineFunction \"\" (x, y)", "Push \"x\", \"stored\"\nSetVariable\n", "stored"},
};

// B extends A; the method m of B's prototype called on a B with `count`
// arguments, four passes of a loop (the first by the reader, the others
// decoded).
std::string method_movie(const Shape& shape, int count, bool general) {
    std::string s = std::string(avm1_class_pair::kClassPair) + R"(Push "B"
GetVariable
Push "prototype"
GetMember
Push "m"
)";
    s += std::string(shape.define) + " {\n";
    if (general) s += "DefineFunction \"\" () {\n}\nPop\n";
    s += shape.body;
    if (std::string(shape.body).find("stored") != std::string::npos)
        s += "Push \"x\"\nGetVariable\nTrace\nPush \"arguments\"\nGetVariable\nTrace\n";
    s += "Push \"done\"\nTrace\n}\nSetMember\n";
    s += "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 4\nLess2\nNot\nIf end\n";
    std::string args = "Push ";
    for (int k = count; k >= 1; --k) args += "\"a" + std::to_string(k) + "\", ";
    s += args + std::to_string(count) + ", \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\n";
    s += "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\nPush \"end\"\nTrace\n";
    return s;
}

TEST(Avm1MethodFrames, EachShapeAndCountTracesWhatTheGeneralCallTraces) {
    // 8 is the most a waiting frame holds; 9 takes the general frame.
    for (const Shape& shape : kShapes) {
        for (const int count : {0, 1, 2, 8, 9}) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(count) + " arguments");
            avm1_harness::expect_same_traces(method_movie(shape, count, false), method_movie(shape, count, true),
                                             {"done\n", "end\n", shape.marker});
        }
    }
}

// A count as the calls read it: a number made at run time, not a Push's
// (a pushed count fuses with the call).
struct Count {
    const char* name;
    const char* make;  // actions leaving the count on the stack
};

const Count kCounts[] = {
    {"two", "Push 1, 1\nAdd2\n"},
    {"a fraction", "Push 5, 2\nDivide\n"},
    {"minus one", "Push 0, 1\nSubtract\n"},
    {"two past 2^32", "Push 65536, 65536\nMultiply\nPush 2\nAdd2\n"},
    {"minus two past -2^32", "Push 0, 65536, 65536\nMultiply\nSubtract\nPush 2\nSubtract\n"},
    {"the least int32", "Push 0, 32768, 65536\nMultiply\nSubtract\n"},
    {"NaN", "Push 0, 0\nDivide\n"},
    {"a huge number", "Push 1e+20, 1\nMultiply\n"},
};

// f, C and o.m each trace how many arguments they got and what they are.
constexpr const char* kCallees = R"(DefineFunction "f" () {
Push "arguments"
GetVariable
Push "length"
GetMember
Trace
Push "arguments"
GetVariable
Trace
}
Push "C"
DefineFunction "" () {
Push "arguments"
GetVariable
Push "length"
GetMember
Trace
}
SetVariable
Push "o", 0
InitObject
SetVariable
Push "o"
GetVariable
Push "m"
DefineFunction "" () {
Push "arguments"
GetVariable
Trace
}
SetMember
)";

// One pass: each call made with three arguments on the stack and the count.
std::string count_pass(const Count& c) {
    std::string s;
    s += std::string("Push \"a3\", \"a2\", \"a1\"\n") + c.make + "Push \"f\"\nCallFunction\nTrace\n";
    s += std::string("Push \"a3\", \"a2\", \"a1\"\n") + c.make + "Push \"C\"\nNewObject\nTypeOf\nTrace\n";
    s += std::string("Push \"a3\", \"a2\", \"a1\"\n") + c.make +
         "Push \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\n";
    return s + "Push \"pass\"\nTrace\n";
}

TEST(Avm1MethodFrames, OddCountsReadAsTheActionReaderReadsThem) {
    for (const Count& c : kCounts) {
        SCOPED_TRACE(c.name);
        const std::string looped = std::string(kCallees) +
                                   "Push \"i\", 0\nSetVariable\ntop:\nPush \"i\"\nGetVariable\nPush 4\nLess2\nNot\n"
                                   "If end\n" +
                                   count_pass(c) +
                                   "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\n"
                                   "end:\n";
        std::string once = kCallees;
        for (int pass = 0; pass < 4; ++pass) once += count_pass(c);
        avm1_harness::expect_same_traces(looped, once, {"pass\n"});
    }
}

}  // namespace

}  // namespace method_frames_test
