/*
 * Plays a web socket from memory, with no network behind it. A test queues what is to arrive with
 * push(), which then calls wake; that posts a notification to the socket's executor, where read()
 * looks at the queue again. Writes, pings and the close go the other way, recorded in the same
 * Script for the test to inspect. The test and the socket share the Script's ownership, so the
 * records remain after the socket is gone.
 */
#pragma once
// A web socket whose proxy side the test scripts: what it will read, and
// what was written to it.
#include <boost/asio/post.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "frontend-utils/socket_proxy/web_socket.hpp"

namespace pennon_socket_proxy::testing {

// Shared between the test's thread and the socket's.
struct Script {
    // Guards the other fields. Tests that look at them while the socket runs must take it too.
    std::mutex mutex;
    std::deque<Incoming> incoming;
    std::vector<std::vector<std::uint8_t>> written;
    int pings = 0;
    bool closed = false;
    // Set by the socket once it runs: wakes its reader from the test's thread.
    std::function<void()> wake;

    void push(Incoming in) {
        std::function<void()> w;
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(in));
            // Copied under the lock and called after it is released, so the callback never runs
            // with the mutex held. It is null before a socket exists and after it ends; the item
            // then just stays queued.
            w = wake;
        }
        if (w) w();
    }
    static Incoming message(std::string text, Incoming::Kind kind = Incoming::Kind::Binary) {
        Incoming in;
        in.kind = kind;
        in.bytes.assign(text.begin(), text.end());
        return in;
    }
    static Incoming of(Incoming::Kind kind) {
        Incoming in;
        in.kind = kind;
        return in;
    }
};

class FakeWebSocket final : public WebSocket {
public:
    FakeWebSocket(std::shared_ptr<Script> script, const boost::asio::any_io_executor& ex)
        : script_(std::move(script)), signal_(std::make_shared<pennon_navigator::tcp::Signal>(ex)) {
        // A posted notification can run after the socket's destruction. The weak pointer makes it
        // do nothing then.
        std::weak_ptr<pennon_navigator::tcp::Signal> weak = signal_;
        std::lock_guard lock(script_->mutex);
        script_->wake = [weak, ex] {
            boost::asio::post(ex, [weak] {
                if (auto s = weak.lock()) s->notify();
            });
        };
    }
    ~FakeWebSocket() override {
        std::lock_guard lock(script_->mutex);
        script_->wake = nullptr;
    }
    Task<Incoming> read() override {
        for (;;) {
            {
                std::lock_guard lock(script_->mutex);
                // The queue comes before the cancel flag, so items already queued are still
                // delivered after cancel().
                if (!script_->incoming.empty()) {
                    Incoming in = std::move(script_->incoming.front());
                    script_->incoming.pop_front();
                    co_return in;
                }
            }
            if (cancelled_) co_return Script::of(Incoming::Kind::Ended);
            // Reached with the lock released; held across the wait, it would block the push() that
            // is to end it.
            co_await signal_->wait();
        }
    }
    Task<std::optional<WriteError>> write(std::vector<std::uint8_t> message) override {
        std::lock_guard lock(script_->mutex);
        script_->written.push_back(std::move(message));
        co_return std::nullopt;
    }
    Task<std::optional<WriteError>> ping() override {
        std::lock_guard lock(script_->mutex);
        ++script_->pings;
        co_return std::nullopt;
    }
    Task<void> close() override {
        std::lock_guard lock(script_->mutex);
        script_->closed = true;
        co_return;
    }
    void cancel() override {
        // Set before the notification, so that the woken read() finds it and returns Ended.
        cancelled_ = true;
        signal_->notify();
    }

private:
    std::shared_ptr<Script> script_;
    std::shared_ptr<pennon_navigator::tcp::Signal> signal_;
    bool cancelled_ = false;
};

}  // namespace pennon_socket_proxy::testing
