// InitArray as the decoded path makes it (in a loop) against the generic
// action (the same passes written out and run once), in every version whose
// rules differ: counts the fast path must leave to the action (text,
// fractions, below zero, NaN, past the stack), and the new array's entries
// read, stored, shadowed and deleted after it is made (its `length` and
// `__proto__` in either case rule, elements past the run, the prototype
// replaced between passes).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/machine.hpp"

namespace array_literal_test {

namespace {

constexpr int kPasses = 4;

// The value on top traced (and popped).
constexpr const char* kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";

struct Case {
    const char* what;
    std::string setup;  // run once before the passes
    std::string pass;   // one pass; the variable `pass` counts from 0, `@` in a label is its number
};

std::string numbered(std::string pass, int i) {
    for (size_t at = pass.find('@'); at != std::string::npos; at = pass.find('@'))
        pass.replace(at, 1, std::to_string(i));
    return pass;
}

// The pass in a loop of kPasses: decoded at once, its first run jumping back.
std::string looped(const Case& c) {
    return c.setup + "Push \"pass\", 0\nSetVariable\ntop:\nPush \"pass\"\nGetVariable\nPush " +
           std::to_string(kPasses) + "\nLess2\nNot\nIf end\n" + numbered(c.pass, 0) +
           "Push \"pass\", \"pass\"\nGetVariable\nIncrement\nSetVariable\nJump top\nend:\n";
}

// The same passes one after another: run once, by the generic actions.
std::string written_out(const Case& c) {
    std::string s = c.setup;
    for (int i = 0; i < kPasses; ++i)
        s += "Push \"pass\", " + std::to_string(i) + "\nSetVariable\n" + numbered(c.pass, i);
    return s;
}

std::vector<Case> cases() {
    const std::string t = kTrace;
    return {
        {"counts of zero, one and several, the first element from the top", "",
         "Push 0\nInitArray\n" + t + "Push \"pass\"\nGetVariable\nPush 1\nInitArray\n" + t +
             "Push \"c\", \"b\", \"a\", 3\nInitArray\n" + t + "Push 0\nInitArray\nPush \"length\"\nGetMember\n" + t},
        {"a count in text, a fraction, below zero and NaN take the action's rules", "",
         "Push \"keep\", \"y\", \"x\", \"2\"\nInitArray\n" + t + t + "Push \"keep\", \"y\", \"x\", 1.5\nInitArray\n" +
             t + t + t + "Push \"keep\", \"x\", -1\nInitArray\n" + t + t + t +
             "Push \"keep\", \"x\", 0, 0\nDivide\nInitArray\nPush \"length\"\nGetMember\n" + t + t + t},
        {"a count past the stack takes what is there", "",
         "Push \"under\", 7\nInitArray\nPush \"length\"\nGetMember\n" + t},
        {"length and __proto__ of the new array, in the version's case rule", "",
         "Push \"a\"\nPush \"q\", \"p\", 2\nInitArray\nSetVariable\nPush \"a\"\nGetVariable\nPush \"LENGTH\"\n"
         "GetMember\n" +
             t + "Push \"a\"\nGetVariable\nPush \"length\"\nGetMember\n" + t +
             "Push \"a\"\nGetVariable\nPush \"__proto__\"\nGetMember\nPush \"Array\"\nGetVariable\nPush "
             "\"prototype\"\nGetMember\nStrictEquals\n" +
             t + "Push \"a\"\nGetVariable\nPush \"Array\"\nGetVariable\nInstanceOf\n" + t},
        {"the new array's elements and length stored, pushed and deleted", "",
         "Push \"a\"\nPush 3, 2, 1, 3\nInitArray\nSetVariable\n"
         "Push \"pass\"\nGetVariable\nPush 1, \"a\"\nGetVariable\nPush \"push\"\nCallMethod\n" +
             t + "Push \"a\"\nGetVariable\nPush 6, \"z\"\nSetMember\nPush \"a\"\nGetVariable\nPush 0\nDelete\n" + t +
             "Push \"a\"\nGetVariable\n" + t + "Push \"a\"\nGetVariable\nPush \"length\", 2\nSetMember\n" +
             "Push \"a\"\nGetVariable\n" + t + "Push \"a\"\nGetVariable\nPush \"length\"\nGetMember\n" + t},
        {"a LENGTH added in the older versions, then length read", "",
         "Push \"a\"\nPush 9, 8, 2\nInitArray\nSetVariable\nPush \"a\"\nGetVariable\nPush \"LENGTH\", \"big\"\n"
         "SetMember\nPush \"a\"\nGetVariable\nPush \"length\"\nGetMember\n" +
             t + "Push \"a\"\nGetVariable\nPush \"LENGTH\"\nGetMember\n" + t},
        {"__proto__ replaced and deleted on the new array", "",
         "Push \"a\"\nPush 5, 1\nInitArray\nSetVariable\nPush \"a\"\nGetVariable\nPush \"__proto__\", 0, \"join\", "
         "\"t\", 1\nInitObject\nSetMember\nPush \"a\"\nGetVariable\nPush \"join\"\nGetMember\n" +
             t + "Push \"a\"\nGetVariable\nPush \"__proto__\"\nDelete\n" + t +
             "Push \"a\"\nGetVariable\nPush \"join\"\nGetMember\n" + t},
        {"Array.prototype given a member between passes", "",
         "Push \"pass\"\nGetVariable\nPush 2\nEquals2\nNot\nIf skip@\nPush \"Array\"\nGetVariable\nPush "
         "\"prototype\"\nGetMember\nPush \"extra\", \"on proto\"\nSetMember\nskip@:\nPush 4, 1\nInitArray\nPush "
         "\"extra\"\nGetMember\n" +
             t},
    };
}

TEST(Avm1ArrayLiteral, LoopsMakeTheArraysTheActionMakes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        for (const uint8_t version : {5, 6, 7, 8, 10}) {
            SCOPED_TRACE(int(version));
            const auto once = avm1_machine_test::run_program(written_out(c), version);
            const auto loop = avm1_machine_test::run_program(looped(c), version);
            ASSERT_FALSE(once.traces.empty());
            ASSERT_NE(once.traces.front().rfind("assembly failed", 0), 0u) << once.traces.front();
            EXPECT_EQ(loop.joined(), once.joined());
        }
    }
}

}  // namespace

}  // namespace array_literal_test
