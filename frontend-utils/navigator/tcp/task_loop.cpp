/*
 * Runs each socket's coroutine on its own thread and gives it something to wait on. A Signal is a
 * timer set never to expire, and cancelling it is the wake. Wakers used on other threads post that
 * cancel to the signal's executor, and deadlines reach the same signal through a Sleep polled with
 * its waker.
 */
#include "frontend-utils/navigator/tcp/task_loop.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <thread>

#include "base/log.hpp"
#include "frontend-utils/navigator/timers.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::tcp {
namespace {

// Posts the notify onto the signal's thread; a signal gone by then is skipped.
thread_local std::shared_ptr<asio::io_context> current_socket_context;

// The waker's side of a Signal, which a waker can keep after the Signal is gone. It holds a bare
// pointer to the timer, so the posted handler tests the alive_ token before touching it.
class SignalSink final : public pennon::WakeSink {
public:
    SignalSink(asio::any_io_executor ex, asio::steady_timer* timer)
        : context_(current_socket_context), ex_(std::move(ex)), timer_(timer) {}
    void post(pennon::TaskId) override {
        std::weak_ptr<bool> alive = alive_;
        asio::post(ex_, [alive, timer = timer_] {
            if (alive.lock()) timer->cancel();
        });
    }
    void detach() { alive_.reset(); }

private:
    // Keeps the io_context behind ex_ alive while a waker still holds this sink. Null when the
    // signal was made off a socket thread.
    std::shared_ptr<asio::io_context> context_;
    asio::any_io_executor ex_;
    asio::steady_timer* timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

void spawn_socket_thread(std::string name, std::function<Task<void>()> body) {
    auto context = std::make_shared<asio::io_context>(1);
    std::thread([context, name = std::move(name), body = std::move(body)]() mutable {
        (void)pennon_platform::set_current_thread_name(name);
        // Set before body() runs, because signals made inside it copy this pointer into their
        // sinks.
        current_socket_context = context;
        asio::co_spawn(*context, body(), [](std::exception_ptr e) {
            if (!e) return;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                PENNON_ERROR("pennon_frontend_utils::backends::navigator", "A game socket's task failed: {}",
                             ex.what());
            }
        });
        context->run();
        current_socket_context.reset();
    }).detach();
}

std::shared_ptr<asio::io_context> socket_context() { return current_socket_context; }

// The sink stores the address of timer_, so the timer is declared and built before it.
Signal::Signal(const asio::any_io_executor& ex)
    : ex_(ex), timer_(ex, asio::steady_timer::time_point::max()), sink_(std::make_shared<SignalSink>(ex, &timer_)) {}

Signal::~Signal() { static_cast<SignalSink*>(sink_.get())->detach(); }

Task<void> Signal::wait() {
    boost::system::error_code ec;
    timer_.expires_at(asio::steady_timer::time_point::max());
    // A notify arrives as operation_aborted; without redirect_error each wake would throw.
    co_await timer_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

void Signal::notify() { timer_.cancel(); }

pennon::Waker Signal::waker() { return pennon::Waker(sink_, 1); }

bool reached(std::optional<pennon_platform::Instant> deadline) {
    return deadline && pennon_platform::now() >= *deadline;
}

// Returning does not tell which event came, so callers check their condition again.
Task<void> wait_on(Signal& signal, std::optional<pennon_platform::Instant> deadline) {
    if (!deadline) {
        co_await signal.wait();
        co_return;
    }
    Sleep sleep(*deadline);
    // The poll hands the waker to the sleep; a deadline already reached returns here without
    // suspending.
    if (sleep.poll(signal.waker()).is_ready()) co_return;
    co_await signal.wait();
}

Task<void> sleep_until(pennon_platform::Instant deadline) {
    Signal signal(co_await asio::this_coro::executor);
    while (!reached(deadline)) co_await wait_on(signal, deadline);
}

}  // namespace pennon_navigator::tcp
