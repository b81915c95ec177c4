#pragma once
// Loopback servers for the socket tests, on threads of their own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>

#include "frontend-utils/navigator/tcp/task_loop.hpp"

namespace pennon_navigator::tcp::testing {

// A listening socket on a free loopback port (IPv4 or IPv6).
class Listener {
public:
    explicit Listener(bool v6 = false, int backlog = 16, std::uint16_t port = 0) {
        fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(port);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        ::listen(fd_, backlog);
        sockaddr_storage s{};
        socklen_t n = sizeof s;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &n);
        port_ =
            ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&s)->sin6_port : reinterpret_cast<sockaddr_in*>(&s)->sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }
    // Blocks for the next connection.
    int accept() const { return ::accept(fd_, nullptr, nullptr); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Fills a listener's queue (backlog 0) so that a further connect hangs.
inline std::vector<int> fill_backlog(const Listener& l, bool v6) {
    std::vector<int> held;
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (v6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(l.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(l.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        held.push_back(fd);
    }
    return held;
}

// The socket threads' contexts, kept for the test process: a socket handed
// back to the test outlives its thread, and is closed against its context.
inline void keep_socket_context(std::shared_ptr<asio::io_context> context) {
    static std::mutex lock;
    static std::vector<std::shared_ptr<asio::io_context>> kept;
    std::lock_guard guard(lock);
    kept.push_back(std::move(context));
}

// Runs a coroutine on a socket thread and hands its result back.
template <class T, class F>
std::future<T> on_socket_thread(F make) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    spawn_socket_thread("test-socket", [promise, make]() mutable -> Task<void> {
        keep_socket_context(socket_context());
        if constexpr (std::is_void_v<T>) {
            co_await make();
            promise->set_value();
        } else {
            promise->set_value(co_await make());
        }
    });
    return future;
}

}  // namespace pennon_navigator::tcp::testing
