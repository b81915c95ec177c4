#pragma once
// A game socket connected straight to its server: the server's bytes go to
// the player as they are read, the movie's blocks go out in as few writes as
// the socket takes, and a statistics ticker runs beside them.
#include <string>

#include "core/backend/socket_action.hpp"
#include "frontend-utils/navigator/tcp/connect.hpp"
#include "frontend-utils/navigator/tcp/game_channels.hpp"

namespace pennon_navigator {

// "direct 127.0.0.1:5000", "direct [::1]:5000", or "direct".
std::string direct_route_label(const tcp::Socket& socket);

// Carries until the server or the movie ends it; writes the end line, shuts
// the sending direction down and closes the socket.
tcp::Task<void> carry_direct(tcp::Socket socket, pennon_core::SocketKey key, std::shared_ptr<tcp::BlockInbox> inbox,
                             pennon_core::SocketActionSender actions, std::string game);

}  // namespace pennon_navigator
