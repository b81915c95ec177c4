// The limits a running script meets: unbounded recursion raises a stack
// overflow its handler catches; a loop past the time limit is caught once,
// and the next period ends the run, whatever handlers there are; a string
// past the longest is an error the script catches.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "harness.hpp"
#include "new_thread.hpp"
#include "programs.hpp"

namespace limits_test {

namespace {

TEST(Limits, UnboundedRecursionIsCaughtAsStackOverflow) {
    for (bool optimize : {true, false}) {
        avm2_run::Options options;
        options.optimize = optimize;
        const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("StackOverflow"), options);
        EXPECT_EQ(out.uncaught, "");
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(out.lines[0], "caught 1023 Error #1023: Stack overflow occurred. deep yes");
        EXPECT_EQ(out.lines[1], "after");
    }
}

// Two machines on one thread, one after the other, as a player made after
// another one has gone: each catches an unbounded recursion and then makes
// calls that come back through the records of several chunks. The thread is
// new, so the chunks are only these runs'; its stack is big enough for the
// depths asked whatever a frame costs in this build (unoptimised sanitizer
// frames are several times larger), the guard's lines set from it.
TEST(Limits, DeepCallsRunTheSameInASecondMachineAfterAStackOverflow) {
    const avm2_run::Movie deep = avm2_run::read_movie(avm2_test::program_movie("DeepCalls"));
    ASSERT_FALSE(deep.abc.empty());
    std::vector<avm2_run::Outcome> outs;
    avm2_test::on_new_thread(64u << 20, [&] {
        for (int machine = 0; machine < 2; ++machine) outs.push_back(avm2_run::run_movie(deep));
    });
    ASSERT_EQ(outs.size(), 2u);
    for (const avm2_run::Outcome& out : outs) {
        EXPECT_EQ(out.uncaught, "");
        ASSERT_EQ(out.lines.size(), 6u);
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(out.lines[2 * round], "caught 1023 deep yes");
            EXPECT_EQ(out.lines[2 * round + 1], fmt::format("sum 180300 45150 count {}", (round + 1) * 10));
        }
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
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Timeout"), options);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "caught 1502");
    EXPECT_EQ(out.uncaught, "A script in this movie has taken too long to execute and has been terminated.");
    // Ten readings reach the limit the first time, ten more the second.
    EXPECT_LE(g_fake, std::chrono::milliseconds(2300 + 1000));
}

// The same five calls deep: the handler around the outermost call catches
// the first overrun, and the second unwinds every call.
TEST(Limits, TimeLimitInNestedCallsIsCaughtOnceThenEndsTheRun) {
    avm2_run::Options options;
    options.time_limit = std::chrono::seconds(1);
    options.now = &fake_now;
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("TimeoutDeep"), options);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "caught 1502");
    EXPECT_EQ(out.uncaught, "A script in this movie has taken too long to execute and has been terminated.");
}

// The same in a sort whose comparator answers without entering the loop:
// its calls count as full calls do.
TEST(Limits, TimeLimitInASortByADecisionIsCaughtOnceThenEndsTheRun) {
    avm2_run::Options options;
    options.time_limit = std::chrono::seconds(1);
    options.now = &fake_now;
    const auto start = g_fake;
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("TimeoutSort"), options);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0], "caught 1502");
    EXPECT_EQ(out.uncaught, "A script in this movie has taken too long to execute and has been terminated.");
    EXPECT_LE(g_fake - start, std::chrono::milliseconds(2300 + 1000));
}

// A string doubled from 16 units: the 27th doubling would pass the longest
// string and is Error #1000 for the script (it ended the process); 1 GiB of
// text is made on the way.
TEST(Limits, AStringPastTheLongestIsCatchable) {
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("LongString"), {});
    EXPECT_EQ(out.uncaught, "");
    const std::vector<std::string> expected = {"caught 1000 after 26 1073741824", "added 1073741825", "after ab"};
    EXPECT_EQ(out.lines, expected);
}

// Vector growth that the allocator cannot serve is Error #1000 for the
// script, never an exception out of the machine: the movie runs in a child
// whose address space is limited to what it holds now plus 256 MiB.
[[noreturn]] void run_growth_with_little_memory() {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + (rlim_t{256} << 20), now + (rlim_t{256} << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const avm2_run::Outcome out = avm2_run::run_swf(avm2_test::program_movie("Growth"), {});
    const std::vector<std::string> expected = {"resize 1000 0", "push 1000 8388608", "store 1000 8388608", "after 1 2"};
    _exit(out.uncaught.empty() && out.lines == expected ? 0 : 1);
}

TEST(Limits, VectorGrowthPastMemoryIsCatchable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports a failed allocation instead of throwing";
#else
    EXPECT_EXIT(run_growth_with_little_memory(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace

}  // namespace limits_test
