#pragma once
// Waiting for an instant of the program's monotonic clock (platform/clock),
// so that tests drive every time limit with a ManualClock. Deadlines wake
// their waiters from the runtime's timer on real clocks; after moving a
// ManualClock a test calls wake_due_timers().
#include <cstdint>

#include "base/future.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator {

// Ready once the clock has reached the deadline.
class Sleep {
public:
    explicit Sleep(pennon_platform::Instant deadline) : deadline_(deadline) {}
    Sleep(Sleep&& other) noexcept;
    Sleep& operator=(Sleep&&) = delete;
    Sleep(const Sleep&) = delete;
    ~Sleep();

    pennon::Poll<void> poll(const pennon::Waker& waker);
    pennon_platform::Instant deadline() const { return deadline_; }

private:
    pennon_platform::Instant deadline_;
    std::uint64_t id_ = 0;
};

// Wakes every waiter whose deadline the clock has reached.
void wake_due_timers();
// Waiters still registered (for tests).
std::size_t live_timers();

}  // namespace pennon_navigator
