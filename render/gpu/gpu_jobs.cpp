/*
 * Counts the live GPU jobs under one mutex, so that a caller or the process exit can wait, for a
 * bounded time, until none is left.
 */
#include "render/gpu/gpu_jobs.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace pennon_render_gpu {

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::condition_variable& changed() {
    static std::condition_variable c;
    return c;
}
unsigned count = 0;
}  // namespace

namespace gpu_jobs {
std::atomic<bool> ENDING{false};

unsigned running() {
    std::lock_guard guard(lock());
    return count;
}

// Returns false if the limit passes while jobs still run.
bool wait_for_finish(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock());
    return changed().wait_for(guard, limit, [] { return count == 0; });
}

void wait_at_exit() {
    // Raised before the wait, so that jobs can see it while they are waited for.
    ENDING.store(true);
    wait_for_finish(std::chrono::milliseconds(500));
}
}  // namespace gpu_jobs

GpuJob GpuJob::start() {
    // Jobs run on detached threads: the process waits for them briefly when it exits.
    static const bool registered = [] { return std::atexit(gpu_jobs::wait_at_exit) == 0; }();
    (void)registered;
    GpuJob job;
    std::lock_guard guard(lock());
    ++count;
    job.counted_ = true;
    return job;
}

GpuJob::~GpuJob() {
    // A job that was never counted gives nothing back.
    if (!counted_) return;
    {
        std::lock_guard guard(lock());
        --count;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    changed().notify_all();
}

}  // namespace pennon_render_gpu
