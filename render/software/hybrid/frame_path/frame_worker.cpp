/*
 * Runs posted jobs one at a time, in order, on a thread started by the first post. Two counters
 * under one lock, posted and run, tell a waiter when nothing is left.
 */
#include "render/software/hybrid/frame_path/frame_worker.hpp"

#include <pthread.h>

#include "render/software/backend/pool.hpp"

namespace pennon_render_software::hybrid {

FrameWorker::~FrameWorker() {
    {
        std::lock_guard g(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void FrameWorker::post(std::move_only_function<void()> job) {
    {
        std::lock_guard g(lock_);
        jobs_.push_back(std::move(job));
        ++posted_;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void FrameWorker::wait_idle() {
    std::unique_lock g(lock_);
    // An empty queue wouldn't do as the test: the job being run has already been taken off it.
    idle_.wait(g, [this] { return ran_ == posted_; });
}

std::uint64_t FrameWorker::ran() const {
    std::lock_guard g(lock_);
    return ran_;
}

void FrameWorker::run() {
    pthread_setname_np(pthread_self(), "pennon-frame-wk");
    // Not the drawing thread: GPU copies dropped here are handed over.
    engine::RASTER_THREAD = true;
    std::unique_lock g(lock_);
    for (;;) {
        wake_.wait(g, [this] { return stop_ || !jobs_.empty(); });
        // Reached with an empty queue only when stopping, so jobs still queued are run before the
        // destructor's join returns.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        g.unlock();
        job();
        // What the job captured is freed here, outside the lock and before it is counted, so a
        // finished wait covers that too.
        job = nullptr;
        g.lock();
        ++ran_;
        if (ran_ == posted_) idle_.notify_all();
    }
}

}  // namespace pennon_render_software::hybrid
