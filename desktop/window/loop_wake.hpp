#pragma once
// Wakes the window loop from other threads without a trip through the X
// server. SDL's own wake-up sends the window an X event and waits for the
// server to hand it back, once per load that completes; here the loop waits
// on the X connection and an eventfd of its own, and a wake is one write.
#include <atomic>
#include <memory>
#include <thread>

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

    // A socket the loop's own thread reads when it shows input (an answer
    // to a request this thread sent): `socket` names it (-1 for none) before
    // each wait, `ready` reads it. The answer then wakes this thread alone.
    struct Watched {
        int (*socket)() = nullptr;
        void (*ready)(int fd) = nullptr;
    };
    void watch(Watched watched) { watched_ = watched; }

    // From any thread; wakes made before the loop waits again count once.
    // The loop's own thread (an answer read in its wait wakes its task)
    // writes nothing: it looks at the flag before it waits again.
    void signal();
    // The loop's wait, after SDL's queue came up empty: until the X
    // connection has input, signal() was called, or `timeout_ms` passed
    // (negative: no limit). False when the time ran out with nothing come.
    bool wait(int timeout_ms);
    // The last wait read the watched socket's answer.
    bool took_answer() const { return took_answer_; }
    // For a turn that did not wait: reads the watched socket if it has input.
    void take_watched();

private:
    int watched_socket() const { return watched_.socket ? watched_.socket() : -1; }
    // Reads the watched socket if poll finds input on it now.
    bool take_if_ready(int fd);
    // After the watched socket was read here: its wake came from this thread
    // and need not end the next wait.
    void drop_own_wake();
    // Takes a wake that came: the eventfd's count too, unless this thread's
    // own wake (which wrote none) came alone.
    bool take_wake();

    _XDisplay* display_;
    int event_fd_;
    std::atomic<bool> signalled_{false};
    // The thread that waits, and whether the wake that came is its own alone.
    std::atomic<std::thread::id> waiter_{};
    bool own_wake_ = false;
    // The last wait ended by a wake that came soon: the next one spins first.
    bool spinning_ = false;
    bool took_answer_ = false;
    Watched watched_;
    pennon_platform::SpinGate gate_;
};

}  // namespace pennon_window
