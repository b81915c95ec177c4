/*
 * Answers HTTP requests for a test from its own threads. The constructor binds a free loopback
 * port and starts the accept thread, which gives each connection a worker; the worker reads one
 * request, asks the route for the answer, records the request and sends the answer. One mutex
 * covers the lists that these threads and the test share. The destructor stops accepting first,
 * then wakes and joins the workers.
 */
#pragma once
// An HTTP server on 127.0.0.1 for the window tests: a thread per connection
// (web engines open spare connections that never send), one answer per
// connection, routed by a function of the test's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/text.hpp"

namespace pennon_launcher::testing {

// path keeps its query string; headers is the raw block after the request line, in the case the
// client sent.
struct Request {
    std::string method, path, headers, body;
};

struct Response {
    int status = 200;
    std::string content_type = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::string> extra_headers;  // "Name: value"
};

class PageServer {
public:
    using Route = std::function<Response(const Request&)>;

    // The address leaves the port at 0, so the kernel picks a free one and getsockname reads it
    // back. The thread starts last, once the port and all members are set.
    explicit PageServer(Route route) : route_(std::move(route)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { serve(); });
    }
    // The shutdown makes the blocked accept4 fail, which ends serve; after that join no new worker
    // can appear. Shutting the open connections then wakes workers still waiting in recv.
    ~PageServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        acceptor_.join();
        {
            std::lock_guard lock(m_);
            for (int c : open_) ::shutdown(c, SHUT_RDWR);
        }
        // Joined without the lock, since each worker takes it on its way out.
        for (auto& t : workers_) t.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base(const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_);
    }
    // A copy, so the test can walk it while workers go on adding.
    std::vector<Request> received() {
        std::lock_guard lock(m_);
        return received_;
    }

private:
    void serve() {
        for (;;) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::lock_guard lock(m_);
            open_.push_back(c);
            workers_.emplace_back([this, c] {
                handle(c);
                std::lock_guard done(m_);
                // Taken off the list before the close, under the lock, so the destructor can't
                // shut down a descriptor number that has been reused.
                std::erase(open_, c);
                ::close(c);
            });
        }
    }

    // Runs on the connection's worker and calls the route without the lock, so routes may run at
    // the same time. A client that closes early gets no answer and isn't recorded.
    void handle(int c) {
        std::string data;
        char buf[16384];
        std::size_t header_end = std::string::npos, need = 0;
        // For "POST /a HTTP/1.1" with "Content-Length: 3", the headers end at 35, so reading goes
        // on to 35 + 4 + 3 = 42 bytes.
        while (header_end == std::string::npos || data.size() < header_end + 4 + need) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<std::size_t>(n));
            if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = pennon::ascii_lowercase(std::string_view(data).substr(0, header_end));
                if (auto at = head.find("content-length:"); at != std::string::npos)
                    need = std::stoul(head.substr(at + 15));
            }
        }
        Request r;
        std::size_t line_end = data.find("\r\n");
        std::string line = data.substr(0, line_end);
        // In "GET /game HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
        // 4: "/game".
        auto sp1 = line.find(' '), sp2 = line.rfind(' ');
        r.method = line.substr(0, sp1);
        r.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
        r.headers = data.substr(line_end + 2, header_end - line_end - 2);
        r.body = data.substr(header_end + 4, need);
        Response a = route_(r);
        {
            // Recorded before the answer goes out: a client that has its answer finds its request
            // in received().
            std::lock_guard lock(m_);
            received_.push_back(r);
        }
        std::string out =
            "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: " + a.content_type +
            "\r\nConnection: close\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(a.body.size()) +
            "\r\n";
        for (const auto& h : a.extra_headers) out += h + "\r\n";
        out += "\r\n" + a.body;
        // send may take only part of the answer; MSG_NOSIGNAL turns a closed peer into an error
        // instead of a SIGPIPE that would end the test.
        for (std::size_t sent = 0; sent < out.size();) {
            ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    Route route_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex m_;
    std::vector<int> open_;
    // Finished threads stay here until the destructor joins them.
    std::vector<std::thread> workers_;
    std::vector<Request> received_;
};

}  // namespace pennon_launcher::testing
