#pragma once
// The web socket to a proxy, behind a small interface so that the slow-to-
// compile WebSocket client stays in one translation unit. Reading and
// writing may be pending at the same time; both run on the socket's thread.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend-utils/navigator/tcp/task_loop.hpp"
#include "url/url.hpp"

namespace pennon_socket_proxy {

using pennon_navigator::tcp::Task;

// The TCP connection's descriptor under the web socket, for the line statistics.
struct LineProbe {
    int fd = -1;
};

// What the proxy sent next.
struct Incoming {
    enum class Kind : std::uint8_t { Text, Binary, Ping, Pong, Close, Ended, Error } kind = Kind::Ended;
    std::vector<std::uint8_t> bytes;
    // Close: the frame's code, absent for a close without a frame; its reason.
    std::optional<std::uint16_t> code;
    std::string reason;
    // Error: the client's description, and the words of the end line.
    std::string error;
    std::string error_words;
};

// A failed write: the client's description and the end line's words.
struct WriteError {
    std::string error;
    std::string words;
};

class WebSocket {
public:
    virtual ~WebSocket() = default;
    // The next message; pongs and pings the client saw while reading come
    // first, one at a time.
    virtual Task<Incoming> read() = 0;
    // One binary message, written out.
    virtual Task<std::optional<WriteError>> write(std::vector<std::uint8_t> message) = 0;
    virtual Task<std::optional<WriteError>> ping() = 0;
    // A close frame without a code, written out; the proxy's answer is not awaited.
    virtual Task<void> close() = 0;
    // Stops what is pending (the task is ending).
    virtual void cancel() = 0;
};

struct Opened {
    std::unique_ptr<WebSocket> socket;
    LineProbe probe;
};

// Extra trust for tests (the system's store is always used).
void set_extra_ca_file(std::optional<std::string> path);

// Stops an attempt from outside: closes what it has opened so far.
class Abort {
public:
    void set(std::function<void()> close) { close_ = std::move(close); }
    void operator()() {
        stopped_ = true;
        if (close_) close_();
    }
    bool stopped() const { return stopped_; }

private:
    std::function<void()> close_;
    bool stopped_ = false;
};

// The step of opening that failed; shown as one short text naming it.
struct OpenError {
    enum class Kind : std::uint8_t { NotWebSocket, NoHost, Connect, Stopped, NoTls, TlsFailed, Declined, Handshake };
    Kind kind = Kind::Handshake;
    // The scheme for NotWebSocket, the answer's status line for Declined, the cause's text otherwise.
    std::string detail;
};

// Connects to the proxy, adds TLS for "wss", and makes the WebSocket handshake.
Task<std::expected<Opened, OpenError>> open(pennon_url::Url address, std::shared_ptr<Abort> abort);

}  // namespace pennon_socket_proxy

template <>
struct fmt::formatter<pennon_socket_proxy::OpenError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_socket_proxy::OpenError& e, FormatContext& ctx) const {
        using Kind = pennon_socket_proxy::OpenError::Kind;
        switch (e.kind) {
            case Kind::NotWebSocket: return fmt::format_to(ctx.out(), "{}:// isn't a WebSocket address", e.detail);
            case Kind::NoHost: return fmt::format_to(ctx.out(), "the address has no host");
            case Kind::Connect: return fmt::format_to(ctx.out(), "couldn't connect: {}", e.detail);
            case Kind::Stopped: return fmt::format_to(ctx.out(), "the attempt was stopped");
            case Kind::NoTls: return fmt::format_to(ctx.out(), "no TLS: {}", e.detail);
            case Kind::TlsFailed: return fmt::format_to(ctx.out(), "TLS failed: {}", e.detail);
            case Kind::Declined: return fmt::format_to(ctx.out(), "it answered {} instead of a WebSocket", e.detail);
            case Kind::Handshake: break;
        }
        return fmt::format_to(ctx.out(), "the WebSocket handshake failed: {}", e.detail);
    }
};
