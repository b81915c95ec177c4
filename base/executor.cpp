#include "base/executor.hpp"

#include "base/panic.hpp"

namespace pennon {

TaskId TaskSet::add(Future<void> future) {
    TaskId id = next_id_++;
    tasks_.emplace(id, std::move(future));
    sink_->post(id);
    return id;
}

void TaskSet::poll(TaskId id) {
    auto it = tasks_.find(id);
    if (it == tasks_.end()) return;
    Waker waker(sink_, id);
    bool done = true;
    try {
        done = it->second.poll(waker).is_ready();
    } catch (...) {
        tasks_.erase(id);
        throw;
    }
    // Look the task up again: the poll may have added tasks and moved the table.
    if (done) tasks_.erase(id);
}

struct LocalExecutor::Queue final : WakeSink {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<TaskId> ready;
    std::unordered_set<TaskId> scheduled;  // each task at most once in `ready`

    void post(TaskId task) override {
        {
            std::lock_guard lock(mutex);
            if (!scheduled.insert(task).second) return;
            ready.push_back(task);
        }
        posted.notify_one();
    }
};

LocalExecutor::LocalExecutor()
    : queue_(std::make_shared<Queue>()), tasks_(queue_), owner_(std::this_thread::get_id()) {}

// Tasks still pending are dropped here, on the owner's thread; wakers that
// outlive the executor post into a queue nobody reads.
LocalExecutor::~LocalExecutor() = default;

void LocalExecutor::check_thread() const {
    if (std::this_thread::get_id() != owner_)
        panic("A local executor was used from a thread other than the one that made it.");
}

void LocalExecutor::spawn(Future<void> future) {
    check_thread();
    tasks_.add(std::move(future));
}

std::size_t LocalExecutor::run_until_idle() {
    check_thread();
    std::size_t polls = 0;
    for (;;) {
        TaskId id;
        {
            std::lock_guard lock(queue_->mutex);
            if (queue_->ready.empty()) return polls;
            id = queue_->ready.front();
            queue_->ready.pop_front();
            // A wake during the poll schedules the task again.
            queue_->scheduled.erase(id);
        }
        tasks_.poll(id);
        ++polls;
    }
}

bool LocalExecutor::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    check_thread();
    // Real time on purpose: this waits for other threads, which a test's manual
    // clock doesn't move.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        run_until_idle();
        if (done()) return true;
        std::unique_lock lock(queue_->mutex);
        if (!queue_->posted.wait_until(lock, deadline, [&] { return !queue_->ready.empty(); })) return done();
    }
}

}  // namespace pennon
