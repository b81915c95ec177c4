#pragma once
// A game socket carried inside a proxy's web socket: each block the movie
// writes is one binary message, each message from the proxy goes to the
// player; pings after the game's silence; a proxy that fails before the game
// server answered, or leaves the game's first message unanswered, is given up.
#include <memory>
#include <string>

#include "core/backend/socket_action.hpp"
#include "frontend-utils/navigator/tcp/game_channels.hpp"
#include "frontend-utils/socket_proxy/proxies.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"

namespace pennon_socket_proxy {

Task<void> carry(Opened opened, pennon_core::SocketKey key, std::shared_ptr<pennon_navigator::tcp::BlockInbox> inbox,
                 pennon_core::SocketActionSender actions, std::shared_ptr<SocketProxies> proxies, Route route,
                 std::string game);

}  // namespace pennon_socket_proxy
