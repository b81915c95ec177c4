#pragma once
// The desktop's providers for every player: the set-up point where the
// host's UI backend, ExternalInterface and fscommand providers are chosen.
#include "desktop/player/active_player.hpp"

namespace pennon_desktop {
class GlobalPreferences;
namespace host {
struct WindowSlot;
}
}  // namespace pennon_desktop

namespace pennon_player {

// The desktop's UI backend (without a window of its own: full screen is the
// window's), the ExternalInterface provider with the launch's spoofed page
// address, and the fscommand provider; their requests with data wait in the
// process's host mailbox. Full screen goes to the window in `window` once
// there is one.
Providers host_providers(const pennon_desktop::GlobalPreferences& prefs,
                         std::shared_ptr<pennon_desktop::host::WindowSlot> window = nullptr);

}  // namespace pennon_player
