#pragma once
// Whether a thread that awaits a wake expected soon may spin for it. A spin
// keeps a CPU busy; on a machine with CPUs to spare that costs nobody and
// saves the sleeping thread's slow wake, but on a busy one it takes time
// from the threads that would send the wake (a local server, the other side
// of the player) and the spinning thread is preempted anyway. A spin whose
// thread was off its CPU for a good part of it (more than half) shows such a
// machine, and so does one that ran its whole time without the wake: the
// thread that would send it may wait for this very CPU, which the spinner
// keeps until its time slice ends. Waits then sleep for a while before
// spinning is tried again.
#include <chrono>

namespace pennon_platform {

class SpinGate {
public:
    using Clock = std::chrono::steady_clock;
    // How long waits sleep after a spin showed a busy machine.
    static constexpr Clock::duration shut_for = std::chrono::milliseconds(200);

    // Whether a wait may spin at `now`.
    bool open(Clock::time_point now) const { return now >= shut_until_; }
    // A spin that ended at `end` after `wall` on the clock, of which its
    // thread ran `on_cpu`, `woken` if the wake it awaited came: one that ran
    // less than half its time lost its CPU to others, and one that ran out
    // waited in vain, and the gate shuts. Spins too short to judge count as
    // nothing.
    void spun(Clock::duration wall, Clock::duration on_cpu, Clock::time_point end, bool woken);

private:
    Clock::time_point shut_until_{};
};

// The CPU time the calling thread has used.
std::chrono::nanoseconds thread_cpu_time();

}  // namespace pennon_platform
