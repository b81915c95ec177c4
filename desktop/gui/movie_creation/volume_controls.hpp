#pragma once
// The GUI's volume: muted or a percentage, as every new player is given it.

namespace pennon_gui {

struct VolumeControls {
    bool muted = false;
    float volume = 100.0f;  // percent
};

// The players' volume, 0 when muted.
constexpr float volume_of(const VolumeControls& controls) { return controls.muted ? 0.0f : controls.volume / 100.0f; }

}  // namespace pennon_gui
