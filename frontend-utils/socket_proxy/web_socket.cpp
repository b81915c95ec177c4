// Opening a proxy's web socket: TCP, then TLS for "wss" (Asio over OpenSSL);
// the WebSocket client itself is in beast_socket.cpp. Kept alone in this
// unit: TLS is slow to compile.
#include "frontend-utils/socket_proxy/web_socket.hpp"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <mutex>

#include "base/log.hpp"
#include "frontend-utils/navigator/tcp/connect.hpp"
#include "frontend-utils/navigator/tcp/keep_alive.hpp"
#include "frontend-utils/socket_proxy/beast_socket.hpp"
#include "frontend-utils/socket_proxy/byte_stream_of.hpp"
#include "frontend-utils/socket_proxy/proxies.hpp"

namespace pennon_socket_proxy {
namespace {

namespace asio = boost::asio;
namespace tcp = pennon_navigator::tcp;
using asio::use_awaitable;

std::mutex& extra_ca_mutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& extra_ca() {
    static std::optional<std::string> path;
    return path;
}

using PlainStream = ByteStreamOf<asio::ip::tcp::socket>;
using TlsStream = ByteStreamOf<asio::ssl::stream<asio::ip::tcp::socket>>;

// The authority the URL parser keeps: the host, and the port only when the text has one.
std::string ws_authority(const pennon_url::Url& url) {
    if (url.port()) return fmt::format("{}:{}", *url.host(), *url.port());
    return *url.host();
}

std::string ws_target(const pennon_url::Url& url) {
    std::string target = url.path();
    if (target.empty()) target = "/";
    if (url.query()) target += "?" + *url.query();
    return target;
}

Task<std::expected<Opened, OpenError>> ws_handshake(std::shared_ptr<ByteStream::Kind> next, const pennon_url::Url& url,
                                                    LineProbe probe) {
    auto ws = co_await handshake(std::move(next), ws_authority(url), ws_target(url));
    if (!ws) co_return std::unexpected(std::move(ws.error()));
    co_return Opened{std::move(*ws), probe};
}

// OpenSSL frees its state at exit unless told otherwise on its first use, and
// a game socket's thread (never joined) may use it or end meanwhile: a thread
// ending after that finds its own state's keys gone and leaves it behind. The
// state is left to the process's end instead.
void keep_tls_state_until_exit() {
    static const bool kept = OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)kept;
}

std::string tls_error_text() {
    const unsigned long e = ERR_get_error();
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

}  // namespace

void set_extra_ca_file(std::optional<std::string> path) {
    std::lock_guard lock(extra_ca_mutex());
    extra_ca() = std::move(path);
}

Task<std::expected<Opened, OpenError>> open(pennon_url::Url address, std::shared_ptr<Abort> abort) {
    struct ClearAbort {
        std::shared_ptr<Abort> abort;
        ~ClearAbort() { abort->set({}); }
    } clear{abort};

    const std::string& scheme = address.scheme();
    if (scheme != "ws" && scheme != "wss") co_return std::unexpected(OpenError{OpenError::Kind::NotWebSocket, scheme});
    if (!address.host() || address.host()->empty()) co_return std::unexpected(OpenError{OpenError::Kind::NoHost, {}});
    const std::string host = *address.host();
    const std::uint16_t port = address.port().value_or(scheme == "ws" ? 80 : 443);

    // A host in brackets is an IPv6 literal.
    std::string connect_host = host;
    if (connect_host.size() > 2 && connect_host.front() == '[')
        connect_host = connect_host.substr(1, connect_host.size() - 2);

    // An abort before the connection is made closes nothing yet: its attempts end with the task.
    auto connected = co_await tcp::connect_tcp(connect_host, port);
    if (!connected) co_return std::unexpected(OpenError{OpenError::Kind::Connect, connected.error().text});
    if (abort->stopped()) co_return std::unexpected(OpenError{OpenError::Kind::Stopped, {}});
    tcp::Socket socket = std::move(*connected);

    if (auto kept = tcp::keep_alive(socket.native_handle()); !kept)
        PENNON_WARN(log_target, "Couldn't keep the connection to the proxy {}:{} checked: {}", host, port,
                    kept.error().text);
    const LineProbe probe{socket.native_handle()};

    if (scheme == "ws") {
        auto next = std::make_shared<PlainStream>(std::move(socket));
        abort->set([weak = std::weak_ptr(next)] {
            if (auto next = weak.lock()) next->cancel();
        });
        auto opened = co_await ws_handshake(std::move(next), address, probe);
        co_return std::move(opened);
    }

    keep_tls_state_until_exit();
    asio::ssl::context tls(asio::ssl::context::tls_client);
    boost::system::error_code ec;
    tls.set_default_verify_paths(ec);
    {
        std::lock_guard lock(extra_ca_mutex());
        if (extra_ca()) tls.load_verify_file(*extra_ca(), ec);
    }
    if (ec) co_return std::unexpected(OpenError{OpenError::Kind::NoTls, ec.message()});
    if (SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION) != 1)
        co_return std::unexpected(OpenError{OpenError::Kind::NoTls, tls_error_text()});
    tls.set_verify_mode(asio::ssl::verify_peer);

    auto next = std::make_shared<TlsStream>(std::move(socket), tls);
    abort->set([weak = std::weak_ptr(next)] {
        if (auto next = weak.lock()) next->cancel();
    });
    SSL* ssl = next->stream.native_handle();
    if (SSL_set_tlsext_host_name(ssl, connect_host.c_str()) != 1 || SSL_set1_host(ssl, connect_host.c_str()) != 1)
        co_return std::unexpected(OpenError{OpenError::Kind::NoTls, tls_error_text()});
    co_await next->stream.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return std::unexpected(OpenError{OpenError::Kind::TlsFailed, ec.message()});
    auto opened = co_await ws_handshake(std::move(next), address, probe);
    co_return std::move(opened);
}

}  // namespace pennon_socket_proxy
