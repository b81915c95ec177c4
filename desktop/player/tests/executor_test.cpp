#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>

#include "desktop/event_loop.hpp"
#include "desktop/player/executor.hpp"

namespace pennon_player::executor_test {
namespace {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::PennonEvent;

// Pending until opened; keeps the last waker and counts its polls.
struct Gate {
    bool open = false;
    bool wake_in_poll = false;
    int polls = 0;
    pennon::Waker waker;
    pennon::Poll<void> poll(const pennon::Waker& w) {
        ++polls;
        if (open) return pennon::Poll<void>::ready();
        waker = w;
        if (std::exchange(wake_in_poll, false)) w.wake();
        return pennon::pending;
    }
};

// Notes the thread its coroutine frame is dropped on.
struct DropWitness {
    std::shared_ptr<std::thread::id> where;
    ~DropWitness() {
        if (where) *where = std::this_thread::get_id();
    }
};

pennon::Future<LoadResult> behind(std::shared_ptr<Gate> gate, std::shared_ptr<int> runs,
                                  std::shared_ptr<std::thread::id> dropped_on = nullptr) {
    DropWitness witness{std::move(dropped_on)};
    ++*runs;
    co_await *gate;
    co_return LoadResult{};
}

pennon::Future<LoadResult> failing() { co_return std::unexpected(LoadError(LoadError::Kind::IoError, "gone")); }

std::size_t pending_events(EventQueue& q) {
    std::size_t n = 0;
    while (q.try_take()) ++n;
    return n;
}

bool any(PlayerId) { return true; }

TEST(TaskPool, FirstPollComesAfterSpawnFromThePostedEvent) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    auto gate = std::make_shared<Gate>();
    gate->open = true;
    auto runs = std::make_shared<int>(0);
    pool.spawn(0, behind(gate, runs));
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(pending_events(*queue), 1u);
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(gate->polls, 1);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.run_scheduled(any), 0u);
}

TEST(TaskPool, WakesBeforeThePollPostOnceAndAWakeDuringItPostsAgain) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    auto gate = std::make_shared<Gate>();
    auto runs = std::make_shared<int>(0);
    pool.spawn(7, behind(gate, runs));
    pool.run_scheduled(any);
    pending_events(*queue);
    ASSERT_EQ(gate->polls, 1);
    // Three wake-ups from another thread before the main thread looks.
    std::thread([&] {
        for (int i = 0; i < 3; ++i) gate->waker.wake();
    }).join();
    EXPECT_EQ(pending_events(*queue), 1u);
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(gate->polls, 2);
    // A wake that lands while the task is being polled schedules it once more.
    gate->wake_in_poll = true;
    gate->waker.wake();
    EXPECT_EQ(pending_events(*queue), 1u);
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(pending_events(*queue), 1u);
    gate->open = true;
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(gate->polls, 4);
    EXPECT_EQ(pool.size(), 0u);
}

// A task spawned by another's poll (a load's complete event starting the next
// load) is polled in the same pass over the pool, with no event left to turn
// the loop again for nothing; one that wakes itself at every poll is polled
// once a round and left for the next turn after that, with one event.
TEST(TaskPool, TasksTheirPollsSpawnOrWakeRunInTheSameSettling) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    auto second = std::make_shared<Gate>();
    second->open = true;
    auto runs = std::make_shared<int>(0);
    struct Spawner {
        TaskPool* pool;
        std::shared_ptr<Gate> second;
        std::shared_ptr<int> runs;
        pennon::Poll<void> poll(const pennon::Waker&) {
            pool->spawn(0, behind(second, runs));
            return pennon::Poll<void>::ready();
        }
    };
    auto first = [](Spawner s) -> pennon::Future<LoadResult> {
        co_await s;
        co_return LoadResult{};
    };
    pool.spawn(0, first(Spawner{&pool, second, runs}));
    EXPECT_EQ(pending_events(*queue), 1u);
    EXPECT_EQ(pool.run_settled(any, 4), 2u);
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(second->polls, 1);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pending_events(*queue), 0u);

    struct Restless {
        std::shared_ptr<int> polls;
        pennon::Poll<void> poll(const pennon::Waker& w) {
            ++*polls;
            w.wake();
            return pennon::pending;
        }
    };
    auto polls = std::make_shared<int>(0);
    auto restless = [](Restless r) -> pennon::Future<LoadResult> {
        co_await r;
        co_return LoadResult{};
    };
    pool.spawn(0, restless(Restless{polls}));
    pending_events(*queue);
    EXPECT_EQ(pool.run_settled(any, 3), 3u);
    EXPECT_EQ(*polls, 3);
    // Its last wake waits for the next turn, which its one event brings.
    EXPECT_EQ(pending_events(*queue), 1u);
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(*polls, 4);
    // Outside a settling every wake posts its event again.
    EXPECT_EQ(pending_events(*queue), 1u);
}

TEST(TaskPool, TaskOfAGonePlayerIsDroppedUnpolled) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    auto gate = std::make_shared<Gate>();
    auto runs = std::make_shared<int>(0);
    pool.spawn(3, behind(gate, runs));
    EXPECT_EQ(pool.run_scheduled([](PlayerId id) { return id != 3; }), 0u);
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(pool.size(), 0u);
}

TEST(TaskPool, ALoadErrorEndsTheTask) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    pool.spawn(0, failing());
    EXPECT_EQ(pool.run_scheduled(any), 1u);
    EXPECT_EQ(pool.size(), 0u);
}

TEST(TaskPool, AWakeAfterTheLoopEndedParksTheTaskForTheMainThread) {
    auto queue = std::make_shared<EventQueue>();
    TaskPool pool{EventLoopProxy(queue)};
    auto gate = std::make_shared<Gate>();
    auto runs = std::make_shared<int>(0);
    auto dropped_on = std::make_shared<std::thread::id>();
    pool.spawn(0, behind(gate, runs, dropped_on));
    pool.run_scheduled(any);
    ASSERT_EQ(*runs, 1);
    queue.reset();  // the loop has ended
    std::thread([&] { gate->waker.wake(); }).join();
    // Neither run nor dropped on the waking thread: the task waits for the main thread.
    EXPECT_EQ(pool.parked(), 1u);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(*dropped_on, std::thread::id());
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(pool.drop_parked(), 1u);
    EXPECT_EQ(*dropped_on, std::this_thread::get_id());
    EXPECT_EQ(pool.size(), 0u);
}

TEST(PlayerId, EachPlayerGetsTheNextNumber) {
    const PlayerId a = next_player_id();
    EXPECT_EQ(next_player_id(), a + 1);
    EXPECT_EQ(next_player_id(), a + 2);
}

}  // namespace
}  // namespace pennon_player::executor_test
