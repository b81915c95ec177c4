// Stand-ins until the game, process, cache and tray parts land: no tray, and
// no game starts. Each is replaced by its part's own.
#include "desktop/launcher/entry/parts.hpp"

namespace pennon_launcher {

namespace parts {
std::unique_ptr<Tray> tray_icon(LauncherProxy) { return nullptr; }
bool play(const Game&, std::optional<std::string>, bool, const Player&, LauncherProxy proxy, StartRecord) {
    proxy.send(LauncherEvent::ShowNotice{"Games can't be started in this build."});
    return false;
}
void clear_player_cache(LauncherProxy proxy) { proxy.send(LauncherEvent::CacheCleared{0}); }
}  // namespace parts

namespace players {
std::atomic<std::uint64_t> UNREPORTED{0};
void close_all() {}
}  // namespace players

}  // namespace pennon_launcher
