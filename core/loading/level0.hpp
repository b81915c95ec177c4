#pragma once
// A movie loaded into level 0 becomes the player's root movie: the old root's
// variables carry over, its sockets and timers do not.
#include <optional>
#include <span>
#include <string>

#include "core/loading/movie_events.hpp"
#include "swf/container.hpp"

namespace pennon_core {
class Player;
}

namespace pennon_loading {

// Runs under the player's lock, in its own updates.
MovieResult replace_level0(pennon_core::Player& player, LoaderHandle handle, std::vector<std::uint8_t> body,
                           std::optional<swf::SwfBuf> buf, const std::string& url, std::uint16_t status,
                           const std::optional<std::string>& loader_url);

}  // namespace pennon_loading
