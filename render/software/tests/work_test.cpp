// Drawing batches: claims exactly once, results per slot, undrawn parts, faults
// handed to the owner, and the CPU budget's tokens.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <latch>
#include <thread>

#include "memory/alloc_admission.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/tests/engine_test_support.hpp"
#include "testlib/wait/eventually.hpp"

namespace pennon_render_software::engine::work_test {
namespace {

using namespace std::chrono_literals;
using testing::FakeDrawer;
namespace budget = pennon_memory::cpu_budget;

// One log for every drawing context: band threads keep theirs for life.
FakeDrawer::Log& drawn() {
    static auto* log = new FakeDrawer::Log();
    return *log;
}

using pennon_testlib::eventually;

// Tokens in use once the band threads that found nothing left to claim have
// given theirs back.
std::size_t tokens_settled(std::size_t expected) {
    eventually([&] { return budget::BUDGET.in_use.load() == expected; });
    return budget::BUDGET.in_use.load();
}

class WorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_band_drawer_maker([] { return std::make_unique<FakeDrawer>(drawn()); });
        std::lock_guard guard(drawn().lock);
        drawn().calls.clear();
        drawn().threads.clear();
        FakeDrawer::throw_at = -1;
        FakeDrawer::fail_at = -1;
        FakeDrawer::empty_at = -1;
    }
    static std::vector<Task> parts(std::uint32_t n, std::uint32_t w = 8, std::uint32_t h = 4) {
        std::vector<Task> tasks;
        for (std::uint32_t i = 0; i < n; ++i) tasks.emplace_back(task::Part{i, 0, w, h, {}});
        return tasks;
    }
    FakeDrawer owner{drawn()};
    Warned warned;
};

TEST_F(WorkTest, EmptyBatchEndsAtOnce) {
    auto work = new_work({}, {});
    pool().offer(work, 2);
    finish_work(owner, warned, *work);
    drain_and_wait(*work);
    EXPECT_EQ(work->size(), 0u);
}

TEST_F(WorkTest, EveryTaskRunsOnceWhateverTheHelpers) {
    for (std::size_t helpers : {0u, 1u, 3u}) {
        SetUp();
        auto work = new_work(parts(300), {});
        pool().offer(work, helpers);
        finish_work(owner, warned, *work);
        drain_and_wait(*work);
        std::lock_guard guard(drawn().lock);
        ASSERT_EQ(drawn().calls.size(), 300u) << helpers;
        for (const auto& [x, n] : drawn().calls) EXPECT_EQ(n, 1) << x;
        for (std::uint32_t i = 0; i < 300; ++i) {
            auto s = work->take_surface(i);
            ASSERT_TRUE(s) << i;
            EXPECT_EQ(s->width, 8u);
            EXPECT_EQ(s->pixels, std::vector<std::uint8_t>(8 * 4 * 4, static_cast<std::uint8_t>(i & 0xff))) << i;
        }
        EXPECT_TRUE(warned.contains("fake warning"));
        if (helpers == 0) {
            EXPECT_EQ(drawn().threads.size(), 1u);
        }
    }
}

TEST_F(WorkTest, PartsTooBigOrWithoutPixels) {
    std::vector<Task> tasks;
    tasks.emplace_back(task::Part{0, 0, 70000, 1, {}});  // over 65535: given up
    tasks.emplace_back(task::Part{1, 0, 0, 5, {}});      // no pixels to take: back to the owner
    tasks.emplace_back(task::Part{2, 0, 4, 4, {}});
    FakeDrawer::fail_at = 2;  // rasterizing fails
    auto work = new_work(std::move(tasks), {});
    finish_work(owner, warned, *work);
    drain_and_wait(*work);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(work->take_surface(i)) << i;
    auto undrawn = work->take_undrawn();
    ASSERT_EQ(undrawn.size(), 1u);
    EXPECT_EQ(undrawn[0].first, 1u);
}

TEST_F(WorkTest, PartIntoBoxesAndTags) {
    std::vector<std::uint8_t> target(16 * 16 * 4, 0);
    auto into = [&](std::uint32_t x, std::uint32_t w, std::uint32_t h, std::size_t length) {
        return task::PartInto{x, 0, w, h, target.data(), length, std::nullopt, {}};
    };
    std::vector<Task> tasks;
    tasks.emplace_back(into(10, 16, 16, target.size()));  // box clamped to the size
    tasks.emplace_back(into(11, 16, 16, target.size()));  // nothing visible
    tasks.emplace_back(into(12, 16, 16, target.size()));  // fails
    tasks.emplace_back(into(13, 16, 16, 100));            // buffer too short
    tasks.emplace_back(into(14, 70000, 1, target.size()));
    FakeDrawer::empty_at = 11;
    FakeDrawer::fail_at = 12;
    auto work = new_work(std::move(tasks), {});
    finish_work(owner, warned, *work);
    drain_and_wait(*work);
    EXPECT_EQ(work->box(0), (std::pair<std::uint32_t, Box>{DRAWN_BOX, Box{1, 1, 16, 16}}));
    EXPECT_EQ(work->box(1).first, DRAWN_NOTHING);
    EXPECT_EQ(work->box(2).first, NOT_DRAWN);
    EXPECT_EQ(work->box(3).first, NOT_DRAWN);
    EXPECT_EQ(work->box(4).first, NOT_DRAWN);
    std::lock_guard guard(drawn().lock);
    EXPECT_EQ(drawn().calls.count(13), 0u);
    EXPECT_EQ(drawn().calls.count(14), 0u);
}

TEST_F(WorkTest, SmallEntriesLeaveTheirRecords) {
    std::vector<Task> tasks;
    tasks.emplace_back(task::Beside{});
    tasks.emplace_back(task::Spread{});
    auto work = new_work(std::move(tasks), {});
    finish_work(owner, warned, *work);
    EXPECT_EQ(work->take_small(), (std::vector<std::string>{"Shader", "Shader"}));
}

TEST_F(WorkTest, DrainDropsWhatIsUnclaimed) {
    auto work = new_work(parts(50), {});
    drain_and_wait(*work);
    drain_and_wait(*work);  // again: at once
    finish_work(owner, warned, *work);
    std::lock_guard guard(drawn().lock);
    EXPECT_TRUE(drawn().calls.empty());
}

TEST_F(WorkTest, ATaskFaultReachesTheOwnerAfterTheBatch) {
    for (std::int64_t at : {0, 150, 299}) {
        SetUp();
        FakeDrawer::throw_at = at;
        auto work = new_work(parts(300), {});
        pool().offer(work, 3);
        EXPECT_THROW(finish_work(owner, warned, *work), std::runtime_error) << at;
        drain_and_wait(*work);
        std::lock_guard guard(drawn().lock);
        EXPECT_EQ(drawn().calls.size(), 300u) << at;  // the others were all drawn
        EXPECT_FALSE(work->take_surface(static_cast<std::size_t>(at)));
    }
    // The band threads are still there.
    SetUp();
    auto work = new_work(parts(100), {});
    pool().offer(work, 3);
    finish_work(owner, warned, *work);
    EXPECT_EQ(drawn().calls.size(), 100u);
}

TEST_F(WorkTest, DrainedGuardWaitsWhenTheOwnerUnwinds) {
    std::vector<std::uint8_t> target(8 * 8 * 4, 0);
    std::shared_ptr<Work> work;
    try {
        std::vector<Task> tasks;
        for (std::uint32_t i = 0; i < 64; ++i)
            tasks.emplace_back(task::PartInto{i, 0, 8, 8, target.data(), target.size(), std::nullopt, {}});
        work = new_work(std::move(tasks), {});
        Drained drained(*work);
        pool().offer(work, 3);
        throw std::runtime_error("owner failed");
    } catch (const std::runtime_error&) {}
    // No draw is under way, and every task is drawn or dropped: the owner
    // finds none left to run.
    std::size_t calls_then = 0;
    {
        std::lock_guard guard(drawn().lock);
        EXPECT_EQ(drawn().inside, 0);
        calls_then = drawn().calls.size();
    }
    finish_work(owner, warned, *work);
    std::lock_guard guard(drawn().lock);
    EXPECT_EQ(drawn().calls.size(), calls_then);
}

// The raster thread holds its forced token and scripts run: the budget has no
// token left, so the band threads take no task and the owner draws them all.
TEST_F(WorkTest, TwoCpusWithScriptsLeaveTheBandThreadsOut) {
    testing::TwoCpuBudget two;
    if (!two.usable()) GTEST_SKIP() << "the budget of this process is already in force";
    pennon_platform::set_current_thread_name("owner");
    {
        budget::ForcedToken raster;
        budget::ScriptsScope tick;
        EXPECT_EQ(budget::BUDGET.in_use.load(), 1u);
        auto work = new_work(parts(200), {});
        const std::uint64_t waits = budget::waits_begun();
        pool().offer(work, 3);
        ASSERT_TRUE(eventually([&] { return budget::waits_begun() > waits; }));  // a band thread found no token
        finish_work(owner, warned, *work);
        drain_and_wait(*work);
        std::lock_guard guard(drawn().lock);
        EXPECT_EQ(drawn().threads, std::set<std::string>{"owner"});
        EXPECT_EQ(drawn().calls.size(), 200u);
        EXPECT_EQ(tokens_settled(1), 1u);
        EXPECT_EQ(budget::FORCED, 1u);
    }
    EXPECT_EQ(tokens_settled(0), 0u);
    EXPECT_EQ(budget::FORCED, 0u);
}

TEST_F(WorkTest, TokensComeBackWhenTasksAndOwnersThrow) {
    testing::TwoCpuBudget two;
    if (!two.usable()) GTEST_SKIP() << "the budget of this process is already in force";
    FakeDrawer::throw_at = 7;
    try {
        budget::ForcedToken raster;
        auto work = new_work(parts(100), {});
        pool().offer(work, 3);
        finish_work(owner, warned, *work);
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(tokens_settled(0), 0u);
    EXPECT_EQ(budget::FORCED, 0u);
    try {
        InFlight held(1000);
        EXPECT_GE(pennon_memory::alloc_admission::in_flight(), 1000u);
        throw std::runtime_error("beside drawing failed");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(pennon_memory::alloc_admission::in_flight(), 0u);
}

// CPU time of a thread, in nanoseconds.
std::int64_t cpu_ns(pthread_t thread) {
    clockid_t clock;
    timespec ts{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &ts) != 0) return -1;
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// A helper that finds every token taken sleeps until one comes back, then goes
// on with the batch.
TEST_F(WorkTest, AHelperWaitingForATokenSleeps) {
    testing::TwoCpuBudget two;
    if (!two.usable()) GTEST_SKIP() << "the budget of this process is already in force";
    auto work = new_work(parts(20), {});
    auto held = std::make_unique<budget::Tokens>(2);
    ASSERT_EQ(budget::BUDGET.in_use.load(), 2u);
    std::atomic<bool> done{false};
    std::thread helper([&] {
        FakeDrawer drawer(drawn());
        Warned mine;
        work->run(&drawer, mine, true);
        done = true;
    });
    // Fifty waits of 1 ms each (nothing comes back to cut them short): a helper
    // that spins never waits, one whose waits return at once takes no time.
    // Counted from its first wait, so the thread's start-up is not in the sum.
    const std::uint64_t first = budget::waits_begun();
    ASSERT_TRUE(eventually([&] { return budget::waits_begun() > first; }));
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t waits = budget::waits_begun();
    const std::int64_t before = cpu_ns(helper.native_handle());
    ASSERT_TRUE(eventually([&] { return budget::waits_begun() >= waits + 51; }));
    const std::int64_t used = cpu_ns(helper.native_handle()) - before;
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_FALSE(done.load());
    EXPECT_LT(used, 25'000'000) << used;
    held.reset();  // the tokens come back: the helper wakes and draws
    helper.join();
    EXPECT_TRUE(done.load());
    std::lock_guard guard(drawn().lock);
    EXPECT_EQ(drawn().calls.size(), 20u);
    EXPECT_EQ(tokens_settled(0), 0u);
}

}  // namespace
}  // namespace pennon_render_software::engine::work_test
