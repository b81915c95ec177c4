#pragma once
// Wakers: how a pending future asks to be polled again. A waker names a task
// and the sink that schedules it; waking from any thread posts the task's id to
// the sink, and the sink's owner polls the task on its own thread.
#include <cstdint>
#include <memory>

namespace pennon {

using TaskId = std::uint64_t;

class WakeSink {
public:
    virtual ~WakeSink() = default;
    // Called from any thread; must not poll anything itself.
    virtual void post(TaskId task) = 0;
};

class Waker {
public:
    // A waker that wakes nothing (for polling a future just to see whether it's ready).
    Waker() = default;
    Waker(std::shared_ptr<WakeSink> sink, TaskId task) : sink_(std::move(sink)), task_(task) {}

    void wake() const {
        if (sink_) sink_->post(task_);
    }
    // Whether both wake the same task, so a future can skip replacing its waker.
    bool will_wake(const Waker& other) const { return sink_ == other.sink_ && task_ == other.task_; }
    TaskId task() const { return task_; }

private:
    std::shared_ptr<WakeSink> sink_;
    TaskId task_ = 0;
};

}  // namespace pennon
