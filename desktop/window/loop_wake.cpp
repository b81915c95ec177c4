#include "desktop/window/loop_wake.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

namespace pennon_window {
namespace {
constexpr auto kSpin = std::chrono::microseconds(1000);
}

std::shared_ptr<LoopWake> LoopWake::for_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return nullptr;
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_shared<LoopWake>(info.info.x11.display, fd);
}

LoopWake::~LoopWake() { ::close(event_fd_); }

void LoopWake::signal() {
    if (signalled_.exchange(true, std::memory_order_acq_rel)) return;
    if (waiter_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        own_wake_ = true;
        return;
    }
    const std::uint64_t one = 1;
    while (::write(event_fd_, &one, sizeof one) < 0 && errno == EINTR) {}
}

bool LoopWake::wait(int timeout_ms) {
    // While wakes come close on one another (a string of loads, each answer
    // starting the next), the next is awaited spinning for a moment: a
    // sleeping thread takes longer to wake than such a load takes. A wait
    // that ran out, or a wake that came later than twice the spin, ends it;
    // wakes far apart (a socket's messages) never spin.
    // On a busy machine the spin only takes time from the threads that
    // would wake it (a local server on this CPU waits for the spin's end):
    // the gate then has the loop sleep for a while.
    waiter_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    took_answer_ = false;
    const auto entered = std::chrono::steady_clock::now();
    if (spinning_ && gate_.open(entered)) {
        const auto spin_until = entered + kSpin;
        const auto cpu_before = pennon_platform::thread_cpu_time();
        const int watched = watched_socket();
        bool woken = true;
        for (unsigned i = 1; !signalled_.load(std::memory_order_acquire); ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (i % 16 != 0) continue;
            if (watched >= 0 && take_if_ready(watched)) {
                took_answer_ = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= spin_until) {
                woken = false;
                break;
            }
        }
        const auto left = std::chrono::steady_clock::now();
        gate_.spun(left - entered, pennon_platform::thread_cpu_time() - cpu_before, left, woken);
    }
    if (take_wake()) return true;
    spinning_ = false;
    // Events Xlib read already (a reply read by another call brings them)
    // never show on the socket.
    if (XEventsQueued(display_, QueuedAfterFlush) > 0) return true;
    const int watched = watched_socket();
    pollfd fds[3] = {{ConnectionNumber(display_), POLLIN, 0}, {event_fd_, POLLIN, 0}, {watched, POLLIN, 0}};
    int ready;
    do {
        ready = ::poll(fds, watched >= 0 ? 3 : 2, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // A signal after this still writes: its wake is the next wait's.
    signalled_.store(false, std::memory_order_release);
    own_wake_ = false;
    const bool answered = watched >= 0 && fds[2].revents != 0;
    if (answered) {
        took_answer_ = true;
        watched_.ready(watched);
        drop_own_wake();
    }
    if (answered || (fds[1].revents & POLLIN)) {
        if (fds[1].revents & POLLIN) {
            std::uint64_t n;
            (void)::read(event_fd_, &n, sizeof n);
        }
        spinning_ = std::chrono::steady_clock::now() - entered < 2 * kSpin;
    }
    return ready > 0;
}

void LoopWake::take_watched() {
    waiter_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const int fd = watched_socket();
    if (fd >= 0 && take_if_ready(fd)) drop_own_wake();
}

bool LoopWake::take_if_ready(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || p.revents == 0) return false;
    watched_.ready(fd);
    return true;
}

void LoopWake::drop_own_wake() {
    // The turn takes the posted events next, this one's among them; another
    // thread's wake that came meanwhile is in the queue as well.
    (void)take_wake();
}

bool LoopWake::take_wake() {
    if (!signalled_.exchange(false, std::memory_order_acq_rel)) return false;
    if (!std::exchange(own_wake_, false)) {
        std::uint64_t n;
        (void)::read(event_fd_, &n, sizeof n);
    }
    return true;
}

}  // namespace pennon_window
