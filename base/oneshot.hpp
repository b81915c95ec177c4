#pragma once
// A one-shot channel: one value from any thread to a future. Sending (or
// dropping the sender without sending) wakes whoever waits on the receiver.
//
//   auto [tx, rx] = oneshot<int>();
//   std::thread([tx = std::move(tx)]() mutable { std::move(tx).send(42); }).detach();
//   std::expected<int, Canceled> v = co_await rx;
#include "base/future.hpp"

#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pennon {

// The sender went away without sending.
struct Canceled {};

namespace detail {
template <typename T>
struct OneShotState {
    std::mutex mutex;
    std::optional<T> value;
    bool closed = false;  // sent or dropped; no more values come
    bool taken = false;
    Waker waker;
};
}  // namespace detail

template <typename T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            close(std::nullopt);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { close(std::nullopt); }

    void send(T value) && { close(std::optional<T>(std::move(value))); }

private:
    void close(std::optional<T> value) {
        if (!state_) return;
        Waker waker;
        {
            std::lock_guard lock(state_->mutex);
            state_->value = std::move(value);
            state_->closed = true;
            waker = std::move(state_->waker);
        }
        // Outside the lock: a wake may run straight into a poll on this thread.
        waker.wake();
        state_.reset();
    }
    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}

    Poll<std::expected<T, Canceled>> poll(const Waker& waker) {
        std::lock_guard lock(state_->mutex);
        if (state_->taken) panic("A one-shot receiver was polled after it had given its value.");
        if (!state_->closed) {
            if (!state_->waker.will_wake(waker)) state_->waker = waker;
            return pending;
        }
        state_->taken = true;
        if (state_->value) return std::expected<T, Canceled>(std::move(*state_->value));
        return std::expected<T, Canceled>(std::unexpected(Canceled{}));
    }

private:
    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> oneshot() {
    auto state = std::make_shared<detail::OneShotState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace pennon

template <>
struct fmt::formatter<pennon::Canceled> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon::Canceled&, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format("The work was dropped before it gave its result.", ctx);
    }
};
