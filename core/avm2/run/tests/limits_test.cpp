// The limits a running script meets: unbounded recursion raises a stack
// overflow its handler catches; a loop past the time limit is caught once,
// and the next period ends the run, whatever handlers there are.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harness.hpp"

namespace {

std::string movie(const std::string& name) { return std::string(AVM2_RUN_PROGRAMS) + "/" + name + ".swf"; }

TEST(Limits, UnboundedRecursionIsCaughtAsStackOverflow) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(movie("StackOverflow"), options);
        EXPECT_EQ(out.uncaught, "");
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(out.lines[0], "caught 1023 Error #1023: Stack overflow occurred. deep yes");
        EXPECT_EQ(out.lines[1], "after");
    }
}

// Each reading of the clock moves it on by 100 ms.
std::chrono::nanoseconds g_fake = std::chrono::nanoseconds(0);
std::chrono::nanoseconds fake_now() {
    g_fake += std::chrono::milliseconds(100);
    return g_fake;
}

TEST(Limits, TimeLimitIsCaughtOnceThenEndsTheRun) {
    avm2_run::Options options;
    options.time_limit = std::chrono::seconds(1);
    options.now = &fake_now;
    const avm2_run::Outcome out = avm2_run::run_swf(movie("Timeout"), options);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "caught 1502");
    EXPECT_EQ(out.uncaught, "A script in this movie has taken too long to execute and has been terminated.");
    // Ten readings reach the limit the first time, ten more the second.
    EXPECT_LE(g_fake, std::chrono::milliseconds(2300 + 1000));
}

}  // namespace
