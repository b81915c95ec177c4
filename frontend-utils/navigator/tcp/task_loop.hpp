#pragma once
// The thread a game socket runs on: one Asio io_context driven by one thread,
// so the socket's coroutines never run in parallel and the blocking hand-over
// of received bytes to the player (which waits while the player's share is
// full) holds back only this socket. Waits on the program's monotonic clock go
// through the navigator's timers, so tests drive them with a ManualClock.
#include <utility>  // Asio 1.18's awaitable uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/future.hpp"
#include "base/waker.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator::tcp {

namespace asio = boost::asio;
template <class T>
using Task = asio::awaitable<T>;

// Runs `body` on a thread of its own, detached, on a fresh io_context that
// lives as long as anything holds it; the thread ends when nothing is left
// to run.
void spawn_socket_thread(std::string name, std::function<Task<void>()> body);
// On a socket thread, its io_context (what posts onto it from elsewhere keep
// alive); none on other threads.
std::shared_ptr<asio::io_context> socket_context();

// Wakes the coroutines waiting on it. Used from the io_context's one thread;
// a notify with no waiter is lost, so a waiter checks its condition first.
class Signal {
public:
    explicit Signal(const asio::any_io_executor& ex);
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Task<void> wait();
    void notify();
    // A waker that notifies this signal from any thread.
    pennon::Waker waker();
    const asio::any_io_executor& executor() const { return ex_; }

private:
    asio::any_io_executor ex_;
    asio::steady_timer timer_;
    std::shared_ptr<pennon::WakeSink> sink_;
};

// Waits on the signal, or until the clock reaches the deadline.
Task<void> wait_on(Signal& signal, std::optional<pennon_platform::Instant> deadline);
// Whether the clock has reached the deadline.
bool reached(std::optional<pennon_platform::Instant> deadline);

// Waits until the clock reaches the deadline.
Task<void> sleep_until(pennon_platform::Instant deadline);

// Polls a future of the program's own kind to its end from this thread.
template <class T>
Task<T> await_future(pennon::Future<T> future) {
    Signal signal(co_await asio::this_coro::executor);
    const pennon::Waker waker = signal.waker();
    for (;;) {
        auto p = future.poll(waker);
        if (p.is_ready()) co_return p.take();
        co_await signal.wait();
    }
}

}  // namespace pennon_navigator::tcp
