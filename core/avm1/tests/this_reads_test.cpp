// `this` read by name (Push "this", GetVariable) in function bodies and on the
// timeline: the op's entry answers the activation's `this` after its first
// read. Each case runs its calls three times (the body decoded from the
// second on) and must trace what the same program traces reading `this`
// through a name made at run time, which no entry keeps.
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/harness_traces.hpp"

namespace this_reads_test {

namespace {

struct Case {
    const char* what;
    // Run once; `@this` is where `this` is read by name (`@name`: where its
    // name is pushed for a GetVariable after it).
    const char* setup;
    // Run three times.
    const char* calls;
    // What one run of `calls` traces (from SWF 6, `expected6` where given).
    const char* expected;
    const char* expected6 = nullptr;
};

// o = {k: 1}, p = {k: 2}; each gets `m`, the function the case defines as "f".
constexpr const char* kObjects = R"(Push "o", "k", 1, 1
InitObject
SetVariable
Push "p", "k", 2, 1
InitObject
SetVariable
Push "o"
GetVariable
Push "m", "f"
GetVariable
SetMember
Push "p"
GetVariable
Push "m", "f"
GetVariable
SetMember
)";

constexpr const char* kCallO = "Push 0, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\n";
constexpr const char* kCallP = "Push 0, \"p\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\n";

const Case kCases[] = {
    {"a method's member", "DefineFunction \"f\" () {\n@this\nPush \"k\"\nGetMember\nReturn\n}\n", kCallO, "1\n"},
    {"two receivers in turn", "DefineFunction \"f\" () {\n@this\nPush \"k\"\nGetMember\nReturn\n}\n",
     "Push 0, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\nPush 0, \"p\"\nGetVariable\nPush \"m\"\n"
     "CallMethod\nTrace\n",
     "1\n2\n"},
    {"beside a parameter read",
     "DefineFunction \"f\" (a) {\n@this\nPush \"k\"\nGetMember\nPush \"a\"\nGetVariable\nAdd2\nReturn\n}\n",
     "Push 5, 1, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\n", "6\n"},
    {"beside a local",
     "DefineFunction \"f\" () {\nPush \"v\", 4\nDefineLocal\n@this\nPush \"k\"\nGetMember\nPush \"v\"\n"
     "GetVariable\nAdd2\nReturn\n}\n",
     kCallP, "6\n"},
    {"under a with whose object holds the name",
     "Push \"w\", \"this\", 7, 1\nInitObject\nSetVariable\nDefineFunction \"f\" () {\nPush \"w\"\nGetVariable\n"
     "With {\n@this\nReturn\n}\n}\n",
     kCallO, "7\n"},
    {"under a with whose object lacks it",
     "Push \"w\", \"q\", 7, 1\nInitObject\nSetVariable\nDefineFunction \"f\" () {\nPush \"w\"\nGetVariable\n"
     "With {\n@this\nPush \"k\"\nGetMember\nReturn\n}\n}\n",
     kCallO, "1\n"},
    {"in a function defined under a with",
     "Push \"w\", \"this\", 7, 1\nInitObject\nSetVariable\nPush \"w\"\nGetVariable\nWith {\n"
     "DefineFunction \"f\" () {\n@this\nTypeOf\nReturn\n}\n}\n",
     kCallO, "object\n"},
    // The with scope is where the function was defined, not in its body:
    // the receiver, whether or not the call makes a local scope object.
    {"in a function defined under a with, beside a local",
     "Push \"w\", \"this\", 7, 1\nInitObject\nSetVariable\nPush \"w\"\nGetVariable\nWith {\n"
     "DefineFunction \"f\" () {\nPush \"v\", 4\nDefineLocal\n@this\nTypeOf\nReturn\n}\n}\n",
     kCallO, "object\n"},
    {"in a function defined under a with, with a with of its own",
     "Push \"w\", \"this\", 7, 1\nInitObject\nSetVariable\nPush \"w\"\nGetVariable\nWith {\n"
     "DefineFunction \"f\" () {\nPush \"w\"\nGetVariable\nWith {\n@this\nTypeOf\nReturn\n}\n}\n}\n",
     kCallO, "number\n"},
    {"one GetVariable of `this` or of another name",
     "Push \"k\", 5\nSetVariable\nDefineFunction \"f\" (a) {\nPush \"a\"\nGetVariable\nIf other\n@name\n"
     "Jump read\nother:\nPush \"k\"\nread:\nGetVariable\nTypeOf\nReturn\n}\n",
     "Push false, 1, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTrace\nPush true, 1, \"o\"\nGetVariable\n"
     "Push \"m\"\nCallMethod\nTrace\n",
     "object\nnumber\n"},
    {"after `this` is set by name",
     "DefineFunction \"f\" () {\nPush \"this\", \"p\"\nGetVariable\nSetVariable\n@this\nPush \"k\"\nGetMember\n"
     "Return\n}\n",
     kCallO, "2\n"},
    {"beside a local named this",
     "DefineFunction \"f\" () {\nPush \"this\", 9\nDefineLocal\n@this\nPush \"k\"\nGetMember\nReturn\n}\n", kCallO,
     "1\n"},
    {"a text as this", "DefineFunction \"f\" () {\n@this\nReturn\n}\n",
     "Push \"abc\", 1, \"f\"\nGetVariable\nPush \"call\"\nCallMethod\nTrace\n", "abc\n"},
    {"a number as this", "DefineFunction \"f\" () {\n@this\nPush 1\nAdd2\nReturn\n}\n",
     "Push 4, 1, \"f\"\nGetVariable\nPush \"call\"\nCallMethod\nTrace\n", "5\n"},
    {"a plain call", "DefineFunction \"f\" () {\n@this\nTypeOf\nReturn\n}\n", "Push 0, \"f\"\nCallFunction\nTrace\n",
     "movieclip\n"},
    {"a constructor", "DefineFunction \"f\" (a) {\n@this\nPush \"n\", \"a\"\nGetVariable\nSetMember\n}\n",
     "Push 3, 1, \"f\"\nNewObject\nPush \"n\"\nGetMember\nTrace\n", "3\n"},
    {"the timeline's", "", "@this\nTypeOf\nTrace\n", "movieclip\n"},
    {"kept by a closure",
     "DefineFunction \"f\" () {\nDefineFunction \"h\" () {\n@this\nPush \"k\"\nGetMember\nReturn\n}\n"
     "Push \"h\"\nGetVariable\nReturn\n}\n",
     "Push 0, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nStoreRegister 0\nPop\nPush 0, \"p\"\nGetVariable\n"
     "Push \"h\", r:0\nSetMember\nPush 0, \"p\"\nGetVariable\nPush \"h\"\nCallMethod\nTrace\n",
     "2\n"},
};

// `@this` becomes `read`; `@name`, the Push of the name alone (`read`
// without its GetVariable).
std::string replaced(std::string text, const std::string& read) {
    const std::string name = read.substr(0, read.rfind('\n'));
    for (size_t at; (at = text.find("@this")) != std::string::npos;) text.replace(at, 5, read);
    for (size_t at; (at = text.find("@name")) != std::string::npos;) text.replace(at, 5, name);
    return text;
}

// The program with `this` read as `read`; `pool` starts it with a constant
// pool naming "this" at index 0.
std::string movie(const Case& c, int version, const std::string& read, bool pool) {
    std::string s = ".version " + std::to_string(version) + "\n" + (pool ? "ConstantPool \"this\"\n" : "");
    s += replaced(c.setup, read);
    if (std::string(c.setup).find("\"f\"") != std::string::npos) s += kObjects;
    for (int i = 0; i < 3; ++i) s += replaced(c.calls, read);
    return s;
}

TEST(Avm1ThisReads, TheEntryAnswersWhatTheGeneralReadAnswers) {
    const std::string general = "Push \"th\", \"is\"\nAdd2\nGetVariable";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const int version : {5, 6, 7, 8, 10}) {
            SCOPED_TRACE(version);
            const std::string once = version >= 6 && c.expected6 ? c.expected6 : c.expected;
            const std::string expected = once + once + once;
            EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, general, false), 1), expected);
            EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, "Push \"this\"\nGetVariable", false), 1),
                      expected);
            EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, "Push c:0\nGetVariable", true), 1), expected);
        }
    }
}

// A name that differs from "this" only in case is `this` in SWF 6 (and in
// SWF 5 outside a call's local scope) and a variable otherwise: the op's
// entry keeps only the exact name.
TEST(Avm1ThisReads, ANameInOtherCaseTakesTheGeneralRead) {
    const Case c{"THIS", "Push \"THIS\", \"v\"\nSetVariable\nDefineFunction \"f\" () {\n@this\nReturn\n}\n",
                 "Push 0, \"o\"\nGetVariable\nPush \"m\"\nCallMethod\nTypeOf\nTrace\n", ""};
    for (const int version : {5, 6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        const std::string once = version == 6 ? "object\n" : "string\n";
        const std::string expected = once + once + once;
        EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, "Push \"TH\", \"IS\"\nAdd2\nGetVariable", false), 1),
                  expected);
        EXPECT_EQ(avm1_harness::traces_of_source(movie(c, version, "Push \"THIS\"\nGetVariable", false), 1), expected);
    }
}

}  // namespace

}  // namespace this_reads_test
