/*
 * Lets futures wait for a deadline: a pending Sleep puts its deadline and waker into one table
 * shared by the whole process, and a single asio timer is armed for the earliest entry. When the
 * timer fires, or wake_due_timers() is called, the due wakers are called and their owners poll
 * again. Only that poll, or the destruction of the Sleep, removes the entry.
 */
#include "frontend-utils/navigator/timers.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <map>
#include <mutex>
#include <vector>

#include "frontend-utils/navigator/runtime.hpp"

namespace pennon_navigator {
namespace {

using pennon_platform::Instant;

struct Waiter {
    Instant deadline;
    pennon::Waker waker;
};

// mutex_ guards all the fields, the asio timer included, since tasks and the runtime's threads
// both come here. Ids start at 1, which leaves 0 free to mean "not registered" in Sleep.
class TimerTable {
public:
    std::uint64_t add(Instant deadline, pennon::Waker waker) {
        std::lock_guard lock(mutex_);
        const std::uint64_t id = next_++;
        waiters_.emplace(id, Waiter{deadline, std::move(waker)});
        arm_locked();
        return id;
    }
    void update(std::uint64_t id, const pennon::Waker& waker) {
        std::lock_guard lock(mutex_);
        auto it = waiters_.find(id);
        // A future may be polled by another task than before, so the latest waker has to replace
        // the old one. An id that is gone is ignored.
        if (it != waiters_.end() && !it->second.waker.will_wake(waker)) it->second.waker = waker;
    }
    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        waiters_.erase(id);
    }
    void wake_due() {
        // Wakers are copied under the lock and called after it: a woken task may poll or drop a
        // Sleep, which locks the same mutex again.
        std::vector<pennon::Waker> due;
        {
            std::lock_guard lock(mutex_);
            const Instant now = pennon_platform::now();
            for (auto& [id, w] : waiters_)
                if (w.deadline <= now) due.push_back(w.waker);
            // Due entries are still in the table here, so the timer is set 1 ms ahead and wakes
            // them again until their owners have polled.
            arm_locked();
        }
        for (auto& w : due) w.wake();
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return waiters_.size();
    }

private:
    // The real timer goes off at the earliest deadline (at least 1 ms away, so
    // a frozen ManualClock never makes it spin).
    void arm_locked() {
        if (waiters_.empty()) return;
        Instant earliest = Instant::max();
        for (auto& [id, w] : waiters_) earliest = std::min(earliest, w.deadline);
        auto wait = earliest - pennon_platform::now();
        if (wait < std::chrono::milliseconds(1)) wait = std::chrono::milliseconds(1);
        // The wait is measured on the program's clock but added to steady_clock, which the asio
        // timer runs on.
        const auto when = std::chrono::steady_clock::now() + wait;
        // An earlier alarm is good enough. Armed for 50 ms, a new deadline at 80 ms changes
        // nothing, as the firing at 50 arms again; one at 20 ms replaces it.
        if (armed_ && armed_at_ <= when) return;
        armed_ = true;
        armed_at_ = when;
        // Moving the expiry cancels the pending wait. Its handler then gets an error and returns
        // without touching armed_, which now belongs to the new wait.
        timer_.expires_at(when);
        timer_.async_wait([this](const boost::system::error_code& ec) {
            if (ec) return;
            {
                std::lock_guard lock(mutex_);
                armed_ = false;
            }
            wake_due();
        });
    }

    std::mutex mutex_;
    std::map<std::uint64_t, Waiter> waiters_;
    std::uint64_t next_ = 1;
    boost::asio::steady_timer timer_{runtime()};
    bool armed_ = false;
    std::chrono::steady_clock::time_point armed_at_{};
};

TimerTable& table() {
    // Never destroyed: the runtime's threads may still touch it at exit.
    static TimerTable* t = new TimerTable();
    return *t;
}

}  // namespace

// The source's id becomes 0, so that only the new object removes the entry.
Sleep::Sleep(Sleep&& other) noexcept : deadline_(other.deadline_), id_(std::exchange(other.id_, 0)) {}

Sleep::~Sleep() {
    if (id_ != 0) table().remove(id_);
}

// The clock decides, not the wake-up: a poll that comes too early just registers again or
// refreshes the waker. Once ready, id_ is back to 0 and the destructor has nothing to remove.
pennon::Poll<void> Sleep::poll(const pennon::Waker& waker) {
    if (pennon_platform::now() >= deadline_) {
        if (id_ != 0) table().remove(std::exchange(id_, 0));
        return pennon::Poll<void>::ready();
    }
    if (id_ == 0) id_ = table().add(deadline_, waker);
    else table().update(id_, waker);
    return pennon::pending;
}

void wake_due_timers() { table().wake_due(); }

std::size_t live_timers() { return table().size(); }

}  // namespace pennon_navigator
