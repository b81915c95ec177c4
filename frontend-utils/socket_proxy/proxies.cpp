#include "frontend-utils/socket_proxy/proxies.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/text.hpp"

namespace pennon_socket_proxy {

const std::vector<TableRow>& built_in_rows() {
    // The maker's game servers and their proxies come with a build that has them.
    static const std::vector<TableRow> rows;
    return rows;
}

std::uint16_t default_port(const std::string& scheme) {
    if (scheme == "ws" || scheme == "http") return 80;
    if (scheme == "wss" || scheme == "https") return 443;
    if (scheme == "ftp") return 21;
    return 0;
}

std::string address_of(const pennon_url::Url& url) {
    return fmt::format("{}:{}", url.host().value_or(""), url.port().value_or(default_port(url.scheme())));
}

std::string give_up_text(std::chrono::nanoseconds d) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    if (s >= 60 && s % 60 == 0) return fmt::format("{} minutes", s / 60);
    if (s != 0) return fmt::format("{} seconds", s);
    return fmt::format("{} ms", (d - std::chrono::seconds(s)).count() / 1000000);
}

SocketProxies::SocketProxies(const std::vector<TableRow>& rows) {
    for (const auto& row : rows)
        for (std::uint32_t port = row.first_port; port <= row.last_port; ++port) {
            auto url = pennon_url::Url::parse(fmt::format("{}/{}/", row.proxy_base, port));
            if (!url) continue;
            routes_.push_back(Entry{pennon::ascii_lowercase(row.game_host), static_cast<std::uint16_t>(port), *url});
        }
}

std::shared_ptr<SocketProxies> SocketProxies::built_in() {
    static const std::shared_ptr<SocketProxies> table = std::make_shared<SocketProxies>(built_in_rows());
    return table;
}

std::optional<Route> SocketProxies::lookup(const std::string& host, std::uint16_t port) const {
    const std::string lower = pennon::ascii_lowercase(host);
    for (const auto& e : routes_)
        if (e.port == port && e.game_host == lower) return Route{e.url, address_of(e.url)};
    return std::nullopt;
}

std::variant<SocketProxies::Skip, SocketProxies::Try> SocketProxies::check(const Route& route) {
    std::lock_guard lock(mutex_);
    auto it = given_up_.find(route.address);
    if (it == given_up_.end()) return Try{};
    if (it->second.until > pennon_platform::now()) return Skip{it->second.reason};
    given_up_.erase(it);
    return Try{};
}

void SocketProxies::give_up(const Route& route, const std::string& game, const std::string& reason) {
    PENNON_WARN(
        log_target,
        "The WebSocket proxy {} for the game server {} is not answering ({}); connecting directly for the next {}",
        route.url.href(), game, reason, give_up_text(give_up_for));
    std::lock_guard lock(mutex_);
    given_up_[route.address] = GivenUp{pennon_platform::now() + give_up_for, reason};
}

std::optional<SocketProxies::GivenUp> SocketProxies::given_up(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = given_up_.find(address);
    if (it == given_up_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pennon_socket_proxy
