#pragma once
// An unbounded blocking channel between threads. Senders can be copied; the
// channel closes for the receiver when the last sender is gone, and for senders
// when the receiver is gone. Values still queued when the receiver goes are
// destroyed with it, so their destructors run (tokens they carry are dropped).
//
//   auto [tx, rx] = channel<Job>();
//   std::thread([rx = std::move(rx)]() mutable { while (auto job = rx.recv()) run(*job); });
//   if (auto back = tx.send(job)) { /* receiver gone: the value comes back */ }
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pennon {

namespace detail {
template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver = true;
};
}  // namespace detail

template <typename T>
class ChannelSender {
public:
    explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    ChannelSender(const ChannelSender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    ChannelSender(ChannelSender&&) noexcept = default;
    ChannelSender& operator=(ChannelSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~ChannelSender() { release(); }

    // Queues the value; gives it back when the receiver is gone.
    std::optional<T> send(T value) {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver) return std::optional<T>(std::move(value));
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return std::nullopt;
    }

    bool receiver_alive() const {
        std::lock_guard lock(state_->mutex);
        return state_->receiver;
    }

private:
    void release() {
        if (!state_) return;
        bool last;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class ChannelReceiver {
public:
    explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ChannelReceiver() { release(); }

    // Blocks for the next value; none once the queue is empty and every sender
    // is gone.
    std::optional<T> recv() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        if (state_->queue.empty()) return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }

    // The next value if one is queued now.
    std::optional<T> try_recv() {
        std::lock_guard lock(state_->mutex);
        if (state_->queue.empty()) return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }

private:
    void release() {
        if (!state_) return;
        std::deque<T> left;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver = false;
            left.swap(state_->queue);
        }
        // Destroyed outside the lock: a value's destructor may use other channels.
        left.clear();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace pennon
