#pragma once
// The program's monotonic clock. Every time-driven rule reads it, so that tests
// can put a ManualClock in its place and run minutes of rules in milliseconds.
#include <chrono>
#include <cstdint>

namespace pennon_platform {

struct MonotonicClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;

    // The system's monotonic time, or the installed ManualClock's. Thread-safe;
    // one relaxed atomic load more than the system clock when none is installed.
    static time_point now() noexcept;
};

using Instant = MonotonicClock::time_point;
using Duration = MonotonicClock::duration;

inline Instant now() noexcept { return MonotonicClock::now(); }

// The system's monotonic time, whether a ManualClock is installed or not: for
// limits on real time spent, which a test clock must not stop.
Instant system_now() noexcept;

// The wall clock that dates read: the system's, or while a ManualClock is
// installed the system's at its creation moved on with the manual clock, so
// that `new Date()` and the timers keep one time.
std::chrono::system_clock::time_point wall_now() noexcept;

// Test-only: while alive, replaces the process-wide clock with a manual one that
// moves only when advanced. It starts at the real time of its creation, so time
// points taken before stay comparable. One created inside another's lifetime
// shares its time; when the inner one goes, the outer one carries on from the
// time reached. When the last one goes the system clock is back (times taken from
// an advanced manual clock may then lie in the future). Advancing is thread-safe.
class ManualClock {
public:
    ManualClock();
    explicit ManualClock(Instant start);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Moves time forward; a negative step is ignored (the clock is monotonic).
    void advance(Duration step) noexcept;
    // Moves time forward to `to`; an earlier instant is ignored.
    void advance_to(Instant to) noexcept;
    Instant now() const noexcept;

private:
    bool previous_active_;
};

}  // namespace pennon_platform
