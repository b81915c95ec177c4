#pragma once
// Whether a player's navigator replays a recorded session (PENNON_REPLAY),
// records this one (PENNON_RECORD) or works as it is. Replay wins.
#include <memory>

#include "core/backend/navigator.hpp"

namespace pennon_player {

std::unique_ptr<pennon_core::NavigatorBackend> with_session_navigator(
    std::unique_ptr<pennon_core::NavigatorBackend> backend);

}  // namespace pennon_player
