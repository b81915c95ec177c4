#pragma once
// Waiting in a test for what another thread does: the condition is polled until
// it holds. The give-up limit only ends a hung test; nothing may depend on how
// long the wait took, so a loaded machine makes a test slower, never red.
#include <chrono>
#include <thread>

namespace pennon_testlib {

// Long enough that only a hung test reaches it, short of the test timeout.
inline constexpr std::chrono::seconds hung_after{120};

// True once `done()` holds; false when it still doesn't after `hung_after`.
template <class F>
bool eventually(F&& done) {
    const auto give_up = std::chrono::steady_clock::now() + hung_after;
    for (int polls = 0;; ++polls) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return done();
        // A few quick polls for what is about to happen, then 1 ms apart.
        if (polls < 50) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace pennon_testlib
