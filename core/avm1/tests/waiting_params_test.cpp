// A function's named parameters waiting in the call's frame (the calls the
// action loop makes through its cached lookups) against the same function's
// first call, which makes its local scope at once, with SetTarget inside the
// body between the reads.
#include <gtest/gtest.h>

#include "base/switches.hpp"
#include "core/avm1/tests/harness_traces.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "testlib/files/temp_folder.hpp"

namespace waiting_params_test {

namespace {

// f(n): n, then n under SetTarget "k", then n again.
constexpr const char* kFunction = R"(
DefineFunction "f" (n) {
 Push "n"
 GetVariable
 Push "|"
 Add2
 SetTarget "k"
 Push "n"
 GetVariable
 Add2
 SetTarget ""
 Push "|"
 Add2
 Push "n"
 GetVariable
 Add2
 Return
}
)";

TEST(Avm1WaitingParams, SetTargetInTheBodyReadsAsWithTheLocalScopeMadeAtTheCall) {
    const std::string setup = avm1_twin::compile(R"(
        this.createEmptyMovieClip("k", 1);
        k.n = "k's";
        n = "root's";
    )");
    const std::string loop = avm1_twin::compile(R"(
        for (var i = 0; i < 4; i++) trace(f("p" + i));
    )");
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        const std::string movie = ".version " + std::to_string(version) + "\n" + setup + kFunction + loop;
        const std::string out = avm1_harness::traces_of_source(movie, 1);
        const size_t first_end = out.find('\n');
        ASSERT_NE(first_end, std::string::npos) << out;
        const std::string first = out.substr(0, first_end);
        // The first call's own answer: the parameter before and after.
        ASSERT_EQ(first.substr(0, 3), "p0|") << first;
        ASSERT_EQ(first.substr(first.size() - 3), "|p0") << first;
        std::string expected;
        // Every later call answers as the first, with its own argument.
        for (int i = 0; i < 4; ++i) {
            std::string line = first;
            for (size_t at = line.find("p0"); at != std::string::npos; at = line.find("p0", at + 2))
                line.replace(at, 2, "p" + std::to_string(i));
            expected += line + "\n";
        }
        EXPECT_EQ(out, expected);
    }
}

// f(n, s) stops its parameters waiting when `s` is true (a store, a delete,
// a store by a computed name make the local scope), then reads `n` by the
// op that read it from the call's frame in the calls before: that read must
// see the local scope.
struct LeavingCase {
    const char* what;
    const char* actions;
    // What the read gives after them, with "@" for the argument.
    const char* result;
};

constexpr LeavingCase kLeaving[] = {
    {"a store of the parameter", R"(Push "n", "n"
 GetVariable
 Push "+"
 Add2
 SetVariable)",
     "@+"},
    {"a delete of the parameter", R"(Push "n"
 Delete2
 Pop)",
     "root's"},
    {"a store by a computed name", R"(Push "n", ""
 Add2
 Push "q"
 SetVariable)",
     "q"},
};

TEST(Avm1WaitingParams, AReadAfterTheLocalScopeIsMadeSeesIt) {
    const std::string setup = avm1_twin::compile(R"(n = "root's";)");
    const std::string loop = avm1_twin::compile(R"(
        for (var i = 0; i < 8; i++) trace(f("p" + i, i % 4 == 3));
        trace(n);
    )");
    for (const LeavingCase& c : kLeaving) {
        for (const int version : {7, 8}) {
            SCOPED_TRACE(std::string(c.what) + ", SWF " + std::to_string(version));
            const std::string body = std::string("Push \"s\"\n GetVariable\n Not\n If read\n ") + c.actions +
                                     "\nread:\n Push \"n\"\n GetVariable\n Return";
            const std::string movie = ".version " + std::to_string(version) + "\n" + setup +
                                      "DefineFunction \"f\" (n, s) {\n " + body + "\n}\n" + loop;
            std::string expected;
            for (int i = 0; i < 8; ++i) {
                std::string line = i % 4 == 3 ? c.result : "@";
                if (const size_t at = line.find('@'); at != std::string::npos)
                    line.replace(at, 1, "p" + std::to_string(i));
                expected += line + "\n";
            }
            // The timeline's own variable is never the one written.
            expected += "root's\n";
            EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), expected);
        }
    }
}

// A body that defines a function keeps its parameters in a local scope
// from the call on: the inner function reads its outer call's `n` after
// that call returned and another ran.
TEST(Avm1WaitingParams, AClosureReadsItsOwnCallsParameterAfterTheCallReturns) {
    constexpr const char* kMaker = R"(
DefineFunction "mk" (n) {
 DefineFunction "" () {
  Push "n"
  GetVariable
  Return
 }
 Return
}
)";
    const std::string setup = avm1_twin::compile(R"(n = "root's";)");
    const std::string loop = avm1_twin::compile(R"(
        for (var i = 0; i < 4; i++) {
            var g = mk("a" + i);
            var h = mk("b" + i);
            trace(g() + "|" + h() + "|" + mk("c" + i)());
        }
    )");
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        const std::string movie = ".version " + std::to_string(version) + "\n" + setup + kMaker + loop;
        std::string expected;
        for (int i = 0; i < 4; ++i) {
            const std::string k = std::to_string(i);
            expected += "a" + k + "|b" + k + "|c" + k + "\n";
        }
        EXPECT_EQ(avm1_harness::traces_of_source(movie, 1), expected);
    }
}

// The twin program of waiting parameters in the whole player, where the
// calls the loops make are the action loop's own (each function, method
// and argument count through its frame).
TEST(Avm1WaitingParams, TheTwinProgramInThePlayerTracesWhatNodePrints) {
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    const auto dir = std::filesystem::path(root ? root : ".") / "core/avm1/tests/programs";
    const std::string expected = avm1_twin::shell("node " + (dir / "waiting_params.js").string(), "");
    ASSERT_FALSE(expected.empty());
    const std::string source = testlib::read_file(dir / "waiting_params.asm");
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(avm1_harness::traces_of_source(".version " + std::to_string(version) + "\n" + source, 1), expected);
    }
}

}  // namespace

}  // namespace waiting_params_test
