// Assembled programs on the run-time: what they trace in each SWF version.
#include <gtest/gtest.h>

#include "core/avm1/tests/machine.hpp"

namespace machine_test {

namespace {

using avm1_machine_test::run_program;

// Traces the value on top of the stack.
constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

std::string traced(std::string_view program, uint8_t version) {
    return run_program(std::string(program) + "\n" + kTrace, version).joined();
}

TEST(Avm1Machine, ArithmeticFollowsTheVersionRules) {
    struct Case {
        const char* program;  // leaves one value
        uint8_t version;
        const char* out;
    };
    const Case cases[] = {
        {"Push 5, 0\nDivide", 4, "#ERROR#"},
        {"Push 5, 0\nDivide", 5, "Infinity"},
        {"Push 0, 0\nDivide", 6, "NaN"},
        {"Push \"1\", 2\nAdd2", 6, "12"},
        {"Push 1, 2\nAdd2", 6, "3"},
        {"Push \"1\", \"2\"\nAdd", 6, "3"},
        {"Push -1, 0\nMultiply\nPush \"x\"\nStringAdd", 6, "0x"},
        {"Push 7, -3\nModulo", 6, "1"},
        {"Push -7, 3\nModulo", 6, "-1"},
        {"Push -1, 0\nBitURShift", 7, "4294967295"},
        {"Push -1, 0\nBitURShift", 8, "-1"},
        {"Push -1, 0\nBitURShift", 9, "-1"},
        {"Push -1, 0\nBitURShift", 10, "4294967295"},
        {"Push 1, 33\nBitLShift", 6, "2"},
        {"Push -16, 2\nBitRShift", 6, "-4"},
        {"Push 0x0F, 0x3C\nBitAnd", 6, "12"},
        {"Push 0x0F, 0x3C\nBitOr", 6, "63"},
        {"Push 0x0F, 0x3C\nBitXor", 6, "51"},
        {"Push 4294967297.5\nToInteger", 6, "1"},
        {"Push NaN, NaN\nStrictEquals", 6, "true"},
        {"Push NaN, NaN\nEquals", 6, "false"},
        {"Push \"hello\", 0, 2\nStringExtract", 6, "he"},
        {"Push \"hello\", 2, -1\nStringExtract", 6, "ello"},
        {"Push \"hello\", 9, 2\nStringExtract", 6, ""},
        {"Push 65601\nAsciiToChar", 6, "A"},
        {"Push -65471\nAsciiToChar", 6, "A"},
        {"Push \"abc\"\nStringLength", 6, "3"},
        {"Push \"abc\", \"abd\"\nStringLess", 6, "true"},
        {"Push \"abc\", \"ab\"\nStringGreater", 6, "true"},
        {"Push \"B\"\nCharToAscii", 6, "66"},
        {"Push 1, 2\nLess2", 6, "true"},
        {"Push 1, NaN\nLess2", 6, "undefined"},
        {"Push 3, 2\nGreater", 6, "true"},
        {"Push 0, true\nAnd", 6, "false"},
        {"Push 1, 0\nOr", 6, "true"},
        {"Push \"0\"\nNot", 6, "true"},
        {"Push \"0\"\nNot", 7, "false"},
        {"Push 0\nRandomNumber", 6, "0"},
        {"Push 1\nRandomNumber", 6, "0"},
        {"Push 1, 2\nStackSwap\nSubtract", 6, "1"},
        {"Push 3\nPushDuplicate\nMultiply", 6, "9"},
        {"Push 2.5\nIncrement", 6, "3.5"},
        {"Push \"12\"\nToNumber\nPush 1\nAdd2", 6, "13"},
        {"Push 1\nTypeOf", 6, "number"},
        {"Push undefined\nTypeOf", 6, "undefined"},
        {"Push \"s\"\nTypeOf", 6, "string"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(traced(c.program, c.version), std::string(c.out) + "\n") << c.program << " v" << int(c.version);
}

TEST(Avm1Machine, VariablesRegistersAndTheConstantPool) {
    const std::string program =
        "ConstantPool \"x\", \"y\"\n"
        "Push c:0, 5\nSetVariable\n"
        "Push c:1, c:0\nGetVariable\nPush 1\nAdd2\nSetVariable\n"
        "Push c:1\nGetVariable\nStoreRegister 2\nPop\n"
        "Push r:2\n" +
        std::string(kTrace) +
        "Push \"o\"\nPush \"a\", 1, \"b\", 2, 2\nInitObject\nSetVariable\n"
        "Push \"o\"\nGetVariable\nPush \"b\"\nGetMember\n" +
        kTrace + "Push \"o.a\"\nGetVariable\n" + kTrace + "Push \"hello\", \"length\"\nGetMember\n" + kTrace;
    EXPECT_EQ(run_program(program, 6).joined(), "6\n2\n1\n5\n");
    // Names ignore case below 7 and not from 7.
    const std::string cased = std::string("Push \"Abc\", 1\nSetVariable\nPush \"aBC\"\nGetVariable\n") + kTrace;
    EXPECT_EQ(run_program(cased, 6).joined(), "1\n");
    EXPECT_EQ(run_program(cased, 7).joined(), "undefined\n");
}

// The decoded loop reads the pool once per stretch of ops: a callee's own
// pool (a plain call, and one with a local scope object) leaves the caller's
// in place, and the caller's own ConstantPool replaces it at once.
TEST(Avm1Machine, ThePoolAcrossCallsAndNewPools) {
    const std::string program =
        "ConstantPool \"a\", \"f\", \"trace\", \"g\"\n"
        "DefineFunction2 \"f\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n"
        " ConstantPool \"x\"\n Push c:0\n Return\n}\n"
        "DefineFunction \"g\" () {\n ConstantPool \"y\"\n Push c:0\n Return\n}\n"
        "Push 0\nStoreRegister 1\nPop\n"
        "top:\n"
        "Push 0, c:1\nCallFunction\nPush c:0\nStringAdd\n"
        "Push 0, c:3\nCallFunction\nStringAdd\nPush c:0\nStringAdd\n"
        "Push 1, c:2\nCallFunction\nPop\n"
        "Push r:1, 1\nAdd2\nStoreRegister 1\nPop\n"
        "Push r:1, 3\nLess2\nIf top\n"
        "ConstantPool \"b\", \"trace\"\n"
        "Push c:0\nPush 1, c:1\nCallFunction\nPop\n";
    for (const uint8_t version : {6, 10})
        EXPECT_EQ(run_program(program, version).joined(), "xaya\nxaya\nxaya\nb\n") << int(version);
}

TEST(Avm1Machine, JumpsLoopsAndTheDecodedPath) {
    // A loop counting to 5 (a backward jump decodes the block in its first run).
    const std::string program =
        "Push \"i\", 0\nSetVariable\n"
        "top:\n"
        "Push \"i\"\nGetVariable\nPush 5\nLess2\nNot\nIf done\n"
        "Push \"i\"\nGetVariable\n"
        "Push 1, \"trace\"\nCallFunction\nPop\n"
        "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\n"
        "Jump top\n"
        "done:\n"
        "Push \"end\"\n"
        "Push 1, \"trace\"\nCallFunction\nPop\n";
    EXPECT_EQ(run_program(program, 6).joined(), "0\n1\n2\n3\n4\nend\n");
    // End stops the block; a jump before the data ends it too.
    EXPECT_EQ(run_program(std::string("Push 1\n") + kTrace + "End\nPush 2\n" + kTrace, 6).joined(), "1\n");
    EXPECT_EQ(run_program(std::string("Push 1\n") + kTrace + "Jump -200\nPush 2\n" + kTrace, 6).joined(), "1\n");
}

TEST(Avm1Machine, FunctionsRecursionAndClosures) {
    // fib(15) with DefineFunction2, registers and the constant pool, as compilers emit it.
    const char* fib =
        "ConstantPool \"fib\"\n"
        "DefineFunction2 \"fib\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n"
        " Push r:1, 2\n Less2\n Not\n If recurse\n Push r:1\n Return\n"
        " recurse:\n"
        " Push r:1\n Decrement\n Push 1, c:0\n CallFunction\n"
        " Push r:1, 2\n Subtract\n Push 1, c:0\n CallFunction\n"
        " Add2\n Return\n"
        "}\n"
        "Push 15, 1, c:0\nCallFunction\n";
    EXPECT_EQ(run_program(std::string(fib) + kTrace, 7).joined(), "610\n");

    // A closure keeps the locals of the call that made it.
    const char* closure =
        "DefineFunction \"counter\" () {\n"
        " Push \"n\", 0\n DefineLocal\n"
        " DefineFunction () {\n  Push \"n\", \"n\"\n  GetVariable\n  Increment\n  SetVariable\n"
        "  Push \"n\"\n  GetVariable\n  Return\n }\n"
        " Return\n"
        "}\n"
        "Push \"c\", 0, \"counter\"\nCallFunction\nSetVariable\n"
        "Push 0, \"c\"\nCallFunction\nPop\n"
        "Push 0, \"c\"\nCallFunction\n";
    EXPECT_EQ(run_program(std::string(closure) + kTrace, 6).joined(), "2\n");

    // arguments, and parameters beyond the arguments.
    const char* args =
        "DefineFunction \"f\" (a, b) {\n Push \"arguments\"\n GetVariable\n Push \"length\"\n GetMember\n"
        " Push \"b\"\n GetVariable\n TypeOf\n StringAdd\n Return\n}\n"
        "Push \"x\", 1, \"f\"\nCallFunction\n";
    EXPECT_EQ(run_program(std::string(args) + kTrace, 6).joined(), "1undefined\n");
}

TEST(Avm1Machine, ExceptionsThroughCallsTryAndFinally) {
    const std::string program =
        "DefineFunction \"thrower\" () {\n Push \"boom\"\n Throw\n}\n"
        "Try {\n"
        " Push 0, \"thrower\"\n CallFunction\n"
        " Push \"not reached\"\n Push 1, \"trace\"\n CallFunction\n Pop\n"
        "} catch \"e\" {\n"
        " Push \"e\"\n GetVariable\n Push 1, \"trace\"\n CallFunction\n Pop\n"
        "} finally {\n"
        " Push \"finally\"\n Push 1, \"trace\"\n CallFunction\n Pop\n"
        "}\n"
        // A return in finally wins over the try body's.
        "DefineFunction \"f\" () {\n Try {\n  Push \"try\"\n  Return\n } finally {\n  Push \"finally\"\n  Return\n "
        "}\n}\n"
        "Push 0, \"f\"\nCallFunction\n" +
        std::string(kTrace) +
        // The stack is cut back before the catch body; a register catch variable.
        "Push \"below\"\n"
        "Try {\n Push 1, 2, 3\n Push \"x\"\n Throw\n} catch r:0 {\n}\n" +
        kTrace + "Push r:0\n" + kTrace;
    EXPECT_EQ(run_program(program, 6).joined(), "boom\nfinally\nfinally\nbelow\nx\n");
}

TEST(Avm1Machine, AnUncaughtThrowIsReportedAndTheRunTimeGoesOn) {
    const auto r = run_program("Push \"abc\"\nThrow", 6);
    EXPECT_FALSE(r.halted);
    EXPECT_TRUE(r.traces.empty());
}

TEST(Avm1Machine, ObjectsPrototypesAndInstanceof) {
    const std::string program =
        // function A() {}; A.prototype.f = function() { return "A.f"; }
        "DefineFunction \"A\" () {\n}\n"
        "Push \"A\"\nGetVariable\nPush \"prototype\"\nGetMember\nPush \"f\"\n"
        "DefineFunction () {\n Push \"A.f\"\n Return\n}\nSetMember\n"
        // function B() {}; B extends A
        "DefineFunction \"B\" () {\n}\n"
        "Push \"B\"\nGetVariable\nPush \"A\"\nGetVariable\nExtends\n"
        // (names ignore case below 7: the instance is not called b)
        "Push \"inst\", 0, \"B\"\nNewObject\nSetVariable\n"
        "Push 0, \"inst\"\nGetVariable\nPush \"f\"\nCallMethod\n" +
        std::string(kTrace) + "Push \"inst\"\nGetVariable\nPush \"A\"\nGetVariable\nInstanceOf\n" + kTrace +
        "Push \"inst\"\nGetVariable\nPush \"B\"\nGetVariable\nInstanceOf\n" + kTrace +
        // arrays: [1, 2, 3] read back, length
        "Push 3, 2, 1, 3\nInitArray\nStoreRegister 1\nPush 1\nGetMember\n" + kTrace +
        "Push r:1, \"length\"\nGetMember\n" + kTrace +
        // for..in over an object visits its keys
        "Push \"k\"\nPush \"p\", 1, 1\nInitObject\nSetVariable\n"
        "Push \"k\"\nEnumerate\n"
        "loop:\nStoreRegister 0\nPush null\nEquals2\nIf done\nPush r:0\n" +
        kTrace + "Jump loop\ndone:\n";
    EXPECT_EQ(run_program(program, 6).joined(), "A.f\ntrue\ntrue\n2\n3\np\n");
}

TEST(Avm1Machine, WithPutsAnObjectInFrontOfTheScope) {
    const std::string program =
        "Push \"o\"\nPush \"v\", \"inner\", 1\nInitObject\nSetVariable\n"
        "Push \"v\", \"outer\"\nSetVariable\n"
        "Push \"o\"\nGetVariable\nWith {\n Push \"v\"\n GetVariable\n Push 1, \"trace\"\n CallFunction\n Pop\n}\n"
        "Push undefined\nWith {\n Push \"skipped\"\n Push 1, \"trace\"\n CallFunction\n Pop\n}\n"
        "Push \"v\"\nGetVariable\n" +
        std::string(kTrace);
    EXPECT_EQ(run_program(program, 6).joined(), "inner\nouter\n");
}

}  // namespace

namespace {

// The decoded path's fast paths (numbers, two strings) give what the generic
// actions give:
// the same cases run once through the reader, then (after the jump back)
// as decoded ops.
TEST(Avm1Machine, NumberFastPathsMatchTheGenericActions) {
    const char* cases[] = {"Push 1, 2\nAdd2",      "Push 5, 7\nSubtract",
                           "Push 0, 0\nSubtract",  "Push -1, 0\nMultiply",
                           "Push NaN, 1\nLess2",   "Push 1, 2\nLess2",
                           "Push 2, 1\nLess2",     "Push 2, 1\nGreater",
                           "Push 1, NaN\nGreater", "Push Infinity, -Infinity\nAdd2",
                           "Push 1.5\nIncrement",  "Push -1\nIncrement",
                           "Push 0\nDecrement",    "Push \"1\", 2\nAdd2",
                           "Push 3, \"4\"\nLess2", "Push \"ab\", \"cd\"\nAdd2"};
    std::string body;
    for (const char* c : cases) body += std::string(c) + "\n" + kTrace;
    const std::string program = "Push \"i\", 0\nSetVariable\ntop:\n" + body +
                                "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\n"
                                "Push \"i\"\nGetVariable\nPush 2\nLess2\nIf top\n";
    const std::string once = "3\n-2\n0\n0\nundefined\ntrue\nfalse\ntrue\nundefined\nNaN\n2.5\n0\n-1\n12\ntrue\nabcd\n";
    for (const uint8_t version : {6, 10})
        EXPECT_EQ(run_program(program, version).joined(), once + once) << int(version);
}

// A DefineFunction2 call without anything for a local scope object still
// finds and assigns variables along its chain: the enclosing call's locals
// and the timeline's.
TEST(Avm1Machine, CallsWithoutALocalScopeObjectSeeTheirChain) {
    const std::string program =
        "DefineFunction2 \"outer\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n"
        " Push \"x\", 1\n DefineLocal\n"
        " DefineFunction2 \"inner\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 v) {\n"
        "  Push \"x\", \"x\"\n  GetVariable\n  Push r:1\n  Add2\n  SetVariable\n"
        "  Push \"seen\", r:1\n  SetVariable\n"
        " }\n"
        " Push 10, 1, \"inner\"\n CallFunction\n Pop\n"
        " Push 5, 1, \"inner\"\n CallFunction\n Pop\n"
        " Push \"x\"\n GetVariable\n Return\n"
        "}\n"
        "Push 0, \"outer\"\nCallFunction\n" +
        std::string(kTrace) + "Push \"seen\"\nGetVariable\n" + kTrace + "Push \"x\"\nGetVariable\nTypeOf\n" + kTrace;
    for (const uint8_t version : {6, 8}) EXPECT_EQ(run_program(program, version).joined(), "16\n5\nundefined\n");
}

}  // namespace

namespace {

// The fused sequences (a comparison with Not and If or with If, alone or
// after the Push of its operands; a Push of a count and a pooled name with
// CallFunction; a Push with arithmetic; a Push with Return) still count one
// step per action: with the clock set to run out at each step in turn, the run
// stops after exactly as many actions as the model says, leaving their stack.
TEST(Avm1Machine, FusedOpsCountEveryActionAndLeaveItsStack) {
    const std::string program =
        "ConstantPool \"i\", \"f\"\n"
        "DefineFunction2 \"f\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n Push 5\n Return\n}\n"
        "Push c:0, 0\nSetVariable\n"
        "top:\n"
        "Push 1, 2\nLess2\nNot\nIf skip\nPush \"x\"\nPop\nskip:\n"    // not taken
        "Push 1, 2\nLess2\nIf over\nPush \"y\"\nPop\nover:\n"         // taken
        "Push NaN, 1\nGreater\nNot\nIf nan\nPush \"z\"\nPop\nnan:\n"  // taken
        "Push 0, c:1\nCallFunction\nPop\n"
        "Push 2, 3\nAdd2\nPop\n"
        "Push 1\nPush 2\nLess2\nNot\nIf apart\napart:\n"
        "Push c:0, c:0\nGetVariable\nIncrement\nSetVariable\n"
        "Push c:0\nGetVariable\nPush 3\nLess2\nIf top\n";
    // Stack change of each action in run order.
    std::vector<int> deltas = {0, 0, 2, -2};  // ConstantPool, DefineFunction2, Push, SetVariable
    for (int i = 0; i < 3; ++i) {
        const int iteration[] = {2, -1, 0,  -1, 1,  -1,  // Less2 Not If, then the Push and Pop
                                 2, -1, -1,              // Less2 If (taken)
                                 2, -1, 0,  -1,          // Greater Not If (taken)
                                 2, -2, 1,  0,  -1,      // Push, CallFunction, f's Push and Return, Pop
                                 2, -1, -1,              // Push Add2, Pop
                                 1, 1,  -1, 0,  -1,      // Push, Push Less2 Not If
                                 2, 0,  0,  -2, 1,  0,  1, -1, -1};
        deltas.insert(deltas.end(), std::begin(iteration), std::end(iteration));
    }
    deltas.push_back(0);  // the end of the block
    size_t expected_len = 0;
    for (size_t actions = 0; actions < deltas.size(); ++actions) {
        const auto out = avm1_machine_test::run_program(
            program, 10, [&](pennon_core::avm1::Avm1&, pennon_core::avm1::Context& context) {
                context.max_execution_duration = std::chrono::nanoseconds(0);
                context.action_counter = static_cast<uint32_t>(1999 - actions);
            });
        EXPECT_TRUE(out.halted) << actions;
        EXPECT_EQ(out.stack_len, expected_len) << "after " << actions << " actions";
        expected_len = static_cast<size_t>(static_cast<int>(expected_len) + deltas[actions]);
    }
    // Without the clock the loop runs out.
    const auto out = avm1_machine_test::run_program(program, 10);
    EXPECT_FALSE(out.halted);
    EXPECT_EQ(out.stack_len, 0u);
}

// A statement assigning numbers, run as one op once decoded, counts one step
// per action too: where the clock runs out inside it, its actions run one by
// one up to there, leaving their stack.
TEST(Avm1Machine, NumberStatementsCountEveryActionAndLeaveItsStack) {
    const std::string program =
        "ConstantPool \"i\", \"s\"\n"
        "Push c:0, 0\nSetVariable\nPush c:1, 0\nSetVariable\n"
        "top:\n"
        "Push c:1, c:1\nGetVariable\nPush c:0\nGetVariable\nPush 7\nBitAnd\nAdd2\nSetVariable\n"
        "Push c:0, c:0\nGetVariable\nIncrement\nSetVariable\n"
        "Push c:0\nGetVariable\nPush 3\nLess2\nIf top\n";
    // Stack change of each action in run order.
    std::vector<int> deltas = {0, 2, -2, 2, -2};  // ConstantPool, the two stores
    for (int i = 0; i < 3; ++i) {
        const int iteration[] = {2, 0, 1, 0,  1, -1, -1, -2,  // s = s + (i & 7)
                                 2, 0, 0, -2,                 // i = i + 1
                                 1, 0, 1, -1, -1};            // i < 3
        deltas.insert(deltas.end(), std::begin(iteration), std::end(iteration));
    }
    deltas.push_back(0);  // the end of the block
    size_t expected_len = 0;
    for (size_t actions = 0; actions < deltas.size(); ++actions) {
        const auto out = avm1_machine_test::run_program(
            program, 8, [&](pennon_core::avm1::Avm1&, pennon_core::avm1::Context& context) {
                context.max_execution_duration = std::chrono::nanoseconds(0);
                context.action_counter = static_cast<uint32_t>(1999 - actions);
            });
        EXPECT_TRUE(out.halted) << actions;
        EXPECT_EQ(out.stack_len, expected_len) << "after " << actions << " actions";
        expected_len = static_cast<size_t>(static_cast<int>(expected_len) + deltas[actions]);
    }
    const auto out = avm1_machine_test::run_program(program + "Push c:1\nGetVariable\nTrace\n", 8);
    EXPECT_FALSE(out.halted);
    EXPECT_EQ(out.joined(), "3\n");
}

// Branches and ends that lead where no op starts (the body's end, past the
// data, two Ifs to one place) end the body alike whether it runs from the
// bytes (its first call) or decoded (the calls after).
TEST(Avm1Machine, BranchesToPlacesWithoutOpsEndTheBodyAlike) {
    struct Case {
        std::string body;
        std::string traced;  // over the calls with 1, 2, 3, 1, 2, 3
    };
    const Case cases[] = {
        {" Push r:1, 2\n Less2\n If out\n Push r:1\n" + std::string(kTrace) + "out:\n", "2\n3\n2\n3\n"},
        {" Push r:1\n" + std::string(kTrace) + " Jump 900\n Push \"c\"\n" + kTrace, "1\n2\n3\n1\n2\n3\n"},
        {" Push r:1, 1\n Equals2\n If out\n Push r:1, 2\n Equals2\n Not\n If out\n Push \"d\"\n" + std::string(kTrace) +
             "out:\n",
         "d\nd\n"},
    };
    for (const Case& c : cases) {
        std::string program =
            "DefineFunction2 \"f\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 x) {\n" + c.body +
            "}\n";
        for (const int x : {1, 2, 3, 1, 2, 3})
            program += "Push " + std::to_string(x) + ", 1, \"f\"\nCallFunction\nPop\n";
        for (const uint8_t version : {6, 7, 8, 10})
            EXPECT_EQ(run_program(program, version).joined(), c.traced) << c.body << ", SWF " << int(version);
    }
}

// A fused Push whose last two values a comparison or a member read takes
// pushes the values before them first, as the ops apart do: each pass of a
// loop (the first from the bytes, then decoded) traces the same.
TEST(Avm1Machine, FusedOpsPushTheValuesBeforeTheirOperands) {
    const std::string t = kTrace;
    struct Case {
        std::string code;
        std::string traced;
    };
    const Case cases[] = {
        {"Push 9, r:1, 5\nLess2\nIf t1\nPush \"n\"\nJump e1\nt1:\nPush \"y\"\ne1:\n" + t + t, "n\n9\n"},
        {"Push \"a\", 8, r:1, 20\nLess2\nNot\nIf t2\nPush \"n\"\nJump e2\nt2:\nPush \"y\"\ne2:\n" + t + t + t,
         "n\n8\na\n"},
        // Operands of other kinds: the comparison's generic action.
        {"Push 6, \"s\", 1\nGreater\nIf t3\nPush \"n\"\nJump e3\nt3:\nPush \"y\"\ne3:\n" + t + t, "n\n6\n"},
        {"Push 5, r:2, \"x\"\nGetMember\n" + t + t, "4\n5\n"},
        {"Push 5, 7, r:2, \"nope\"\nGetMember\n" + t + t + t, "undefined\n7\n5\n"},
        {"Push r:2\nPush \"x\"\nGetMember\n" + t, "4\n"},
    };
    std::string body, pass;
    for (const Case& c : cases) {
        body += c.code;
        pass += c.traced;
    }
    const std::string program =
        "DefineFunction2 \"f\" regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n"
        "Push \"x\", 4, 1\nInitObject\nStoreRegister 2\nPop\nPush 0\nStoreRegister 3\nPop\n"
        "top:\nPush 10\nStoreRegister 1\nPop\n" +
        body +
        "Push r:3, 1\nAdd2\nStoreRegister 3\nPop\nPush r:3, 3\nLess2\nIf top\n}\n"
        "Push 0, \"f\"\nCallFunction\nPop\n";
    for (const uint8_t version : {6, 7, 8, 10})
        EXPECT_EQ(run_program(program, version).joined(), pass + pass + pass) << "SWF " << int(version);
}

// A fused comparison falls back to the generic action on other operands,
// and an If or CallFunction reached by a jump runs alone; the decoded runs
// (second and third) trace what the first, read from the bytes, traced.
TEST(Avm1Machine, FusedOpsMatchTheGenericActions) {
    const char* pairs[] = {"1, 2", "2, 1", "1, 1", "NaN, 1", "\"10\", \"9\"", "\"a\", 1", "undefined, null"};
    std::string body;
    int label = 0;
    // Each pair pushed by one Push (fused with the comparison) and by two.
    for (const char* pair : pairs) {
        std::string apart = pair;
        apart.replace(apart.find(", "), 2, "\nPush ");
        for (const std::string& operands : {std::string(pair), apart}) {
            for (const char* compare : {"Less2", "Greater"}) {
                for (const bool negate : {false, true}) {
                    const std::string l = "l" + std::to_string(label++);
                    body += "Push " + operands + "\n" + compare + "\n" + (negate ? "Not\n" : "") + "If " + l +
                            "\nPush \"n\"\nJump " + l + "e\n" + l + ":\nPush \"y\"\n" + l + "e:\n" + kTrace;
                }
            }
        }
    }
    // Arithmetic on a Push's operands, numbers or not.
    for (const char* arith : {"Push 2, 3\nAdd2", "Push 2, 3\nSubtract", "Push -0.5, 4\nMultiply", "Push 0, -0\nAdd2",
                              "Push \"2\", 3\nAdd2", "Push 2, \"3\"\nSubtract", "Push NaN, 1\nAdd2"})
        body += std::string(arith) + "\n" + kTrace;
    // Jumps straight to the If and to the CallFunction of fusable sequences.
    body += "Push true\nJump mid\nPush 1, 2\nLess2\nmid:\nIf m2\nPush \"n\"\nJump m3\nm2:\nPush \"y\"\nm3:\n" +
            std::string(kTrace) + "Push 0, c:0\nJump call\nPush 0, c:0\ncall:\nCallFunction\n" + kTrace;
    const std::string program =
        "ConstantPool \"g\"\n"
        "DefineFunction2 \"g\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n Push \"g\"\n "
        "Return\n}\n"
        "Push \"i\", 0\nSetVariable\ntop:\n" +
        body +
        "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\n"
        "Push \"i\"\nGetVariable\nPush 3\nLess2\nIf top\n";
    for (const uint8_t version : {6, 10}) {
        const auto out = run_program(program, version);
        ASSERT_EQ(out.traces.size() % 3, 0u);
        const size_t third = out.traces.size() / 3;
        ASSERT_EQ(third, 7u * 8 + 7 + 2);
        for (size_t i = 0; i < third; ++i) {
            EXPECT_EQ(out.traces[third + i], out.traces[i]) << i << ", SWF " << int(version);
            EXPECT_EQ(out.traces[2 * third + i], out.traces[i]) << i << ", SWF " << int(version);
        }
        // 1 < 2, then negated; 2 > 1 (Greater of 1, 2 is 2 > 1? no: 1 > 2).
        EXPECT_EQ(out.traces[0], "y");
        EXPECT_EQ(out.traces[1], "n");
        EXPECT_EQ(out.traces[2], "n");
        EXPECT_EQ(out.traces[3], "y");
        // The same answers with the operands pushed apart.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out.traces[4 + i], out.traces[i]);
        // NaN: unordered, so If skips and Not If jumps.
        EXPECT_EQ(out.traces[24], "n");
        EXPECT_EQ(out.traces[25], "y");
        EXPECT_EQ(out.traces[7 * 8], "5");
        EXPECT_EQ(out.traces[7 * 8 + 2], "-2");
        EXPECT_EQ(out.traces[7 * 8 + 4], "23");
        EXPECT_EQ(out.traces[third - 1], "g");
    }
}

}  // namespace

}  // namespace machine_test
