/*
 * Runs queued jobs on one worker thread, with a single mutex guarding the queue, the closed flag
 * and the counts. send queues a job, run takes it out and calls it with the lock released, and
 * wait_idle sleeps until the count of unfinished jobs is zero. One condition variable serves
 * worker and waiters alike, so changes are announced with notify_all.
 */
#include "render/gpu/submit_thread.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"

namespace pennon_render_gpu {

std::unique_ptr<SubmitThread> SubmitThread::start() {
    std::unique_ptr<SubmitThread> thread(new SubmitThread());
    try {
        // The raw pointer stays valid because the destructor joins the thread before the members
        // go away.
        thread->thread_ = std::thread([t = thread.get()] {
            // A name the system refuses is no reason not to run.
            if (auto named = pennon_platform::set_current_thread_name(kSubmitThreadName); !named)
                PENNON_DEBUG("pennon_render_gpu", "The submit thread keeps its name: {}", named.error());
            t->run();
        });
    } catch (const std::system_error& e) {
        PENNON_WARN("pennon_render_gpu", "Frames are sent from the main thread: no thread for them ({})", e.what());
        return nullptr;
    }
    return thread;
}

SubmitThread::~SubmitThread() { stop(); }

void SubmitThread::stop() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SubmitThread::run() {
    for (;;) {
        std::pair<SubmitJob, bool> job;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return closed_ || !jobs_.empty(); });
            // An empty queue here means closed_ is set, so stop still lets queued jobs finish.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.first();
        // Destroys what the job captured before it stops counting as in flight.
        job.first = nullptr;
        {
            std::lock_guard guard(lock_);
            --in_flight_;
            if (job.second) --presents_;
        }
        changed_.notify_all();
    }
}

std::expected<void, SubmitJob> SubmitThread::send(SubmitJob job, bool presents) {
    {
        std::lock_guard guard(lock_);
        if (!closed_) {
            ++in_flight_;
            if (presents) ++presents_;
            jobs_.emplace_back(std::move(job), presents);
            changed_.notify_all();
            return {};
        }
    }
    // The job was not moved from and no count was touched.
    return std::unexpected(std::move(job));
}

bool SubmitThread::wait_idle(std::chrono::nanoseconds limit) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return in_flight_ == 0; });
}

std::uint32_t SubmitThread::in_flight() const {
    std::lock_guard guard(lock_);
    return in_flight_;
}

}  // namespace pennon_render_gpu
