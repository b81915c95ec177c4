#pragma once
// The desktop's providers for every player: the set-up point where the
// host's UI backend, ExternalInterface and fscommand providers are chosen.
#include "desktop/player/active_player.hpp"

namespace pennon_player {

// The providers this build has: the core's null UI, no ExternalInterface
// provider and the null fscommand provider.
Providers host_providers();

}  // namespace pennon_player
