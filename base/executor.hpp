#pragma once
// Executors run Future<void> tasks: spawn hands one over, and every wake-up of a
// task schedules one more poll of it on the executor's own thread.
#include "base/future.hpp"
#include "base/waker.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace pennon {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void spawn(Future<void> future) = 0;
};

// The tasks of one executor, for hosts that schedule polls their own way (the
// desktop posts a task-poll event to its event loop). Used from one thread only.
class TaskSet {
public:
    explicit TaskSet(std::shared_ptr<WakeSink> sink) : sink_(std::move(sink)) {}
    TaskSet(const TaskSet&) = delete;
    TaskSet& operator=(const TaskSet&) = delete;

    // Takes the task and posts its first poll. Ids are never reused.
    TaskId add(Future<void> future);
    // Polls the task once; a finished task is dropped. An unknown id (a task that
    // finished while a wake-up was on its way) is ignored. A panic out of the task
    // drops it and goes on to the caller.
    void poll(TaskId id);
    std::size_t size() const { return tasks_.size(); }

private:
    std::shared_ptr<WakeSink> sink_;
    std::unordered_map<TaskId, Future<void>> tasks_;
    TaskId next_id_ = 1;
};

// A single-threaded executor for tests and tools: the thread that makes it runs
// its tasks. Wakes may come from any thread.
class LocalExecutor final : public Executor {
public:
    LocalExecutor();
    ~LocalExecutor() override;

    void spawn(Future<void> future) override;

    // Polls scheduled tasks until none is scheduled. Gives the number of polls.
    std::size_t run_until_idle();
    // Runs tasks, waiting for wakes from other threads, until `done` holds (true)
    // or `timeout` of real time passes (false).
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    std::size_t live_tasks() const { return tasks_.size(); }

private:
    struct Queue;
    void check_thread() const;

    std::shared_ptr<Queue> queue_;
    TaskSet tasks_;
    std::thread::id owner_;
};

}  // namespace pennon
