#include "platform/clock.hpp"

#include <atomic>
#include <ctime>

namespace pennon_platform {

namespace {

// Plain atomics rather than a pointer to the ManualClock: a reader racing with a
// ManualClock's destruction then reads a stale time, never freed memory.
std::atomic<bool> manual_active{false};
std::atomic<std::int64_t> manual_ns{0};
// The wall time and the manual time when the outermost ManualClock came.
std::atomic<std::int64_t> wall_anchor_ns{0};
std::atomic<std::int64_t> manual_anchor_ns{0};

std::int64_t system_ns() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

MonotonicClock::time_point MonotonicClock::now() noexcept {
    if (manual_active.load(std::memory_order_relaxed)) [[unlikely]]
        return time_point(duration(manual_ns.load(std::memory_order_acquire)));
    return time_point(duration(system_ns()));
}

Instant system_now() noexcept { return Instant(Duration(system_ns())); }

std::chrono::system_clock::time_point wall_now() noexcept {
    if (!manual_active.load(std::memory_order_relaxed)) [[likely]]
        return std::chrono::system_clock::now();
    const std::int64_t moved =
        manual_ns.load(std::memory_order_acquire) - manual_anchor_ns.load(std::memory_order_acquire);
    const std::int64_t ns = wall_anchor_ns.load(std::memory_order_acquire) + moved;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
}

ManualClock::ManualClock() : ManualClock(MonotonicClock::now()) {}

ManualClock::ManualClock(Instant start) : previous_active_(manual_active.load()) {
    if (!previous_active_) {
        wall_anchor_ns.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count(),
            std::memory_order_release);
        manual_anchor_ns.store(start.time_since_epoch().count(), std::memory_order_release);
    }
    manual_ns.store(start.time_since_epoch().count(), std::memory_order_release);
    manual_active.store(true, std::memory_order_release);
}

ManualClock::~ManualClock() {
    // An enclosing ManualClock carries on from the time reached: going back to
    // its old time would make the clock run backwards.
    if (!previous_active_) manual_active.store(false, std::memory_order_release);
}

void ManualClock::advance(Duration step) noexcept {
    if (step.count() > 0) manual_ns.fetch_add(step.count(), std::memory_order_acq_rel);
}

void ManualClock::advance_to(Instant to) noexcept {
    std::int64_t target = to.time_since_epoch().count();
    std::int64_t current = manual_ns.load(std::memory_order_acquire);
    while (current < target && !manual_ns.compare_exchange_weak(current, target, std::memory_order_acq_rel)) {}
}

Instant ManualClock::now() const noexcept { return Instant(Duration(manual_ns.load(std::memory_order_acquire))); }

}  // namespace pennon_platform
