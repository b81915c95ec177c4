/*
 * Finds out whether a display server responds by talking to its socket directly, with time limits.
 * The environment picks the candidates: X is asked first, and Wayland only if X is unset or
 * silent. For X the probe connects, sends the set-up request and waits for a reply; for Wayland an
 * accepted connection is enough. Each probe fixes one deadline at its start and hands it down, so
 * the waits on its sockets share a single budget.
 */
#include "desktop/display_probe.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace pennon_desktop::display_probe {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int left(Clock::time_point deadline) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as "wait for ever". The cap of one
    // minute keeps the value within int.
    return ms > 0 ? static_cast<int>(std::min<long long>(ms, 60'000)) : 0;
}

// Waits for the events on the socket until the deadline.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is worked out again on each pass, so repeated signals can't stretch
        // the wait.
        const int r = ::poll(&p, 1, left(deadline));
        // poll also wakes for errors and hang-ups that weren't asked for; those alone count as
        // failure.
        if (r > 0) return (p.revents & events) != 0;
        if (r == 0 || errno != EINTR) return false;
    }
}

// Owns one descriptor and closes it on destruction; copying is deleted because two owners would
// close it twice. The socket is non-blocking, so waiting happens in poll under the deadline. If it
// couldn't be created, fd_ is -1 and connect refuses.
class Socket {
public:
    explicit Socket(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

    // Connects without blocking past the deadline.
    bool connect(const sockaddr* addr, socklen_t len, Clock::time_point deadline) const {
        if (fd_ < 0) return false;
        if (::connect(fd_, addr, len) == 0) return true;
        if (errno != EINPROGRESS && errno != EAGAIN) return false;
        if (!wait_for(fd_, POLLOUT, deadline)) return false;
        // A socket turns writable when a connection attempt fails as well, so SO_ERROR has to tell
        // success from, say, a refused connection.
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }

private:
    int fd_;
};

// A Unix socket address for `path`; a leading '@' names an abstract socket.
std::optional<std::pair<sockaddr_un, socklen_t>> unix_address(std::string_view path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A name as long as the buffer is refused, which leaves room for the closing zero byte that
    // the zeroed structure supplies.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, path.data(), path.size());
    if (path[0] == '@') addr.sun_path[0] = '\0';
    // An abstract name has no terminator and every counted byte belongs to it, so "@ab" counts 3
    // bytes while "/ab" counts 4. One byte too many would name a different socket.
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] == '@' ? 0 : 1));
    return std::make_pair(addr, len);
}

// The X connection set-up without authorisation data, little-endian: any
// server answers it (success, failure or a request to authenticate).
bool x_server_replies(const Socket& s, Clock::time_point deadline) {
    const std::array<unsigned char, 12> setup{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t sent = 0;
    while (sent < setup.size()) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE could kill the process here.
        const ssize_t n = ::send(s.fd(), setup.data() + sent, setup.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take only part of the request; the loop goes on from the first unsent
            // byte.
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(s.fd(), POLLOUT, deadline)) continue;
        return false;
    }
    for (;;) {
        if (!wait_for(s.fd(), POLLIN, deadline)) return false;
        unsigned char reply = 0;
        const ssize_t n = ::recv(s.fd(), &reply, 1, 0);
        // The first byte of an X reply is its status, 0 to 2. Anything higher means that something
        // other than an X server is listening.
        if (n == 1) return reply <= 2;
        // Zero bytes means the server closed without replying. An interruption or an empty socket
        // leads back to the wait.
        if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    }
}

bool x_unix_answers(std::string_view path, Clock::time_point deadline) {
    auto addr = unix_address(path);
    if (!addr) return false;
    Socket s(AF_UNIX);
    return s.connect(reinterpret_cast<const sockaddr*>(&addr->first), addr->second, deadline) &&
           x_server_replies(s, deadline);
}

bool x_tcp_answers(const std::string& host, unsigned port, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool answers = false;
    // A host may have several addresses, IPv4 and IPv6. They are tried in turn until one answers
    // or the shared deadline passes, each with a socket of its own.
    for (addrinfo* a = found; a && !answers && left(deadline) > 0; a = a->ai_next) {
        Socket s(a->ai_family);
        answers = s.connect(a->ai_addr, a->ai_addrlen, deadline) && x_server_replies(s, deadline);
    }
    ::freeaddrinfo(found);
    return answers;
}

// Unset and empty variables look the same to the callers. The view points into the environment,
// not at a copy.
std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

}  // namespace

bool x_display_answers(std::string_view display, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    // The last colon is the separator, since an IPv6 host contains colons too: "::1:0" splits into
    // "::1" and "0". For a socket path, "/tmp/x:0" leaves "/tmp/x".
    const auto colon = display.rfind(':');
    // A socket path followed by the display number.
    if (!display.empty() && display[0] == '/')
        return x_unix_answers(colon == std::string_view::npos ? display : display.substr(0, colon), deadline);
    if (colon == std::string_view::npos) return false;
    const std::string_view host = display.substr(0, colon);
    const std::string_view rest = display.substr(colon + 1);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // Parsing stops at the first non-digit, so "0.1" gives display 0 and the screen number is
    // ignored. The limit keeps the TCP port valid: 6000 + 59535 = 65535.
    if (error != std::errc{} || end == rest.data() || number > 59535) return false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // For ":1" the abstract socket "@/tmp/.X11-unix/X1" is tried first, then the file of that
        // name with whatever time is left.
        return x_unix_answers("@" + path, deadline) || x_unix_answers(path, deadline);
    }
    return x_tcp_answers(std::string(host), 6000 + number, deadline);
}

bool wayland_display_answers(std::string_view name, std::string_view runtime_dir, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    if (name.empty()) return false;
    std::string path(name);
    // "wayland-0" under "/run/user/1000" becomes "/run/user/1000/wayland-0"; an absolute name is
    // used as it is and needs no runtime folder.
    if (name[0] != '/') {
        if (runtime_dir.empty()) return false;
        path = std::string(runtime_dir) + "/" + path;
    }
    auto addr = unix_address(path);
    if (!addr) return false;
    Socket s(AF_UNIX);
    return s.connect(reinterpret_cast<const sockaddr*>(&addr->first), addr->second, deadline);
}

bool display_answers(std::chrono::milliseconds within) {
    const auto display = env("DISPLAY");
    // Each of the two probes gets the full time, so when both are set and silent the wait can be
    // twice `within`.
    if (!display.empty() && x_display_answers(display, within)) return true;
    const auto wayland = env("WAYLAND_DISPLAY");
    return !wayland.empty() && wayland_display_answers(wayland, env("XDG_RUNTIME_DIR"), within);
}

}  // namespace pennon_desktop::display_probe
