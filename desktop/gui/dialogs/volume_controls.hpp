#pragma once
// The GUI's volume: muted or a percentage, as every new player is given it,
// and the small window that changes it for the playing movie and remembers
// it in "preferences.toml".
#include "desktop/gui/dialogs/dialog_ui.hpp"

namespace pennon_core {
class Player;
}
namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_gui {

struct VolumeControls {
    bool muted = false;
    float volume = 100.0f;  // percent

    // As the preferences start it: the preferred volume (the command line's
    // first) in percent, and the saved mute switch.
    static VolumeControls from_preferences(const pennon_desktop::GlobalPreferences& preferences);

    // One frame of the window: changes reach `player` (when given) at once;
    // a mute switch or a finished slider move is saved, unless the command
    // line gave the volume. False once its close button was used.
    bool show(const DialogUi& ui, const pennon_desktop::GlobalPreferences* preferences, pennon_core::Player* player);
};

// The players' volume, 0 when muted.
constexpr float volume_of(const VolumeControls& controls) { return controls.muted ? 0.0f : controls.volume / 100.0f; }

}  // namespace pennon_gui
