#pragma once
// Time as the memory rules read it: the program's replaceable monotonic clock.
#include "platform/clock.hpp"

#include <cstdint>
#include <vector>

namespace pennon_memory::memory_time {

using pennon_platform::Duration;
using pennon_platform::Instant;

inline Instant now() noexcept { return pennon_platform::now(); }

// Whole seconds from `since` to `now`; 0 when the clock went back.
std::uint64_t whole_seconds(Instant since, Instant now) noexcept;

// Milliseconds from `since` to `now`; 0 when the clock went back.
std::uint64_t millis(Instant since, Instant now) noexcept;

// Seconds from `since` to `now` as a decimal; 0 when the clock went back.
double seconds(Instant since, Instant now) noexcept;

// Sleeps until the program's clock has moved `span` on. Wakes often enough to
// follow a test's manual clock.
void sleep_for(Duration span);

// Sleeps until the program's clock reads `deadline` or later.
void sleep_until(Instant deadline);

}  // namespace pennon_memory::memory_time

namespace pennon_memory::memory_time::testing {
// The deadlines of the threads now inside sleep_until, earliest first: a test
// sees that a thread waits for its manual clock before it moves the clock.
std::vector<Instant> sleepers();
}  // namespace pennon_memory::memory_time::testing
