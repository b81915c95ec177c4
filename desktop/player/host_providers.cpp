#include "desktop/player/host_providers.hpp"

namespace pennon_player {

Providers host_providers() { return Providers{}; }

}  // namespace pennon_player
