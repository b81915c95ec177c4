/*
 * Measures the gap between two clock readings, giving 0 when the clock went back, and puts threads
 * to sleep on the program's own clock. Each sleeper enters its deadline in a shared set under a
 * mutex, polls the clock and takes the deadline out again; testing::sleepers copies that set.
 */
#include "memory/memory_time.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

namespace pennon_memory::memory_time {

std::uint64_t whole_seconds(Instant since, Instant now) noexcept {
    // Without this guard a negative count would turn into a huge unsigned number. The cast below
    // truncates: 1999 ms gives 1.
    if (now <= since) return 0;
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

void sleep_for(Duration span) { sleep_until(now() + span); }

namespace {

struct Sleepers {
    std::mutex lock;
    std::multiset<Instant> deadlines;
};

// Never destroyed: detached threads may sleep past main.
Sleepers& sleeping() {
    static auto* s = new Sleepers;
    return *s;
}

}  // namespace

void sleep_until(Instant deadline) {
    if (now() >= deadline) return;
    Sleepers& s = sleeping();
    std::multiset<Instant>::iterator mine;
    {
        std::lock_guard lock(s.lock);
        mine = s.deadlines.insert(deadline);
    }
    for (;;) {
        Instant t = now();
        if (t >= deadline) break;
        // Short naps: a manual clock can jump past the deadline at any time.
        std::this_thread::sleep_for(std::min<Duration>(deadline - t, std::chrono::milliseconds(5)));
    }
    std::lock_guard lock(s.lock);
    // Erasing by iterator takes out this one entry; erasing by value would drop other threads'
    // equal deadlines too. Inserts and erases by others leave the iterator valid.
    s.deadlines.erase(mine);
}

std::vector<Instant> testing::sleepers() {
    Sleepers& s = sleeping();
    std::lock_guard lock(s.lock);
    return {s.deadlines.begin(), s.deadlines.end()};
}

}  // namespace pennon_memory::memory_time
