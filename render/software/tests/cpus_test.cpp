// Raster thread counts, the budget a two-CPU machine gets, and the frame-thread
// priority report.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <thread>

#include "base/tests/capture.hpp"
#include "memory/cpu_budget.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/backend/qos.hpp"

namespace pennon_render_software::engine::cpus_test {
namespace {

namespace budget = pennon_memory::cpu_budget;

// Each row pairs an environment value and a CPU count with the choice expected. A count is digits
// with an optional plus; 0 is raised to 1 and anything above 64 is lowered to 64.
// 18446744073709551615 still fits 64 bits and is capped, while twenty nines overflow and are
// refused like bad text, so 16 CPUs give 8.
TEST(RasterThreads, CountRules) {
    struct Case {
        const char* env;
        unsigned cpus;
        std::size_t count;
        bool from_env;
        bool budget;
    } cases[] = {
        {"0", 4, 1, true, false},
        {"+3", 4, 3, true, false},
        {"3", 2, 3, true, false},  // the environment wins: no budget
        {"64", 4, 64, true, false},
        {"65", 4, 64, true, false},
        {"18446744073709551615", 4, 64, true, false},
        {"-3", 4, 3, false, false},
        {"+", 4, 3, false, false},
        {"-", 4, 3, false, false},
        {"3x", 4, 3, false, false},
        {"", 4, 3, false, false},
        {" 3", 4, 3, false, false},
        {"\xd9\xa3", 4, 3, false, false},  // an Arabic-Indic three
        {"99999999999999999999", 16, 8, false, false},
        {nullptr, 0, 1, false, false},
        {nullptr, 1, 1, false, false},
        {nullptr, 2, 2, false, true},
        {nullptr, 3, 2, false, false},
        {nullptr, 4, 3, false, false},
        {nullptr, 9, 8, false, false},
        {nullptr, 16, 8, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = fmt::format("{} on {} CPUs", c.env ? c.env : "(unset)", c.cpus);
        const ThreadChoice choice = choose_raster_threads(c.env, c.cpus);
        EXPECT_EQ(choice.count, c.count) << what;
        EXPECT_EQ(choice.from_env, c.from_env) << what;
        EXPECT_EQ(choice.budget, c.budget) << what;
        // A reason is given exactly when the machine, not the environment, decided the count.
        EXPECT_EQ(choice.reason.empty(), c.from_env) << what;
    }
    EXPECT_EQ(choose_raster_threads(nullptr, 1).reason, "one CPU");
    EXPECT_EQ(choose_raster_threads(nullptr, 2).reason, "two CPUs: both rasterize, the second making room for scripts");
    EXPECT_EQ(choose_raster_threads(nullptr, 12).reason, "the CPUs but one, at most 8");
}

TEST(RasterThreads, TwoCpusPutTheBudgetInForce) {
    auto& b = budget::BUDGET;
    // The budget is process-wide and the end of this test clears it, so running on one already in
    // force would fail the first check and then switch it off for its owner.
    if (b.active.load()) GTEST_SKIP() << "the budget of this process is already in force";
    pennon::testing::ScopedCapture log;
    // The environment asks for the same two threads the machine rule would pick, so only the
    // origin of the count differs between the two calls.
    settle(choose_raster_threads("2", 2), 2);
    EXPECT_FALSE(b.active.load()) << "the environment's count put the budget on";
    settle(choose_raster_threads(nullptr, 2), 2);
    EXPECT_TRUE(b.active.load());
    EXPECT_EQ(b.cpus.load(), 2u);
    EXPECT_EQ(b.allowance(), 2u);
    {
        // The braces bound the scope's lifetime: the allowance drops from 2 to 1 inside them and
        // must be back at 2 after.
        budget::ScriptsScope tick;
        EXPECT_EQ(b.allowance(), 1u);  // one core kept for the scripts
    }
    EXPECT_EQ(b.allowance(), 2u);
    EXPECT_FALSE(beside_allowed(2));
    EXPECT_EQ(log->count_containing("Raster threads: 2 of 2 CPUs (two CPUs: both rasterize, the second making "
                                    "room for scripts)"),
              1u);
    EXPECT_EQ(log->count_containing("CPU budget: 2 CPUs, 1 tokens while scripts run"), 1u);
    // Put back by hand for later tests in this process; the EXPECT checks above don't return on
    // failure, so this still runs.
    b.active = false;
    b.cpus = 0;
}

TEST(RasterThreads, TheCapIsSaid) {
    pennon::testing::ScopedCapture log;
    settle(choose_raster_threads("1000", 4), 4);
    // 64 is the limit itself and must add no line, which the total of one line below confirms.
    settle(choose_raster_threads("64", 4), 4);
    EXPECT_EQ(log->count_containing("PENNON_RASTER_THREADS asks for 1000 raster threads: 64 at most"), 1u);
    EXPECT_EQ(log->lines().size(), 1u);
}

TEST(RasterThreads, EstimateText) {
    // Five different values make a swapped field show.
    EXPECT_EQ(fmt::format("{}", Estimate{1, 2, 3, 4, 5}),
              "Estimate { damage: 1, boxes: 2, bitmaps: 3, caches: 4, filters: 5 }");
}

TEST(Qos, NotAppliedIsSaidOnce) {
    pennon::testing::ScopedCapture log;
    // Must come before the threads start, since an earlier call in this process could have used up
    // the single message.
    qos::LOGGED = 0;  // as in a fresh process
    // Two threads compete to write the message; both are joined before the third call, which must
    // stay silent too.
    std::thread a(qos::raise_frame_thread), b(qos::raise_frame_thread);
    a.join();
    b.join();
    qos::raise_frame_thread();
    EXPECT_EQ(qos::LOGGED.load(), 2);
    EXPECT_EQ(log->count_containing("Couldn't set user-interactive QoS on a frame thread: not applied"), 1u);
    for (const auto& l : log->lines()) EXPECT_EQ(l.level, pennon::log::Level::Warn) << l.message;
}

}  // namespace
}  // namespace pennon_render_software::engine::cpus_test
