#pragma once
// Which game servers go through a web-socket proxy, and which proxies failed
// recently and are bypassed for a while. One table per process, shared by
// every navigator and game socket.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.hpp"
#include "url/url.hpp"

namespace pennon_socket_proxy {

inline constexpr const char* log_target = "pennon_frontend_utils::backends::socket_proxy";

// The proxy chosen for one game socket.
struct Route {
    pennon_url::Url url;
    // "host:port" of the URL (its scheme's default port when it has none): the given-up list's key.
    std::string address;
};

// A row of the build's table: game host, first and last port, proxy base URL.
struct TableRow {
    std::string game_host;
    std::uint16_t first_port = 0;
    std::uint16_t last_port = 0;
    std::string proxy_base;
};

// The built-in rows (a build setting; none by default).
const std::vector<TableRow>& built_in_rows();

// The scheme's default port: ws 80, wss 443, http 80, https 443, ftp 21, else 0.
std::uint16_t default_port(const std::string& scheme);
// "host:port" of a URL, with the scheme's default port when it has none.
std::string address_of(const pennon_url::Url& url);
// "10 minutes", "90 seconds", "500 ms".
std::string give_up_text(std::chrono::nanoseconds d);

class SocketProxies {
public:
    struct Entry {
        std::string game_host;
        std::uint16_t port = 0;
        pennon_url::Url url;
    };
    struct GivenUp {
        pennon_platform::Instant until;
        std::string reason;
    };
    // The outcome of the given-up check.
    struct Skip {
        std::string reason;
    };
    struct Try {};

    explicit SocketProxies(const std::vector<TableRow>& rows);
    // The process's table, built from the built-in rows on first use.
    static std::shared_ptr<SocketProxies> built_in();

    const std::vector<Entry>& routes() const { return routes_; }
    // The first route for the host (ASCII letters in any case) and the exact port.
    std::optional<Route> lookup(const std::string& host, std::uint16_t port) const;
    // Whether the route's proxy is bypassed now; a due entry is removed.
    std::variant<Skip, Try> check(const Route& route);
    // Logs and records that the proxy is bypassed for `give_up_for`.
    void give_up(const Route& route, const std::string& game, const std::string& reason);
    std::optional<GivenUp> given_up(const std::string& address) const;

    std::chrono::nanoseconds give_up_for = std::chrono::seconds(600);
    std::chrono::nanoseconds ping_after = std::chrono::seconds(30);
    std::chrono::nanoseconds answer_within = std::chrono::seconds(10);

private:
    std::vector<Entry> routes_;
    mutable std::mutex mutex_;
    std::map<std::string, GivenUp> given_up_;
};

}  // namespace pennon_socket_proxy
