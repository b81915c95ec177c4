// One store of a new member (`this.ma = v` in a function called on plain
// objects) warmed on an object whose prototype is the entry's holder, then
// on objects one level further down (their prototype, `mid`, links to it),
// then something happens to that level or the chain above it that the
// store must give way to. Each pass must trace what the same pass traces
// through a function of its own, run once (cold).
#include <gtest/gtest.h>

#include <string>

#include "core/avm1/tests/accessor_pair.hpp"
#include "core/avm1/tests/harness_traces.hpp"

namespace new_member_chain_test {

namespace {

constexpr int kPasses = 6;
constexpr int kChangeAt = 4;

// After the accessor pair a change adds (accessor_pair.hpp): `base`, the
// holder; `mid`, linked to it; `other`, holding its own accessor `ma`.
const char* kPrelude = R"(Push "base", 0, "Object"
NewObject
SetVariable
Push "mid", 0, "Object"
NewObject
SetVariable
Push "mid"
GetVariable
Push "__proto__", "base"
GetVariable
SetMember
Push "other", 0, "Object"
NewObject
SetVariable
Push "sset"
GetVariable
Push "sget"
GetVariable
Push "ma", 3, "other"
GetVariable
Push "addProperty"
CallMethod
Pop
)";

// The accessor ma added to the object `on`.
std::string setter_on(const char* on) {
    return std::string("Push \"sset\"\nGetVariable\nPush \"sget\"\nGetVariable\nPush \"ma\", 3, \"") + on +
           "\"\nGetVariable\nPush \"addProperty\"\nCallMethod\nPop\n";
}

struct Change {
    const char* what;
    std::string script;
    // In the cold trace from the change on.
    const char* seen;
};

const Change kChanges[] = {
    {"setter on the level below the holder", setter_on("mid"), "\nS4,S4\n"},
    {"setter on the holder", setter_on("base"), "\nS4,S4\n"},
    {"setter at the end of the chain", R"(Push "sset"
GetVariable
Push "sget"
GetVariable
Push "ma", 3, "Object"
GetVariable
Push "prototype"
GetMember
Push "addProperty"
CallMethod
Pop
)",
     "\nS4,S4\n"},
    {"level relinked to an object with a setter", R"(Push "mid"
GetVariable
Push "__proto__", "other"
GetVariable
SetMember
)",
     "\nS4,S4\n"},
    {"watcher on the level below the holder", R"(Push "sset"
GetVariable
Push "ma", 2, "mid"
GetVariable
Push "watch"
CallMethod
Pop
)",
     "\n4,"},
};

// A function `f` storing this.ma = v.
std::string init(const std::string& f) {
    return "DefineFunction \"" + f +
           "\" (v) {\nPush \"this\"\nGetVariable\nPush \"ma\", \"v\"\nGetVariable\nSetMember\n}\n";
}

// Pass i: a new object linked to base (the first pass) or mid, f called on
// it with i, its ma and s traced.
std::string pass(const std::string& f, int i) {
    const std::string link = i == 0 ? "base" : "mid";
    return "Push \"o\", 0, \"Object\"\nNewObject\nSetVariable\nPush \"o\"\nGetVariable\nPush \"__proto__\", \"" + link +
           "\"\nGetVariable\nSetMember\nPush " + std::to_string(i) + ", \"o\"\nGetVariable\nPush 2, \"" + f +
           "\"\nGetVariable\nPush \"call\"\nCallMethod\nPop\nPush \"o\"\nGetVariable\nPush \"ma\"\nGetMember\n"
           "Push \",\"\nAdd2\nPush \"o\"\nGetVariable\nPush \"s\"\nGetMember\nAdd2\nTrace\n";
}

std::string program(const Change& c, bool warm) {
    std::string s = std::string(avm1_accessor_pair::kAccessorPair) + kPrelude + (warm ? init("f") : "");
    for (int i = 0; i < kPasses; ++i) {
        const std::string f = warm ? "f" : "f" + std::to_string(i);
        if (!warm) s += init(f);
        if (i == kChangeAt) s += c.script;
        s += pass(f, i);
    }
    return s;
}

TEST(Avm1NewMemberChain, ChangesBelowAndAboveTheHolderAreSeenAsColdStoresSeeThem) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        // The passes before the change store plainly.
        avm1_harness::expect_same_traces(program(c, true), program(c, false), {"\n3,", c.seen});
    }
}

}  // namespace

}  // namespace new_member_chain_test
