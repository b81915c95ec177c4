#pragma once
// Future<T>: a pollable C++20 coroutine. Nothing runs until it is polled; a poll
// runs the coroutine until it finishes (ready) or waits on something that isn't
// ready (pending). Whatever it waits on keeps the waker of that poll and wakes it
// when it can make progress; the executor then polls the future again.
//
//   Future<int> load() { auto bytes = co_await fetch(); co_return bytes.size(); }
//
// Inside a Future coroutine, co_await takes any pollable: another Future, a
// Receiver (base/oneshot.hpp), or anything with `Poll<U> poll(const Waker&)`.
// Futures are polled from one thread at a time (their executor's).
#include "base/panic.hpp"
#include "base/waker.hpp"

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace pennon {

struct Pending {};
inline constexpr Pending pending{};

// The answer of a poll: ready with a value, or pending.
template <typename T>
class [[nodiscard]] Poll {
public:
    Poll(Pending) {}
    Poll(T value) : value_(std::move(value)) {}
    bool is_ready() const { return value_.has_value(); }
    bool is_pending() const { return !value_.has_value(); }
    T& value() { return *value_; }
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
};

template <>
class [[nodiscard]] Poll<void> {
public:
    Poll(Pending) {}
    Poll() : ready_(true) {}
    static Poll ready() { return Poll(); }
    bool is_ready() const { return ready_; }
    bool is_pending() const { return !ready_; }
    void take() {}

private:
    bool ready_ = false;
};

template <typename P>
concept Pollable = requires(P& p, const Waker& w) {
    { p.poll(w).is_ready() } -> std::convertible_to<bool>;
};

template <typename P>
using PollOutput = decltype(std::declval<P&>().poll(std::declval<const Waker&>()).take());

template <typename T>
class Future;

namespace detail {

// What a suspended coroutine waits on, type-erased: poll it with a waker and
// learn whether the coroutine can go on.
struct Awaiting {
    void* awaiter = nullptr;
    bool (*poll)(void* awaiter, const Waker& waker) = nullptr;
};

class PromiseBase {
public:
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception_ = std::current_exception(); }

    template <Pollable P>
    auto await_transform(P& pollable) noexcept;
    template <Pollable P>
    auto await_transform(P&& pollable) noexcept;

    const Waker& waker() const { return *waker_; }

    // One step of the coroutine; true when it has finished.
    bool step(std::coroutine_handle<> handle, const Waker& waker) {
        waker_ = &waker;
        if (awaiting_.poll != nullptr) {
            if (!awaiting_.poll(awaiting_.awaiter, waker)) return false;
            awaiting_ = {};
        }
        handle.resume();
        if (exception_) std::rethrow_exception(std::exchange(exception_, nullptr));
        return handle.done();
    }

    void await_on(Awaiting a) { awaiting_ = a; }

private:
    const Waker* waker_ = nullptr;
    Awaiting awaiting_;
    std::exception_ptr exception_;
};

template <typename P>
class PollAwaiter {
public:
    using Output = PollOutput<P>;
    PollAwaiter(P& pollable, PromiseBase& promise) : pollable_(pollable), promise_(promise) {}

    bool await_ready() { return try_poll(promise_.waker()); }
    void await_suspend(std::coroutine_handle<>) { promise_.await_on({this, &PollAwaiter::poll_again}); }
    Output await_resume() {
        if constexpr (std::is_void_v<Output>) return;
        else return std::move(*result_);
    }

private:
    bool try_poll(const Waker& waker) {
        auto p = pollable_.poll(waker);
        if (!p.is_ready()) return false;
        if constexpr (!std::is_void_v<Output>) result_.emplace(p.take());
        return true;
    }
    static bool poll_again(void* self, const Waker& waker) { return static_cast<PollAwaiter*>(self)->try_poll(waker); }

    P& pollable_;
    PromiseBase& promise_;
    struct Empty {};
    std::optional<std::conditional_t<std::is_void_v<Output>, Empty, Output>> result_;
};

// An awaited temporary lives in the coroutine frame until the co_await's full
// expression ends, which is after the coroutine resumes: a reference suffices.
template <Pollable P>
auto PromiseBase::await_transform(P& pollable) noexcept {
    return PollAwaiter<P>(pollable, *this);
}
template <Pollable P>
auto PromiseBase::await_transform(P&& pollable) noexcept {
    return PollAwaiter<std::remove_reference_t<P>>(pollable, *this);
}

template <typename T>
class Promise : public PromiseBase {
public:
    Future<T> get_return_object();
    void return_value(T value) { value_.emplace(std::move(value)); }
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
public:
    Future<void> get_return_object();
    void return_void() {}
    void take() {}
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Future {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Future() = default;
    explicit Future(Handle h) : handle_(h) {}
    Future(Future&& other) noexcept
        : handle_(std::exchange(other.handle_, {})), taken_(std::exchange(other.taken_, false)) {}
    Future& operator=(Future&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
            taken_ = std::exchange(other.taken_, false);
        }
        return *this;
    }
    Future(const Future&) = delete;
    Future& operator=(const Future&) = delete;
    // Dropping a future destroys its coroutine, with everything it was waiting on.
    ~Future() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

    // Runs the coroutine as far as it can go. A future that has given its value
    // must not be polled again; an exception the coroutine let out (a Panic)
    // comes out of the poll.
    Poll<T> poll(const Waker& waker) {
        if (!handle_ || taken_) panic("A future was polled after it had completed.");
        bool done;
        try {
            done = handle_.promise().step(handle_, waker);
        } catch (...) {
            // The coroutine has ended; it has nothing more to give.
            taken_ = true;
            throw;
        }
        if (!done) return pending;
        taken_ = true;
        if constexpr (std::is_void_v<T>) return Poll<void>::ready();
        else return Poll<T>(handle_.promise().take());
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
    bool taken_ = false;
};

namespace detail {
template <typename T>
Future<T> Promise<T>::get_return_object() {
    return Future<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Future<void> Promise<void>::get_return_object() {
    return Future<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

}  // namespace pennon
