#pragma once
// Polling a future to its end on the calling thread, which sleeps between
// wake-ups: for threads of their own that have nothing else to do (a dialog's
// task, a blocking read) and never on a thread that runs other tasks.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/waker.hpp"

namespace pennon {

// Wakes a thread that sleeps until a wake-up comes.
class BlockingWake final : public WakeSink {
public:
    void post(TaskId) override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        ready_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool woken_ = false;
};

// Polls until ready and gives what the poll took.
template <typename P>
auto block_on(P& pollable) {
    auto sink = std::make_shared<BlockingWake>();
    const Waker waker(sink, 1);
    for (;;) {
        auto polled = pollable.poll(waker);
        if (polled.is_ready()) return polled.take();
        sink->wait();
    }
}

}  // namespace pennon
