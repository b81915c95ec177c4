/*
 * Splits a count of items into contiguous ranges and runs them on detached worker threads and the
 * calling thread together. One shared job is queued once for each helper wanted, and whoever holds
 * it claims range numbers from its atomic counter until they run out. The caller then waits until
 * every claimed range has finished.
 */
#include "render/gpu/work_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pennon_render_gpu::work_pool {

namespace {

// Held by shared_ptr because a worker may pop it after the caller has returned; it then finds no
// range left and does not call `run`, whose captures may be gone by then.
struct Job {
    std::function<void(std::size_t, std::size_t)> run;
    std::size_t count = 0, runs = 0;
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable done;
    std::size_t finished = 0;

    // Claims and runs ranges until none is left.
    void work() {
        for (;;) {
            const std::size_t r = next.fetch_add(1);
            if (r >= runs) return;
            // Ten items in 4 runs give 0-2, 2-5, 5-7 and 7-10, without gap or overlap.
            const std::size_t begin = count * r / runs, end = count * (r + 1) / runs;
            run(begin, end);
            // Counting under the lock keeps the notify from falling between the caller's test and
            // its sleep.
            std::lock_guard guard(lock);
            if (++finished == runs) done.notify_all();
        }
    }
};

class Pool {
public:
    Pool() : size_(std::max<std::size_t>(std::thread::hardware_concurrency(), 1)) {
        for (std::size_t i = 1; i < size_; ++i) std::thread([this] { loop(); }).detach();
    }
    std::size_t size() const { return size_; }
    void submit(const std::shared_ptr<Job>& job, std::size_t helpers) {
        {
            std::lock_guard guard(lock_);
            for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(job);
        }
        wake_.notify_all();
    }

private:
    void loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [&] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->work();
        }
    }
    std::size_t size_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
};

Pool& pool() {
    static Pool* p = new Pool();  // never ended: workers may outlive static destruction
    return *p;
}

}  // namespace

std::size_t threads() { return pool().size(); }

void parallel_runs(std::size_t count, const std::function<void(std::size_t, std::size_t)>& run) {
    if (count == 0) return;
    auto job = std::make_shared<Job>();
    job->run = run;
    job->count = count;
    job->runs = std::min(count, pool().size());
    if (job->runs > 1) pool().submit(job, job->runs - 1);
    // The caller claims ranges too, so the job ends even when every worker is busy.
    job->work();
    std::unique_lock guard(job->lock);
    job->done.wait(guard, [&] { return job->finished == job->runs; });
}

}  // namespace pennon_render_gpu::work_pool
