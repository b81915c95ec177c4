#pragma once
// A movie's game socket: whether it may connect, then through its web-socket
// proxy within half its time-out (at most 5 s) or else directly, then its
// bytes carried both ways until one side ends.
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/channel.hpp"
#include "core/backend/socket_action.hpp"
#include "desktop/cli.hpp"
#include "frontend-utils/navigator/tcp/task_loop.hpp"
#include "frontend-utils/socket_proxy/proxies.hpp"

namespace pennon_desktop::host {
class NavigatorInterface;
}

namespace pennon_navigator {

struct GameSocketSettings {
    pennon_desktop::SocketMode mode = pennon_desktop::SocketMode::Ask;
    std::set<std::string> allow;
    std::shared_ptr<pennon_desktop::host::NavigatorInterface> interface;
    std::shared_ptr<pennon_socket_proxy::SocketProxies> proxies;
};

// Starts the socket's task on a thread of its own; nothing waits for it.
void connect_game_socket(const GameSocketSettings& settings, std::string host, std::uint16_t port,
                         std::chrono::milliseconds timeout, pennon_core::SocketKey key,
                         pennon::ChannelReceiver<std::vector<std::uint8_t>> outgoing,
                         pennon_core::SocketActionSender actions);

// The proxy attempt's limit: min(time-out, 10 s) / 2.
std::chrono::nanoseconds proxy_limit(std::chrono::nanoseconds timeout);

}  // namespace pennon_navigator
