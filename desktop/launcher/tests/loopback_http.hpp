/*
 * Serves HTTP from one background thread, which takes connections one after another and answers
 * one request on each. The constructor binds and listens before the thread starts, so url() can be
 * used at once. Requests are noted under a mutex by that thread and copied out under it by seen().
 * The destructor wakes the thread out of its accept and joins it.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the game-start tests: each request
// is answered by the test's function and noted (method, target, Cookie).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace launcher_tests {

struct SeenRequest {
    std::string method;
    std::string target;
    std::string cookie;  // empty without a Cookie header
};

class LoopbackHttp {
public:
    // Given the request, the whole answer (status line, headers, body).
    using Answer = std::function<std::string(const SeenRequest&)>;

    explicit LoopbackHttp(Answer answer) : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one; getsockname then reads back which it
        // was.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        // The flag comes first, then the shutdown makes a blocked accept4 fail, so serve() returns
        // and the join can finish before the members are destroyed.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<SeenRequest> seen() {
        std::lock_guard g(lock_);
        return seen_;
    }

    // Each header given must end in "\r\n" itself, since Content-Length follows directly.
    static std::string reply(const std::string& status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            std::string head;
            char buf[4096];
            // The head may arrive in pieces and the blank line may be split between two reads, so
            // the whole text is searched again each time.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<std::size_t>(n));
            }
            SeenRequest r;
            std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos) {
                r.method = head.substr(0, sp1);
                r.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
            }
            std::size_t ck = head.find("\r\nCookie: ");
            // 10 is the length of "\r\nCookie: "; the value runs up to the next line break.
            if (ck != std::string::npos) r.cookie = head.substr(ck + 10, head.find("\r\n", ck + 10) - ck - 10);
            {
                std::lock_guard g(lock_);
                // Noted before the answer is made, so a client that has its response can rely on
                // seen() holding the request. The lock is released before answer_ runs, which may
                // therefore call seen().
                seen_.push_back(r);
            }
            std::string out = answer_(r);
            // A HEAD answer keeps the headers and the blank line (the 4 bytes) but drops the body;
            // Content-Length still gives the body's size.
            if (r.method == "HEAD") out = out.substr(0, out.find("\r\n\r\n") + 4);
            std::size_t sent = 0;
            while (sent < out.size()) {
                // MSG_NOSIGNAL turns a client that hung up into an error return instead of a
                // SIGPIPE that would end the test program.
                ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(c);
        }
    }

    Answer answer_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<SeenRequest> seen_;
    std::thread thread_;
};

}  // namespace launcher_tests
