#pragma once
// The display clock: a thread that wakes at the display mode's refresh and
// writes the refresh's time and period into a record the tick reads. A display
// that reports no rate (Xvfb says 0 Hz) has no clock; then the present gate
// paces alone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "desktop/window/pacing.hpp"

namespace pennon_window {

// Written by the clock thread, read by the main thread: two words, the period
// written before the time, each read once.
class RefreshRecord {
public:
    void write(Instant refresh, Duration period) {
        period_ns_.store(period.count(), std::memory_order_relaxed);
        at_ns_.store(refresh.time_since_epoch().count(), std::memory_order_release);
    }
    RefreshReading read() const {
        const auto at = at_ns_.load(std::memory_order_acquire);
        return {Instant(Duration(at)), Duration(period_ns_.load(std::memory_order_relaxed))};
    }

private:
    std::atomic<std::int64_t> at_ns_{0};
    std::atomic<std::int64_t> period_ns_{0};
};

class DisplayClock {
public:
    // A clock ticking every `period`; none for a zero period. When its wakes
    // come late by several refreshes (the machine slept, the display changed)
    // it raises `recheck`: the display is asked again on the main thread, the
    // only thread that queries the window system.
    explicit DisplayClock(Duration period, std::atomic<bool>* recheck = nullptr);
    ~DisplayClock();
    DisplayClock(const DisplayClock&) = delete;
    DisplayClock& operator=(const DisplayClock&) = delete;

    bool running() const { return thread_.joinable(); }
    std::optional<RefreshReading> reading() const {
        if (!running()) return std::nullopt;
        return record_.read();
    }
    // The window's visibility: a hidden window's clock rests.
    void set_shown(bool shown);

private:
    void run(Duration period, std::atomic<bool>* recheck);

    RefreshRecord record_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool shown_ = true;
    std::thread thread_;
};

// The refresh interval of a display mode's rate; none for 0 Hz.
std::optional<Duration> refresh_of_hz(int hz);

}  // namespace pennon_window
