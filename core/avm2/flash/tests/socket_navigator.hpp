/*
 * Gives the player a socket backend that either dials out or leaves the other end to the test,
 * chosen once at construction. In real mode connect_socket starts a thread that reports the
 * outcome of the dial, then alternates between sending the player's lists and passing on received
 * bytes as actions carrying the socket's key. In fake mode it starts no thread and only appends to
 * peers. The connection threads use this object's members, so the destructor ends and joins them
 * before those members go away.
 */
#pragma once
// A test navigator for script sockets, whose other requests go to a folder
// navigator. Real: each socket is a TCP connection on a thread of its own
// (connect within the socket's timeout, then received bytes and the player's
// outgoing lists until either side ends), and the chunk sizes received are
// kept, so a fake peer can replay the same deliveries. Fake: each connect is
// kept for the test to play the other end.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/loading/tests/test_navigator.hpp"

namespace flash_net_test {

// Owns the far end of one connect: the test reads what the player sends from outgoing and answers
// through actions, passing key so that the player can match the answer to its socket.
struct FakePeer {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{0};
    pennon_core::SocketKey key;
    pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing;
    pennon_core::SocketActionSender actions;
};

class SocketNavigator final : public pennon_core::NavigatorBackend {
public:
    SocketNavigator(const std::filesystem::path& folder, bool real) : inner(folder), real_(real) {}
    ~SocketNavigator() override {
        // The order matters: the flag and the closed flows are what make the connection loops end,
        // and join waits for that.
        stop_ = true;
        for (auto& f : flows_)
            if (f) f->close();
        for (auto& t : threads_) t.join();
    }
    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override {
        inner.navigate_to_url(url, target, form);
    }
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override {
        return inner.fetch(std::move(request));
    }
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override {
        return inner.resolve_url(url);
    }
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override {
        inner.spawn_future(std::move(future));
    }
    // The peers here serve every port to every movie, as a game server's
    // socket policy does.
    pennon::Future<std::expected<std::string, pennon_core::LoadError>> fetch_socket_policy(
        std::string, std::uint16_t, std::chrono::milliseconds) override {
        // The policy is the same for every host and port, so no connection is made to ask for it.
        co_return std::string(
            R"(<cross-domain-policy><allow-access-from domain="*" to-ports="*"/></cross-domain-policy>)");
    }
    void connect_socket(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                        pennon_core::SocketActionSender actions) override {
        if (!real_) {
            peers.push_back(FakePeer{std::move(host), port, timeout, key, std::move(outgoing), std::move(actions)});
            return;
        }
        // The flow has to be taken before actions is moved into the thread; the copy kept here
        // lets the destructor close it from outside.
        flows_.push_back(actions.flow());
        threads_.emplace_back(
            [this, host = std::move(host), port, timeout, key, outgoing = std::move(outgoing),
             actions = std::move(actions)]() mutable { run_connection(host, port, timeout, key, outgoing, actions); });
    }

    // Sizes of the chunks delivered so far, over every connection.
    std::vector<std::size_t> chunk_sizes() {
        // Connection threads append while a test may be asking, so a copy is returned under the
        // lock. Sizes from several connections stand in the order they were received.
        std::lock_guard lock(mutex_);
        return chunks_;
    }

    pennon_loading::testing::TestNavigator inner;
    std::vector<FakePeer> peers;

private:
    // Returns a connected, non-blocking descriptor that the caller must close, or -1. Addresses
    // are tried in turn and the timeout applies to each, so a host with two silent addresses can
    // take twice as long; timed_out describes the last attempt that reached the wait. A failed
    // name lookup leaves it untouched and so counts as Failed.
    static int dial(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout, bool& timed_out) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
        int fd = -1;
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit
            // the wait.
            fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) continue;
            if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            // A refused connection also makes the socket writable, so poll alone proves nothing;
            // SO_ERROR tells success (0) from failure.
            if (errno == EINPROGRESS && poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                break;
            timed_out = errno == EINPROGRESS && err == 0;
            close(fd);
            fd = -1;
        }
        freeaddrinfo(found);
        return fd;
    }

    void run_connection(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                        pennon_core::SocketKey key, pennon::ChannelReceiver<std::vector<std::uint8_t>>& outgoing,
                        pennon_core::SocketActionSender& actions) {
        bool timed_out = false;
        const int fd = dial(host, port, timeout, timed_out);
        using pennon_core::ConnectOutcome;
        const ConnectOutcome outcome =
            fd >= 0 ? ConnectOutcome::Connected : (timed_out ? ConnectOutcome::TimedOut : ConnectOutcome::Failed);
        // A true result from send is taken as the sign to stop, here and for received data.
        if (actions.send(pennon_core::SocketOpened{key, outcome}) || fd < 0) {
            if (fd >= 0) close(fd);
            return;
        }
        std::vector<std::uint8_t> buf(64 << 10);
        while (!stop_) {
            // The player's lists first.
            while (auto out = outgoing.try_recv()) {
                // send may take only part of a list, so at keeps the position: 1000 bytes with 600
                // accepted continue from byte 600.
                std::size_t at = 0;
                while (at < out->size()) {
                    pollfd p{fd, POLLOUT, 0};
                    if (poll(&p, 1, 100) <= 0) continue;
                    // MSG_NOSIGNAL turns a write to a closed connection into an error return
                    // instead of a SIGPIPE that would end the test process.
                    const ssize_t n = send(fd, out->data() + at, out->size() - at, MSG_NOSIGNAL);
                    if (n <= 0 && errno != EAGAIN) break;
                    if (n > 0) at += static_cast<std::size_t>(n);
                }
            }
            // The player closed the socket: its flow says so at once.
            if (!actions.flow()->acquire(0)) break;
            pollfd p{fd, POLLIN, 0};
            // The short wait brings the loop back to the player's lists about every millisecond
            // while the peer is silent.
            if (poll(&p, 1, 1) <= 0) continue;
            const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
            if (n < 0 && errno == EAGAIN) continue;
            // Zero means the peer ended the stream, and other errors are reported the same way.
            // SocketClosed is sent only here, not when the player closes or the navigator stops.
            if (n <= 0) {
                (void)actions.send(pennon_core::SocketClosed{key});
                break;
            }
            {
                // The size is recorded before the bytes are handed over, so a test that has seen
                // the data also finds its chunk. The lock is released before send.
                std::lock_guard lock(mutex_);
                chunks_.push_back(static_cast<std::size_t>(n));
            }
            if (actions.send(pennon_core::SocketReceived{key, {buf.begin(), buf.begin() + n}})) break;
        }
        close(fd);
    }

    bool real_;
    // Atomic because the destructor sets it while connection threads read it.
    std::atomic<bool> stop_{false};
    std::vector<std::shared_ptr<pennon_core::SocketFlow>> flows_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<std::size_t> chunks_;
};

}  // namespace flash_net_test
