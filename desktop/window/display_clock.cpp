/*
 * A thread sleeps on a condition variable until the next point of a fixed time grid, then
 * publishes that refresh for readers that take no lock. The mutex guards only the stop and shown
 * flags, whose changes wake the thread early.
 */
#include "desktop/window/display_clock.hpp"

#include "platform/thread.hpp"

namespace pennon_window {

std::optional<Duration> refresh_of_hz(int hz) {
    if (hz <= 0) return std::nullopt;
    // Whole nanoseconds, rounded down: 60 Hz gives 16,666,666.
    return Duration(1'000'000'000 / hz);
}

DisplayClock::DisplayClock(Duration period, std::atomic<bool>* recheck) {
    // No thread starts, so running() is false and reading() stays empty.
    if (period.count() <= 0) return;
    thread_ = std::thread([this, period, recheck] { run(period, recheck); });
}

DisplayClock::~DisplayClock() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, or the thread could check the flag, miss the wake and leave join()
        // waiting.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DisplayClock::set_shown(bool shown) {
    {
        std::lock_guard lock(mutex_);
        shown_ = shown;
    }
    wake_.notify_all();
}

void DisplayClock::run(Duration period, std::atomic<bool>* recheck) {
    (void)pennon_platform::set_current_thread_name("display clock");
    // Refreshes on a fixed grid from the start, as the display's would be.
    const auto anchor = std::chrono::steady_clock::now();
    // The same start on the record's clock: waits use the steady anchor, published times this one.
    const Instant anchor_instant = pennon_platform::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!shown_) {
            wake_.wait(lock, [&] { return stop_ || shown_; });
            continue;
        }
        // The next refresh after now: a late wake skips the refreshes it missed.
        const std::int64_t k = (std::chrono::steady_clock::now() - anchor) / period + 1;
        // With a 16 ms period and 40 ms elapsed, k is 3 and the wait ends at 48 ms. True means a
        // stop or hide came first, so no refresh is recorded.
        if (wake_.wait_until(lock, anchor + period * k, [&] { return stop_ || !shown_; })) continue;
        if (recheck && std::chrono::steady_clock::now() - (anchor + period * k) > 4 * period)
            recheck->store(true, std::memory_order_relaxed);
        record_.write(anchor_instant + period * k, period);
    }
}

}  // namespace pennon_window
