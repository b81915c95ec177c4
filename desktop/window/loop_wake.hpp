#pragma once
// Wakes the window loop from other threads without a trip through the X
// server. SDL's own wake-up sends the window an X event and waits for the
// server to hand it back, once per load that completes; here the loop waits
// on the X connection and an eventfd of its own, and a wake is one write.
#include <atomic>
#include <memory>

#include "platform/spin_gate.hpp"

struct SDL_Window;
struct _XDisplay;

namespace pennon_window {

class LoopWake {
public:
    // None when the window is not on X11: the loop then waits in SDL.
    static std::shared_ptr<LoopWake> for_window(SDL_Window* window);
    LoopWake(_XDisplay* display, int event_fd) : display_(display), event_fd_(event_fd) {}
    ~LoopWake();
    LoopWake(const LoopWake&) = delete;
    LoopWake& operator=(const LoopWake&) = delete;

    // From any thread; wakes made before the loop waits again count once.
    void signal();
    // The loop's wait, after SDL's queue came up empty: until the X
    // connection has input, signal() was called, or `timeout_ms` passed
    // (negative: no limit). False when the time ran out with nothing come.
    bool wait(int timeout_ms);

private:
    _XDisplay* display_;
    int event_fd_;
    std::atomic<bool> signalled_{false};
    // The last wait ended by a wake that came soon: the next one spins first.
    bool spinning_ = false;
    pennon_platform::SpinGate gate_;
};

}  // namespace pennon_window
