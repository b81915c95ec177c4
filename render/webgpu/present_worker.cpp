/*
 * Runs handed jobs one at a time on a thread that the first job starts. A one-job slot and two
 * flags, all under one lock, carry the state, and a single condition variable wakes both the
 * worker and those waiting on it.
 */
#include "render/webgpu/present_worker.hpp"

#include <pthread.h>

namespace pennon_webgpu {

void PresentWorker::hand(Job job) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !waiting_ && !running_; });
    waiting_ = std::move(job);
    stopping_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void PresentWorker::offer(Job job) {
    std::lock_guard guard(lock_);
    waiting_ = std::move(job);
    stopping_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void PresentWorker::wait_idle() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return !waiting_ && !running_; });
}

void PresentWorker::stop() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    thread_ = {};
}

void PresentWorker::run() {
    pthread_setname_np(pthread_self(), "window-present");
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return waiting_ || stopping_; });
        // A waiting job is taken even when stopping, so the thread exits only with the slot empty.
        if (!waiting_) return;
        Job job = std::move(*waiting_);
        waiting_.reset();
        running_ = true;
        // Unlocked while the job runs, so `offer` can fill the slot meanwhile; `running_` keeps
        // `hand` and `wait_idle` blocked.
        guard.unlock();
        job();
        guard.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace pennon_webgpu
