// The event loop's way into the cache clearing.
#include "desktop/launcher/cache/clear_player_cache.hpp"
#include "desktop/launcher/entry/parts.hpp"

namespace pennon_launcher::parts {

void clear_player_cache(LauncherProxy proxy) { pennon_launcher::clear_player_cache(std::move(proxy)); }

}  // namespace pennon_launcher::parts
