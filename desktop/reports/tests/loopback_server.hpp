/*
 * The constructor takes a free port and starts a thread that handles one connection after another:
 * it reads the full request, stores it, picks an answer and closes. Tests queue answers first,
 * point the sender at base() and look at received() afterwards. The two queues are shared between
 * the threads and guarded by m_.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for the sending tests: it answers each
// request with the next queued answer and keeps what it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/text.hpp"

namespace pennon_reports::testing {

struct Received {
    std::string request_line, headers, body;
};

struct Canned {
    int status;
    std::string reason, body;
};

class LoopbackServer {
public:
    LoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets the system choose a free one; getsockname below reads it
        // back for base().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and the members that the thread uses exist.
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the socket down wakes the thread from accept4 with an error, which ends serve. The
    // join must come before the members go, because the thread still uses the mutex and queues.
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void answer(Canned c) {
        std::lock_guard lock(m_);
        answers_.push_back(std::move(c));
    }
    // Returns a copy, so the caller can read it without the lock while the thread goes on.
    std::vector<Received> received() {
        std::lock_guard lock(m_);
        return received_;
    }

private:
    void serve() {
        for (;;) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            handle(c);
            ::close(c);
        }
    }

    void handle(int c) {
        std::string data;
        char buf[65536];
        std::size_t header_end = std::string::npos, need = 0;
        // The 4 is the blank line's "\r\n\r\n". Without a Content-Length need stays 0 and the
        // request ends there.
        while (header_end == std::string::npos || data.size() < header_end + 4 + need) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<std::size_t>(n));
            if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
                // Header names may come in any case, so the search runs on a lower-case copy.
                const std::string head = pennon::ascii_lowercase(std::string_view(data).substr(0, header_end));
                if (auto at = head.find("content-length:"); at != std::string::npos)
                    need = std::stoul(head.substr(at + 15));
            }
        }
        Received r;
        std::size_t line_end = data.find("\r\n");
        r.request_line = data.substr(0, line_end);
        r.headers = data.substr(line_end + 2, header_end - line_end - 2);
        r.body = data.substr(header_end + 4, need);
        // Used when no answer is queued, so an unexpected request gets an error instead of
        // hanging.
        Canned a{500, "Internal Server Error", ""};
        {
            std::lock_guard lock(m_);
            // Stored before the answer is sent: a client that has its answer can rely on finding
            // the request in received().
            received_.push_back(std::move(r));
            if (!answers_.empty()) {
                a = answers_.front();
                answers_.pop_front();
            }
        }
        std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason +
                          "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(a.body.size()) + "\r\n\r\n" + a.body;
        for (std::size_t sent = 0; sent < out.size();) {
            // send may take only a part, hence the loop. MSG_NOSIGNAL turns a client that hung up
            // into an error, where a signal would end the test program.
            ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::deque<Canned> answers_;
    std::vector<Received> received_;
};

}  // namespace pennon_reports::testing
