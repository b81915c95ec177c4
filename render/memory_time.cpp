/*
 * Measures the span between two instants and sleeps until a deadline on the clock that now()
 * reads; a start at or after the end counts as zero, since a negative count would become huge as
 * an unsigned number.
 */
#include "render/memory_time.hpp"

#include <algorithm>
#include <thread>

namespace pennon_render::memory_time {

std::uint64_t whole_seconds(Instant since, Instant now) noexcept {
    if (now <= since) return 0;
    // Truncates: 1999 ms counts as 1 second.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now - since).count());
}

std::uint64_t millis(Instant since, Instant now) noexcept {
    if (now <= since) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
}

double seconds(Instant since, Instant now) noexcept {
    if (now <= since) return 0.0;
    return std::chrono::duration<double>(now - since).count();
}

// The clock is read once here, so the deadline stays fixed through the naps.
void sleep_for(Duration span) { sleep_until(now() + span); }

void sleep_until(Instant deadline) {
    for (;;) {
        Instant t = now();
        if (t >= deadline) return;
        // Short naps: a manual clock can jump past the deadline at any time.
        std::this_thread::sleep_for(std::min<Duration>(deadline - t, std::chrono::milliseconds(5)));
    }
}

}  // namespace pennon_render::memory_time
