// The band thread pool: lazy start, lent jobs on named threads, exactly-once
// bands, faults handed to the lender, and each_on_bands.
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tests/capture.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/pool.hpp"

namespace pennon_render_software::engine::pool_test {
namespace {

using namespace std::chrono_literals;

// Threads that never run their body, so queued entries stay to be counted.
struct FakeStarts {
    // One entry per start that succeeded, in order, so its size is also the count that fail_after
    // is compared with.
    std::vector<std::string> names;
    std::size_t fail_after = SIZE_MAX;
    // The returned callable holds this object's address, so the FakeStarts must outlive the pool's
    // use of it; the tests declare it before the pool. The second argument, the thread's body, is
    // dropped. An empty optional means started, a string is the system's reason for refusing, and
    // a refused name isn't recorded.
    Pool::Starter starter() {
        return [this](const std::string& name, std::function<void()>) -> std::optional<std::string> {
            if (names.size() >= fail_after) return "Resource temporarily unavailable";
            names.push_back(name);
            return std::nullopt;
        };
    }
};

TEST(Pool, StartsLazilyAndQueuesOneEntryPerHelper) {
    FakeStarts starts;
    auto pool = std::make_unique<Pool>(starts.starter());  // no thread really starts
    EXPECT_EQ(pool->start(0), 0u);
    EXPECT_TRUE(starts.names.empty());

    auto job = std::make_shared<Lent>(10, [](std::size_t) {});
    // Lending to zero helpers must neither queue an entry nor start a thread; otherwise the counts
    // below would be off.
    pool->lend(job, 0);
    EXPECT_EQ(pool->queued(), 0u);
    pool->lend(job, 2);
    EXPECT_EQ(pool->queued(), 2u);
    // Nothing takes entries out here, so they add up to 2 + 3 = 5, while the threads only grow to
    // the largest number asked for, 3.
    pool->lend(job, 3);  // a third thread joins the two
    EXPECT_EQ(pool->queued(), 5u);
    EXPECT_EQ(starts.names, (std::vector<std::string>{"raster-band-1", "raster-band-2", "raster-band-3"}));
    // The result is limited to what was asked for: three threads exist, yet asking for 2 gives 2
    // and starts none.
    EXPECT_EQ(pool->start(2), 2u);
    EXPECT_EQ(starts.names.size(), 3u);
}

TEST(Pool, AFailedStartIsSaidOnceAndNotTriedAgain) {
    pennon::testing::ScopedCapture log;
    FakeStarts starts;
    starts.fail_after = 2;
    auto pool = std::make_unique<Pool>(starts.starter());  // no thread really starts
    // The first two starts succeed and the third is refused, so 5 wanted gives 2.
    EXPECT_EQ(pool->start(5), 2u);
    EXPECT_EQ(pool->start(1), 1u);
    starts.fail_after = SIZE_MAX;  // the system would allow it now
    // Still 2, though the starter would now accept: the earlier refusal ends further attempts,
    // which the unchanged name count confirms.
    EXPECT_EQ(pool->start(6), 2u);
    EXPECT_EQ(starts.names.size(), 2u);
    EXPECT_EQ(log->count_containing("Couldn't start a raster band thread, drawing without: "
                                    "Resource temporarily unavailable"),
              1u);
}

// Every band waits until `threads` different threads are inside a band, so the
// job can only finish with the band threads' help.
struct Meeting {
    std::mutex lock;
    std::condition_variable all_in;
    std::set<std::string> names;
    // Has no default: set it before the job is lent, as arrive() compares with it.
    std::size_t threads;
    bool timed_out = false;
    // The names form a set, so a thread arriving twice counts once. Whoever completes the set
    // wakes the others, and the wait releases the lock so that they can check it. The time limit
    // turns a missing thread into a failed expectation instead of a test that hangs.
    void arrive() {
        std::unique_lock guard(lock);
        names.insert(pennon_platform::current_thread_name());
        all_in.notify_all();
        if (!all_in.wait_for(guard, 10s, [&] { return names.size() >= threads; })) timed_out = true;
    }
};

TEST(Pool, LentJobsRunOnNamedBandThreadsAndTheLender) {
    // Real threads run here, so the pool is left alive instead of being owned by the test as in
    // the fake-start cases.
    auto* pool = new Pool();
    ASSERT_TRUE(pennon_platform::set_current_thread_name("lender").has_value());
    Meeting meeting;
    meeting.threads = 4;
    std::vector<std::atomic<int>> runs(64);
    auto job = std::make_shared<Lent>(runs.size(), [&](std::size_t i) {
        // A thread waiting in one of bands 0 to 3 can't take another, so these four bands need
        // four different threads: three helpers and the lender.
        if (i < 4) meeting.arrive();
        runs[i].fetch_add(1);
    });
    pool->lend(job, 3);
    job->work();
    // The job refers to locals of this test, so they may only be read, or go, once wait() has
    // returned.
    job->wait();
    EXPECT_FALSE(meeting.timed_out);
    EXPECT_EQ(meeting.names, (std::set<std::string>{"lender", "raster-band-1", "raster-band-2", "raster-band-3"}));
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST(Pool, ABandFaultReachesTheLenderAndTheThreadsLiveOn) {
    auto* pool = new Pool();
    std::vector<std::atomic<int>> runs(40);
    auto failing = std::make_shared<Lent>(runs.size(), [&](std::size_t i) {
        // Counted before the throw, so that the failing bands 4, 13, 22 and 31 are included in the
        // check for exactly one run.
        runs[i].fetch_add(1);
        if (i % 9 == 4) throw std::runtime_error("band " + std::to_string(i));
    });
    pool->lend(failing, 2);
    failing->work();
    // The fault comes out of wait(), not work(), and the counts below show that it didn't stop the
    // remaining bands.
    EXPECT_THROW(failing->wait(), std::runtime_error);
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;

    // The same two threads still take work.
    Meeting meeting;
    // Two helpers and the lender. Had a fault ended one of the helpers, the meeting would time
    // out.
    meeting.threads = 3;
    auto next = std::make_shared<Lent>(3, [&](std::size_t) { meeting.arrive(); });
    pool->lend(next, 2);
    next->work();
    next->wait();
    EXPECT_FALSE(meeting.timed_out);
    EXPECT_EQ(meeting.names.size(), 3u);
}

TEST(Pool, AThreadFindingEveryBandClaimedCallsNothing) {
    FakeStarts starts;
    auto pool = std::make_unique<Pool>(starts.starter());  // no thread really starts
    std::atomic<int> calls{0};
    auto job = std::make_shared<Lent>(5, [&](std::size_t) { calls.fetch_add(1); });
    pool->lend(job, 2);
    // The two queued entries have no thread to serve them, so the lender runs all five bands
    // itself.
    job->work();
    job->wait();
    job->work();  // as a band thread that comes late
    EXPECT_EQ(calls.load(), 5);
}

TEST(EachOnBands, RunsEachItemOnce) {
    const std::string self = pennon_platform::current_thread_name();
    {
        std::vector<std::string> threads;
        each_on_bands(std::vector<int>{7}, 3, [&](int v) {
            EXPECT_EQ(v, 7);
            // Pushed without a lock, which holds only while a single item stays on the calling
            // thread.
            threads.push_back(pennon_platform::current_thread_name());
        });
        EXPECT_EQ(threads, std::vector<std::string>{self});  // one item: the caller only
    }
    // With 0 threads wanted the items must still run, on the caller.
    for (std::size_t wanted : {0u, 1u, 3u}) {
        std::vector<std::string> items;
        for (int i = 0; i < 100; ++i)
            items.push_back(std::string(40, static_cast<char>('A' + i % 26)) + std::to_string(i));
        std::mutex lock;
        // A multiset shows both a lost item and one run twice. The number at the end keeps items
        // distinct: 0 and 26 share the letter A but end differently.
        std::multiset<std::string> seen;
        each_on_bands(items, wanted, [&](std::string s) {
            std::lock_guard guard(lock);
            seen.insert(std::move(s));
        });
        EXPECT_EQ(seen, std::multiset<std::string>(items.begin(), items.end())) << wanted;
    }
    // A fault in one item must reach the caller of each_on_bands.
    EXPECT_THROW(each_on_bands(std::vector<int>{1, 2, 3, 4}, 2,
                               [](int v) {
                                   if (v == 3) throw std::logic_error("item");
                               }),
                 std::logic_error);
}

}  // namespace
}  // namespace pennon_render_software::engine::pool_test
