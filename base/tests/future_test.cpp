/*
 * Drives futures by hand and through LocalExecutor to pin down when coroutine bodies run, what
 * wakes them and when their frames die. A future does nothing until it is polled; a poll that ends
 * pending leaves its waker with the oneshot receiver it waits on, and sending a value or dropping
 * the sender wakes it. CountingSink counts those wakes without an executor, and Tracked counts the
 * objects alive in frames. The executor tests add the thread and lifetime rules of spawned tasks.
 */
#include "base/future.hpp"
#include "base/executor.hpp"
#include "base/oneshot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace pennon::future_test {
namespace {

// Counts the live instances, to see coroutine frames being destroyed.
struct Tracked {
    // Shared by the whole process, so a test that checks it sets it to 0 first.
    static inline std::atomic<int> alive{0};
    Tracked() { ++alive; }
    // Declaring the copy constructor suppresses the implicit move, so a move counts as a new
    // instance too, balanced by its own destructor.
    Tracked(const Tracked&) { ++alive; }
    ~Tracked() { --alive; }
};

// A waker whose wakes are counted (no executor).
struct CountingSink : WakeSink {
    std::atomic<int> posts{0};
    void post(TaskId) override { ++posts; }
};

Future<int> immediate(int v) { co_return v; }

// Taken by value, inner lives in this coroutine's frame, so destroying the outer future destroys
// the chain beneath it.
Future<int> add_one(Future<int> inner) {
    int v = co_await inner;
    co_return v + 1;
}

TEST(Future, NothingRunsUntilPolled) {
    bool ran = false;
    // Coroutine lambdas take what they need as parameters: a capture would live
    // in the closure, which is gone once the call expression ends.
    auto f = [](bool* ran) -> Future<int> {
        *ran = true;
        co_return 3;
    }(&ran);
    EXPECT_FALSE(ran);
    auto p = f.poll(Waker());
    EXPECT_TRUE(ran);
    ASSERT_TRUE(p.is_ready());
    EXPECT_EQ(p.take(), 3);
}

TEST(Future, ReadyChainCompletesInOnePoll) {
    // 1 + 1 + 1 = 3: as the innermost future is ready at once, both co_awaits go straight through
    // in the same poll.
    auto f = add_one(add_one(immediate(1)));
    auto p = f.poll(Waker());
    ASSERT_TRUE(p.is_ready());
    EXPECT_EQ(p.take(), 3);
}

Future<std::string> innermost(Receiver<std::string> rx, int* polls_seen) {
    Tracked t;
    auto v = co_await rx;
    // Reached once the receiver has answered, so polls that stay pending add nothing here.
    ++*polls_seen;
    co_return v ? *v : std::string("canceled");
}
Future<std::string> middle(Future<std::string> f) {
    Tracked t;
    std::string s = co_await f;
    co_return "<" + s + ">";
}
Future<std::size_t> outer(Future<std::string> f) {
    Tracked t;
    std::string s = co_await f;
    co_return s.size();
}

TEST(Future, NestedChainWaitsAndWakes) {
    auto sink = std::make_shared<CountingSink>();
    Waker waker(sink, 1);
    auto [tx, rx] = oneshot<std::string>();
    int resumed = 0;
    auto f = outer(middle(innermost(std::move(rx), &resumed)));
    EXPECT_TRUE(f.poll(waker).is_pending());
    EXPECT_TRUE(f.poll(waker).is_pending()) << "polling again without a value stays pending";
    EXPECT_EQ(sink->posts.load(), 0);
    EXPECT_EQ(resumed, 0);
    std::move(tx).send("abc");
    EXPECT_EQ(sink->posts.load(), 1) << "sending wakes the waker of the last poll";
    auto p = f.poll(waker);
    ASSERT_TRUE(p.is_ready());
    // middle turns "abc" into "<abc>", and outer gives its length, 5.
    EXPECT_EQ(p.take(), 5u);
    EXPECT_EQ(resumed, 1);
}

TEST(Future, DeepChain) {
    auto sink = std::make_shared<CountingSink>();
    auto [tx, rx] = oneshot<int>();
    auto leaf = [](Receiver<int> r) -> Future<int> { co_return (co_await r).value_or(-1); }(std::move(rx));
    Future<int> f = std::move(leaf);
    // Each round wraps the chain in one more frame, so a poll has to get through 500 of them and
    // the 0 sent at the bottom comes out as 500.
    for (int i = 0; i < 500; ++i) f = add_one(std::move(f));
    EXPECT_TRUE(f.poll(Waker(sink, 1)).is_pending());
    std::move(tx).send(0);
    auto p = f.poll(Waker(sink, 1));
    ASSERT_TRUE(p.is_ready());
    EXPECT_EQ(p.take(), 500);
}

TEST(Future, DroppedFutureDestroysEveryFrame) {
    Tracked::alive = 0;
    auto [tx, rx] = oneshot<std::string>();
    int resumed = 0;
    {
        auto f = outer(middle(innermost(std::move(rx), &resumed)));
        EXPECT_TRUE(f.poll(Waker()).is_pending());
        // One Tracked for each of the three frames: every body ran past its first line before the
        // innermost suspended.
        EXPECT_EQ(Tracked::alive.load(), 3);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
    // The receiver went with the frames; a late send finds nobody and is harmless.
    std::move(tx).send("late");
    EXPECT_EQ(resumed, 0);
    {
        // The argument goes into the coroutine's frame at the call, before any poll. The
        // temporaries are gone when the statement ends, which leaves the one instance in the
        // frame, and dropping the unpolled future must destroy that too.
        auto never_polled = [](Tracked) -> Future<void> { co_return; }(Tracked{});
        EXPECT_EQ(Tracked::alive.load(), 1);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
}

TEST(Future, DroppedSenderCancels) {
    auto [tx, rx] = oneshot<int>();
    auto f = [](Receiver<int> r) -> Future<bool> {
        auto v = co_await r;
        co_return !v.has_value();
    }(std::move(rx));
    auto sink = std::make_shared<CountingSink>();
    EXPECT_TRUE(f.poll(Waker(sink, 1)).is_pending());
    { auto gone = std::move(tx); }
    // Dropping the sender counts as an answer: it wakes the task, whose next poll gets none
    // instead of waiting for a value that can't come.
    EXPECT_EQ(sink->posts.load(), 1);
    auto p = f.poll(Waker(sink, 1));
    ASSERT_TRUE(p.is_ready());
    EXPECT_TRUE(p.take());
}

TEST(Future, PanicInsideComesOutOfPoll) {
    auto f = []() -> Future<int> {
        panic("broken invariant");
        // Not reached, yet needed: co_return makes the lambda a coroutine, so the panic happens in
        // the first poll and not in the call that creates the future.
        co_return 1;
    }();
    EXPECT_THROW((void)f.poll(Waker()), Panic);
    EXPECT_THROW((void)f.poll(Waker()), Panic) << "a finished future refuses further polls";
}

TEST(Future, PollAfterCompletionPanics) {
    auto f = immediate(1);
    ASSERT_TRUE(f.poll(Waker()).is_ready());
    EXPECT_THROW((void)f.poll(Waker()), Panic);
}

TEST(Executor, WakeFromAnotherThreadPollsOnTheOwnerThread) {
    LocalExecutor executor;
    auto owner = std::this_thread::get_id();
    auto [tx, rx] = oneshot<int>();
    std::thread::id resumed_on;
    std::thread::id sent_from;
    int polls = 0;
    int got = 0;
    bool done = false;
    executor.spawn([](Receiver<int> r, int* polls, int* got, std::thread::id* on, bool* done) -> Future<void> {
        ++*polls;
        auto v = co_await r;
        *on = std::this_thread::get_id();
        *got = v.value_or(-1);
        *done = true;
    }(std::move(rx), &polls, &got, &resumed_on, &done));
    // Runs the task up to its co_await, so that the send from the other thread finds it suspended.
    executor.run_until_idle();
    EXPECT_FALSE(done);
    std::thread sender([tx = std::move(tx), &sent_from]() mutable {
        sent_from = std::this_thread::get_id();
        std::move(tx).send(42);
    });
    EXPECT_TRUE(executor.run_until([&] { return done; }));
    sender.join();
    EXPECT_EQ(got, 42);
    EXPECT_EQ(resumed_on, owner);
    EXPECT_NE(sent_from, owner);
    // Counted at the top of the body, so 1 shows that the wake resumed the coroutine and didn't
    // start it again.
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(executor.live_tasks(), 0u);
}

// Wakes itself a number of times, counting its polls.
struct YieldTimes {
    int left;
    int* polls;
    Poll<void> poll(const Waker& w) {
        ++*polls;
        // With left = 3, polls 1 to 3 see 3, 2 and 1 and wake themselves; poll 4 sees 0 and is
        // ready.
        if (left-- == 0) return Poll<void>::ready();
        w.wake();
        w.wake();  // twice: still one more poll
        return pending;
    }
};

TEST(Executor, RepeatedWakesScheduleOnePoll) {
    LocalExecutor executor;
    int polls = 0;
    executor.spawn([](int* polls) -> Future<void> { co_await YieldTimes{3, polls}; }(&polls));
    std::size_t task_polls = executor.run_until_idle();
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(task_polls, 4u);
    EXPECT_EQ(executor.live_tasks(), 0u);
}

TEST(Executor, TasksSpawnTasks) {
    LocalExecutor executor;
    int finished = 0;
    executor.spawn([](LocalExecutor* ex, int* finished) -> Future<void> {
        // These tasks are spawned while the executor is polling their parent; run_until_idle has
        // to pick them up in the same run. Three children and the parent make 4.
        for (int i = 0; i < 3; ++i)
            ex->spawn([](int* finished) -> Future<void> {
                ++*finished;
                co_return;
            }(finished));
        ++*finished;
        co_return;
    }(&executor, &finished));
    executor.run_until_idle();
    EXPECT_EQ(finished, 4);
}

TEST(Executor, RunUntilGivesUp) {
    LocalExecutor executor;
    // tx stays in scope without sending. Were it dropped, the receive would be canceled and the
    // task would finish instead of staying live.
    auto [tx, rx] = oneshot<int>();
    executor.spawn([](Receiver<int> r) -> Future<void> { (void)co_await r; }(std::move(rx)));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(executor.run_until([] { return false; }, std::chrono::milliseconds(30)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(executor.live_tasks(), 1u);
}

TEST(Executor, PanickingTaskIsDroppedAndReported) {
    LocalExecutor executor;
    executor.spawn([]() -> Future<void> {
        panic("task failed");
        co_return;
    }());
    EXPECT_THROW(executor.run_until_idle(), Panic);
    // The panic leaves run_until_idle, but the task is already removed, so a later run can't poll
    // a finished future.
    EXPECT_EQ(executor.live_tasks(), 0u);
}

TEST(Executor, DroppingTheExecutorDropsPendingTasks) {
    Tracked::alive = 0;
    auto [tx, rx] = oneshot<int>();
    {
        LocalExecutor executor;
        executor.spawn([](Receiver<int> r) -> Future<void> {
            Tracked t;
            (void)co_await r;
        }(std::move(rx)));
        executor.run_until_idle();
        EXPECT_EQ(Tracked::alive.load(), 1);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
    // A wake after the executor is gone goes nowhere.
    std::thread([tx = std::move(tx)]() mutable { std::move(tx).send(1); }).join();
}

TEST(Executor, UseFromAnotherThreadPanics) {
    LocalExecutor executor;
    bool panicked = false;
    std::thread([&] {
        // The panic has to be caught on this thread, as an exception that leaves a thread's
        // function ends the process.
        try {
            executor.run_until_idle();
        } catch (const Panic&) {
            panicked = true;
        }
    }).join();
    EXPECT_TRUE(panicked);
}

}  // namespace
}  // namespace pennon::future_test
