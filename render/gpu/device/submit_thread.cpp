/*
 * Hands submission jobs to one worker thread and tracks when they and their GPU callbacks finish.
 * send queues a job under lock_; run takes it out and runs it unlocked, then registers the
 * callbacks that arrived meanwhile, lowers the counts and wakes the waiters on changed_. While
 * callbacks are pending, run also polls between jobs. After stop, send refuses and returns the
 * job.
 */
#include "render/gpu/device/submit_thread.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_render_gpu {

std::unique_ptr<SubmitThread> SubmitThread::start(SubmitHooks hooks) {
    std::unique_ptr<SubmitThread> thread(new SubmitThread());
    // The hooks go in before the thread starts, since run reads them without a lock.
    thread->hooks_ = std::move(hooks);
    try {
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

void SubmitThread::wait_until(std::unique_lock<std::mutex>& guard, pennon_platform::Instant deadline) {
    if (hooks_.wait_until) return hooks_.wait_until(guard, changed_, deadline);
    changed_.wait_for(guard, deadline - pennon_platform::now());
}

void SubmitThread::run() {
    // While callbacks are pending: the end of the last job, from which the device is polled.
    std::optional<pennon_platform::Instant> window;
    for (;;) {
        std::pair<SubmitJob, bool> job;
        {
            std::unique_lock guard(lock_);
            for (;;) {
                // Jobs are looked at before closed_, so those queued before stop still run.
                if (!jobs_.empty()) break;
                if (window && pennon_platform::now() - *window >= kPollWindow) window.reset();
                if (!window) {
                    if (closed_) return;
                    changed_.wait(guard, [&] { return closed_ || !jobs_.empty(); });
                    continue;
                }
                if (closed_) return;
                const auto deadline = pennon_platform::now() + kPollEvery;
                wait_until(guard, deadline);
                if (!jobs_.empty() || closed_ || pennon_platform::now() < deadline) continue;
                // Polled unlocked, so senders aren't held up and a callback that the poll runs can
                // take lock_ through add_done_callback.
                guard.unlock();
                const auto t0 = pennon_platform::now();
                const auto status = hooks_.poll ? hooks_.poll() : pennon_webgpu::PollStatus::QueueEmpty;
                waits::looks().note(t0, pennon_platform::now());
                guard.lock();
                if (status != pennon_webgpu::PollStatus::Complete || pending_->load() == 0) window.reset();
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.first();
        // Frees what the job captured before it stops counting, so wait_idle doesn't return while
        // this copy still holds it.
        job.first = nullptr;
        {
            // One lock covers registering and counting down: whoever sees in_flight_ at zero finds
            // these callbacks already handed over, and a later one takes the direct path in
            // add_done_callback.
            std::lock_guard guard(lock_);
            // Callbacks queued while the job ran follow its submission.
            for (auto& callback : queued_callbacks_)
                if (hooks_.register_done) hooks_.register_done(std::move(callback));
            queued_callbacks_.clear();
            --in_flight_;
            if (job.second) --presents_;
        }
        changed_.notify_all();
        if (pending_->load() > 0) window = pennon_platform::now();
        else window.reset();
    }
}

void SubmitThread::add_done_callback(std::function<void()> callback) {
    // Counted before registering, as the callback may run at once; counting down first would wrap
    // the unsigned counter.
    pending_->fetch_add(1);
    // Shares the counter instead of capturing this, so a callback can run after the SubmitThread
    // is gone.
    auto wrapped = [callback = std::move(callback), pending = pending_] {
        if (callback) callback();
        pending->fetch_sub(1);
    };
    {
        std::lock_guard guard(lock_);
        // Queuing needs a job still to finish, because run registers the queue only after one.
        if (in_flight_ > 0 && !closed_) {
            queued_callbacks_.push_back(std::move(wrapped));
            return;
        }
    }
    if (hooks_.register_done) hooks_.register_done(std::move(wrapped));
    else wrapped();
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
    return std::unexpected(std::move(job));
}

bool SubmitThread::wait_idle(std::chrono::nanoseconds limit) {
    std::unique_lock guard(lock_);
    // The predicate is tested again after each wake-up, since changed_ also signals new jobs and
    // stop.
    return changed_.wait_for(guard, limit, [&] { return in_flight_ == 0; });
}

bool SubmitThread::wait_presents(std::chrono::nanoseconds limit) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return presents_ == 0; });
}

std::uint32_t SubmitThread::in_flight() const {
    std::lock_guard guard(lock_);
    return in_flight_;
}

}  // namespace pennon_render_gpu
