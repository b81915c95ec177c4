// The prefault threads' ring of jobs: taken in the order given, each exactly
// once however many threads push and take at once, and a full ring refuses
// the next job instead of waiting for a taker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "frontend-utils/navigator/fetch/page_jobs.hpp"

namespace pennon_navigator::page_jobs_test {
namespace {

using fetch::PageJobs;
using fetch::Pages;

// Checks the job ring first on one thread, then with several threads pushing and taking. Jobs are
// page ranges built from a running number, so order, loss and repetition can be read from the
// numbers that come out. Here next_in and next_out count jobs accepted and taken, and they must
// meet once the ring is drained. An extra push after each case must be refused exactly when pushed
// - taken + more equals the capacity.
TEST(PageJobs, TakenInOrderAndRefusedOnlyWhenFull) {
    struct Case {
        std::size_t pushed;  // before any is taken
        std::size_t taken;
        std::size_t more;  // pushed after those were taken
    };
    constexpr std::size_t n = PageJobs::capacity;
    const Case cases[] = {{0, 0, 1}, {3, 2, 5}, {n, 1, 1}, {n, n, n}, {n - 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pushed << " pushed, " << c.taken << " taken, " << c.more << " more");
        auto jobs = std::make_unique<PageJobs>();
        std::uintptr_t next_in = 0, next_out = 0;
        // The lambda does not advance next_in: a refused push must leave the number free for the
        // next job, or the drained sequence would show a gap.
        const auto push = [&] { return jobs->push({next_in * 4096, next_in * 4096 + 4096}); };
        for (std::size_t i = 0; i < c.pushed; ++i, ++next_in) ASSERT_TRUE(push());
        if (c.pushed == n) {
            EXPECT_FALSE(push()) << "a full ring takes no job";
        }
        for (std::size_t i = 0; i < c.taken; ++i, ++next_out) {
            const auto pages = jobs->pop();
            ASSERT_TRUE(pages);
            EXPECT_EQ(pages->from, next_out * 4096);
            EXPECT_EQ(pages->to, next_out * 4096 + 4096);
        }
        for (std::size_t i = 0; i < c.more; ++i, ++next_in) ASSERT_TRUE(push());
        const bool full = c.pushed - c.taken + c.more == n;
        const bool took = push();
        EXPECT_EQ(took, !full);
        if (took) ++next_in;
        while (const auto pages = jobs->pop()) EXPECT_EQ(pages->from, (next_out++) * 4096);
        EXPECT_EQ(next_out, next_in);
    }
}

TEST(PageJobs, EachJobIsTakenOnceWhileManyPushAndTake) {
    constexpr unsigned pushers = 3, takers = 4;
    constexpr std::uintptr_t each = 200'000;
    auto jobs = std::make_unique<PageJobs>();
    std::vector<std::atomic<std::uint8_t>> seen(pushers * each);
    std::atomic<unsigned> pushing{pushers};
    std::atomic<std::uint64_t> refused{0};
    std::vector<std::thread> threads;
    for (unsigned p = 0; p < pushers; ++p)
        threads.emplace_back([&, p] {
            for (std::uintptr_t i = 0; i < each; ++i) {
                // Numbers are unique across pushers and index seen directly: pusher 2 at i = 5
                // gives 400005.
                const std::uintptr_t job = p * each + i;
                // A refused job is given again once a taker made room.
                while (!jobs->push({job, job + 1})) refused.fetch_add(1, std::memory_order_relaxed);
            }
            pushing.fetch_sub(1);
        });
    for (unsigned t = 0; t < takers; ++t)
        threads.emplace_back([&] {
            for (;;) {
                // Must be read before pop(). Once no pusher is left, an empty ring stays empty and
                // the taker may leave; read afterwards, a job pushed between the failed pop() and
                // the load could be left behind and counted as missing.
                const bool last_look = pushing.load() == 0;
                if (const auto pages = jobs->pop()) {
                    ASSERT_EQ(pages->to, pages->from + 1) << "a job read half-written";
                    seen[pages->from].fetch_add(1, std::memory_order_relaxed);
                } else if (last_look) {
                    return;
                }
            }
        });
    for (auto& t : threads) t.join();
    std::size_t missing = 0, twice = 0;
    for (const auto& s : seen) {
        missing += s.load() == 0;
        twice += s.load() > 1;
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(twice, 0u);
    EXPECT_FALSE(jobs->pop());
}

}  // namespace
}  // namespace pennon_navigator::page_jobs_test
