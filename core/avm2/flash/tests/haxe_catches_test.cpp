// haxe's exception idioms through the whole player. haxe wraps a thrown
// value that is not an Error in its haxe.Exception, whose constructor reads
// Error.getStackTrace and calls substring on it. Stack traces come with a
// debugger player, or with a movie after version 17: there every idiom
// works; a release player gives a movie of version 17 or lower null, the
// wrapper then fails with #1009, and only what haxe catches without its
// wrapper (a typed catch of an Error) still runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_run.hpp"

namespace haxe_catches_test {

namespace {

// What each case (one a frame) traces when stack traces are available.
const std::vector<std::vector<std::string>> kCases = {
    {"stack trace null false"},
    {"typed String x"},
    {"untyped String x"},
    {"typed Int 42"},
    {"untyped Int 42"},
    {"typed class 3"},
    {"untyped class Thrown(3)"},
    {"typed Error boom"},
    {"untyped Error Error: boom"},
    {"Exception x"},
    // haxe's flash library never records the last error caught.
    {"exceptionStack 0"},
    {"rethrown inner"},
    {"callStack true"},
    {"null access TypeError: Error #1009: Cannot access a property or method of a null object reference. "
     "(accessing field: foo)"},
};

std::vector<std::string> expected_lines(bool traces) {
    std::vector<std::string> out;
    for (std::size_t c = 0; c < kCases.size(); ++c) {
        out.push_back("case " + std::to_string(c));
        if (traces) {
            out.insert(out.end(), kCases[c].begin(), kCases[c].end());
        } else if (c == 0) {
            out.push_back("stack trace null true");
        } else if (c == 7) {
            out.push_back("typed Error boom");
        }
    }
    return out;
}

struct Row {
    int version;
    bool debugger;
    bool traces;
};

}  // namespace

TEST(HaxeCatches, EveryIdiomWorksWhereStackTracesAreGiven) {
    const Row rows[] = {
        {10, false, false}, {13, false, false}, {17, false, false}, {18, false, true},
        {31, false, true},  {10, true, true},   {17, true, true},
    };
    for (const Row& row : rows) {
        const auto r =
            flash_test::run_harness(flash_test::program("HaxeCatches" + std::to_string(row.version)),
                                    static_cast<int>(kCases.size()) + 4, false, row.debugger ? "--debugger" : "");
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.traces, expected_lines(row.traces)) << "version " << row.version << " debugger " << row.debugger;
        const bool wrapper_failed = r.errors.find("Error #1009") != std::string::npos &&
                                    r.errors.find("at haxe::NativeStackTrace$/normalize()") != std::string::npos;
        EXPECT_EQ(wrapper_failed, !row.traces) << r.errors;
    }
}

// Whether code gets stack traces follows the movie that code came from, not
// the root: a movie of version 10 loading one of version 31, and the other
// way round.
TEST(HaxeCatches, StackTracesFollowTheMovieWhoseCodeRuns) {
    struct Load {
        const char* root;
        std::vector<std::string> lines;
    };
    const Load loads[] = {
        {"StackTraceOld", {"old stack trace null true", "new_child stack trace null false", "new_child caught x"}},
        {"StackTraceNew", {"new stack trace null false", "new caught x", "old_child stack trace null true"}},
    };
    for (const Load& load : loads) {
        const auto r = flash_test::run_harness(flash_test::program(load.root), 6);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.traces, load.lines) << load.root;
        // The movie of version 10 fails in haxe's wrapper.
        EXPECT_NE(r.errors.find("at haxe::NativeStackTrace$/normalize()"), std::string::npos) << r.errors;
    }
}

}  // namespace haxe_catches_test
